// Dragging a window by its title bar: a dotted outline follows the pointer
// over the screen, and the window moves there when the button comes up.
#include <algorithm>

#include "interact/interact.h"
#include "model/model.h"
#include "render/render.h"

namespace egadesk {

namespace {

constexpr int kScreenRight = 639, kScreenBottom = 349;
constexpr int16_t kOutlineStyle = 1;  // one pixel in sixteen
constexpr int kOutlineColour = 15;

enum Strip { kTop, kBottom, kLeft, kRight };

// outlineSave1 to outlineSave4 hold the top, bottom, left and right strips.
OutlineBuffer& StripBuffer(Strip strip) {
  OutlineBuffer* buffers[4] = {&g.outlineSave1, &g.outlineSave2, &g.outlineSave3, &g.outlineSave4};
  return *buffers[strip];
}

struct Block {
  int left, top, right, bottom;
};

// The part of one strip, three pixels thick and centred on a side of the
// outline with corners `o` (left, top, right, bottom), that lies on the
// screen. x2 and y2 have no lower bound, so after a jump at the left or top
// limit the corners may lie the wrong way round; the strips are taken around
// the box as drawn, so they cover it either way. Clipping keeps every strip
// within a buffer sized for one full screen edge, whatever the window's size
// or place; a strip wholly off the screen clips to nothing.
Block StripOnScreen(const int* o, Strip strip) {
  const int left = std::min(o[0], o[2]), right = std::max(o[0], o[2]);
  const int top = std::min(o[1], o[3]), bottom = std::max(o[1], o[3]);
  Block b{left - 1, top - 1, right + 1, bottom + 1};
  if (strip == kTop) b.bottom = top + 1;
  if (strip == kBottom) b.top = bottom - 1;
  if (strip == kLeft) b.right = left + 1;
  if (strip == kRight) b.left = right - 1;
  return {std::max(b.left, 0), std::max(b.top, 0), std::min(b.right, kScreenRight), std::min(b.bottom, kScreenBottom)};
}

bool HoldsPixels(const Block& b) { return b.left <= b.right && b.top <= b.bottom; }

void SaveStrip(Strip strip) {
  Block b = StripOnScreen(g.lastOutline, strip);
  if (HoldsPixels(b)) SaveBlock(b.left, b.top, b.right, b.bottom, StripBuffer(strip));
}

void RestoreStrip(Strip strip) {
  Block b = StripOnScreen(g.lastOutline, strip);
  if (HoldsPixels(b)) RestoreBlock(b.left, b.top, StripBuffer(strip));
}

}  // namespace

// Clamps the corners in the caller's variables, puts back what the previous
// outline covered (restore 1), saves the screen under the new outline's four
// edges and draws it. The caller keeps the pointer hidden.
void DragOutline(double& x1, double& y1, double& x2, double& y2, int16_t style, int restore, int colour) {
  if (x1 < 2) x1 = 2;
  if (y1 < 2) y1 = 2;
  if (x2 >= 635) x2 = 635;
  if (y2 >= 344) y2 = 344;
  if (x1 >= 635) x1 = 635;
  if (y1 >= 344) y1 = 344;

  if (restore == 1) {
    RestoreStrip(kTop);
    RestoreStrip(kLeft);
    RestoreStrip(kRight);
    RestoreStrip(kBottom);
  }

  g.lastOutline[0] = RoundHalfEven(x1);
  g.lastOutline[1] = RoundHalfEven(y1);
  g.lastOutline[2] = RoundHalfEven(x2);
  g.lastOutline[3] = RoundHalfEven(y2);
  SaveStrip(kTop);     // into outlineSave1
  SaveStrip(kLeft);    // into outlineSave3
  SaveStrip(kBottom);  // into outlineSave2
  SaveStrip(kRight);   // into outlineSave4

  DrawBox(x1, y1, x2, y2, colour, style);
}

// States: the outline on the window's own border; then, while the button is
// held, the outline moved by every change of the pointer position; at the
// release the window takes the outline's place and the desktop is repainted.
void DragWindow() {
  WindowRecord& w = g.windowTable[g.activeWindow];
  if (w.movable == kNo || w.inUse == kRemoved) return;
  double newLeft = w.x1, newTop = w.y1;
  HideMouse();
  int lastX = g.mouseX, lastY = g.mouseY;
  double right = w.x1 + w.width, bottom = w.y1 + w.height;
  DragOutline(newLeft, newTop, right, bottom, kOutlineStyle, 0, kOutlineColour);
  do {
    PollMouse();
    if (g.mouseX != lastX || g.mouseY != lastY) {
      newLeft += g.mouseX - lastX;
      newTop += g.mouseY - lastY;
      right = newLeft + w.width;  // from the position before DragOutline clamps it
      bottom = newTop + w.height;
      DragOutline(newLeft, newTop, right, bottom, kOutlineStyle, 1, kOutlineColour);
      lastX = g.mouseX;
      lastY = g.mouseY;
    }
  } while (g.leftDown == -1);

  PlaceWindow(w, newLeft, newTop, w.width, w.height);
  RedrawAll();
  ShowMouse();
}

}  // namespace egadesk
