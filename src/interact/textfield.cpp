// A text field redrawn in place while it is edited, with or without the
// caret "_" after its content.
#include <string>

#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

void DrawTextField(int field, int caret) {
  const TextFieldRecord& f = g.textFieldTable[field];
  const int ox = g.windowTable[g.activeWindow].x1, oy = g.windowTable[g.activeWindow].y1;
  HideMouse();
  int background = f.enabled == kYes ? 15 : 7;
  FillBox(ox + f.x + 3, oy + f.y + 16, ox + f.x2 + 3, oy + f.y + 16 + f.height, background);
  DrawRaisedBevel(ox + f.x + 3, oy + f.y + 16, ox + f.x2 + 3, oy + f.y + 16 + f.height);
  const std::string& text = g.textFieldTexts[field];
  std::string shown = f.password == kYes ? std::string(text.size(), '*') : text;
  if (caret == 1) shown += '_';
  DrawText(shown, ox + f.x + 5, oy + f.y + 19, 0, 1);
  ShowMouse();
}

}  // namespace egadesk
