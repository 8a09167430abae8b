// A text field redrawn in place while it is edited, with or without the
// caret "_" after its content.
#include <string>

#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

void DrawTextField(int field, int caret) {
  const TextFieldRecord& f = g.textFieldTable[field];
  // The box the window draws the field in, relative to the active window.
  const ScreenBox box = TextFieldBoxOf(f, g.windowTable[g.activeWindow].x1, g.windowTable[g.activeWindow].y1);
  HideMouse();
  int background = f.enabled == kYes ? 15 : 7;
  FillBox(box.left, box.top, box.right, box.bottom, background);
  DrawRaisedBevel(box.left, box.top, box.right, box.bottom);
  const std::string& text = g.textFieldTexts[field];
  std::string shown = f.password == kYes ? std::string(text.size(), '*') : text;
  if (caret == 1) shown += '_';
  DrawText(shown, box.left + kFieldTextLeft, box.top + kFieldTextTop, 0, 1);
  ShowMouse();
}

}  // namespace egadesk
