// The three edge primitives of the three-dimensional look. None fills the
// inside; the line order decides the colour of the shared corner pixels.
#include "render/colours.h"
#include "render/render.h"

namespace egadesk {

using namespace look;

void DrawWindowBorder(int x1, int y1, int x2, int y2) {
  const Outline rings[] = {{x1, y1, x2, y2, kGrey}, {x1 + 1, y1 + 1, x2 - 1, y2 - 1, kWhite},
                           {x1 + 2, y1 + 2, x2 - 2, y2 - 2, kGrey}};
  DrawBoxes(rings);
}

// The right edge starts one row below the top, so the top-right corner stays
// white (and a one-row rectangle gets a dark-grey pixel below its right end).
void DrawRaisedBevel(int x1, int y1, int x2, int y2) {
  HideMouse();
  DrawLine(x1, y1, x2, y1, kWhite);
  DrawLine(x1, y1, x1, y2, kWhite);
  DrawLine(x1 + 1, y2, x2, y2, kDarkGrey);
  DrawLine(x2, y1 + 1, x2, y2, kDarkGrey);
  ShowMouse();
}

// The right edge runs the full height and is drawn last: both right corners
// end up white.
void DrawSunkenBevel(int x1, int y1, int x2, int y2) {
  HideMouse();
  DrawLine(x1, y1, x2, y1, kDarkGrey);
  DrawLine(x1, y1, x1, y2, kDarkGrey);
  DrawLine(x1 + 1, y2, x2, y2, kWhite);
  DrawLine(x2, y2, x2, y1, kWhite);
  ShowMouse();
}

}  // namespace egadesk
