// A text field redrawn in place while it is edited, with or without the
// caret "_" after its content.
#include <string>

#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

void DrawTextField(int field, int caret) {
  const TextFieldRecord& f = g.textFieldTable[field];
  // The field's corners, from the client origin, as the window draws it.
  const int ox = g.windowTable[g.activeWindow].x1 + kClientLeft, oy = g.windowTable[g.activeWindow].y1 + kClientTop;
  HideMouse();
  int background = f.enabled == kYes ? 15 : 7;
  FillBox(ox + f.x, oy + f.y, ox + f.x2, oy + f.y + f.height, background);
  DrawRaisedBevel(ox + f.x, oy + f.y, ox + f.x2, oy + f.y + f.height);
  const std::string& text = g.textFieldTexts[field];
  std::string shown = f.password == kYes ? std::string(text.size(), '*') : text;
  if (caret == 1) shown += '_';
  DrawText(shown, ox + f.x + kFieldTextLeft, oy + f.y + kFieldTextTop, 0, 1);
  ShowMouse();
}

}  // namespace egadesk
