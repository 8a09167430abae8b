// A text field redrawn in place while it is edited, with or without the
// caret "_" after its content.
#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

void DrawTextField(int field, int caret) {
  const TextFieldRecord& f = g.textFieldTable[field];
  const WindowRecord& w = g.windowTable[g.activeWindow];
  HideMouse();
  DrawTextFieldFace(f, g.textFieldTexts[field], caret == 1, w.x1 + kClientLeft, w.y1 + kClientTop);
  ShowMouse();
}

}  // namespace egadesk
