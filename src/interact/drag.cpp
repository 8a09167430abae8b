// Dragging a window by its title bar: a dotted outline follows the pointer
// over the screen, and the window moves there when the button comes up.
#include <algorithm>

#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

namespace {

constexpr int kScreenRight = 639, kScreenBottom = 349;
constexpr int16_t kOutlineStyle = 1;  // one pixel in sixteen
constexpr int kOutlineColour = 15;

// The buffers in the order of g.outlineBlocks: top, bottom, left, right.
OutlineBuffer& StripBuffer(int strip) {
  OutlineBuffer* buffers[4] = {&g.outlineSave1, &g.outlineSave2, &g.outlineSave3, &g.outlineSave4};
  return *buffers[strip];
}

// A strip wholly off the screen clips to nothing and is not saved.
bool HoldsPixels(const int* block) { return block[0] <= block[2] && block[1] <= block[3]; }

// Saves the part of the strip (left, top)-(right, bottom) that lies on the
// screen and remembers where. Clipping first keeps every strip within a
// buffer sized for one full screen edge, whatever the window's size or place.
void SaveStrip(int strip, int left, int top, int right, int bottom) {
  int* block = g.outlineBlocks[strip];
  block[0] = std::max(left, 0);
  block[1] = std::max(top, 0);
  block[2] = std::min(right, kScreenRight);
  block[3] = std::min(bottom, kScreenBottom);
  if (HoldsPixels(block)) SaveBlock(block[0], block[1], block[2], block[3], StripBuffer(strip));
}

void RestoreStrip(int strip) {
  const int* block = g.outlineBlocks[strip];
  if (HoldsPixels(block)) RestoreBlock(block[0], block[1], StripBuffer(strip));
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
    RestoreStrip(0);  // top
    RestoreStrip(2);  // left
    RestoreStrip(3);  // right
    RestoreStrip(1);  // bottom
  }

  // x2 and y2 have no lower bound, so after a jump at the left or top limit
  // the corners may lie the wrong way round; the strips are taken around the
  // box as drawn, so they cover it either way.
  int ax = RoundHalfEven(x1), ay = RoundHalfEven(y1), bx = RoundHalfEven(x2), by = RoundHalfEven(y2);
  int left = std::min(ax, bx), right = std::max(ax, bx), top = std::min(ay, by), bottom = std::max(ay, by);
  SaveStrip(0, left - 1, top - 1, right + 1, top + 1);        // top, into outlineSave1
  SaveStrip(2, left - 1, top - 1, left + 1, bottom + 1);      // left, into outlineSave3
  SaveStrip(1, left - 1, bottom - 1, right + 1, bottom + 1);  // bottom, into outlineSave2
  SaveStrip(3, right - 1, top - 1, right + 1, bottom + 1);    // right, into outlineSave4
  g.lastOutline[0] = ax;
  g.lastOutline[1] = ay;
  g.lastOutline[2] = bx;
  g.lastOutline[3] = by;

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

  w.x1 = ToField(newLeft);
  w.y1 = ToField(newTop);
  w.x2 = ToField(w.width + newLeft);
  w.y2 = ToField(w.height + newTop);
  RedrawAll();
  ShowMouse();
}

}  // namespace egadesk
