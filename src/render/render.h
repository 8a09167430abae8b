// Rendering: the stroke font with its markup, the bevel primitives, the
// drawing of one window with its widgets, and the repaint of the desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/state.h"

namespace egadesk {

// Text in the stroke font; the first cell's origin is (x + 1, y). Scale 2
// draws double size, any other scale normal size.
void DrawText(std::string_view text, int x, int y, int colour, int scale);
// Set (the tests do), DrawText reaches every cell by its formatted "bm" move
// through the stroke interpreter and replays nothing: the reference its
// faster paths are held to.
inline bool textByFormattedMoves = false;
// DrawText keeps what it drew of texts it draws again, to replay them: at
// most 64 texts and 256 KiB of their pixels. What is kept, and forgetting it.
struct KeptTextsUse {
  size_t texts, inkBytes;
};
KeptTextsUse KeptTexts();
void ForgetDrawnTexts();

// ---- a window's geometry, where drawing and hitting meet: offsets from the
// window's top-left corner (x1, y1) or, for the close box, its right edge.
constexpr int kTitleBarRows = 16;
constexpr int kTitleBarBottom = kTitleBarRows - 1;  // the bar's last row, its border
// The client origin, from which widgets are placed and drawn.
constexpr int kClientLeft = 3;
constexpr int kClientTop = kTitleBarRows;
// A text field's text, from the field's top-left corner: drawn there with
// the window and by the field's redraw while it is edited.
constexpr int kFieldTextLeft = 2, kFieldTextTop = 3;
// A double push button draws a second frame one pixel inside its first.
constexpr int16_t kDoubleFrame = 2;

// A rectangle in screen pixels, both corners included when drawn.
struct ScreenBox {
  int left, top, right, bottom;
};
// Strictly inside: the limits themselves do not count (the desktop's hit test).
inline bool StrictlyInside(const ScreenBox& b, int x, int y) {
  return b.left < x && x < b.right && b.top < y && y < b.bottom;
}
// The close box of a window whose right edge is `right` and top `top`:
// drawn raised, shown sunken while pressed, hit strictly inside.
inline ScreenBox CloseBoxOf(int right, int top) { return {right - 12, top + 4, right - 4, top + 11}; }

// Grey, white, grey outlines from the outside in; does not hide the pointer.
void DrawWindowBorder(int x1, int y1, int x2, int y2);
// White top and left, dark-grey bottom and right; hides the pointer itself.
void DrawRaisedBevel(int x1, int y1, int x2, int y2);
// Dark-grey top and left, white bottom and right; hides the pointer itself.
void DrawSunkenBevel(int x1, int y1, int x2, int y2);

// One window and all its widgets, from the tables; clamps a negative left or
// top edge to 0 in the record.
void DrawWindow(int windowIndex);

// The desktop colour, every open window in slot order, the active one last.
void RedrawAll();
// The active window alone, over whatever is on the screen.
void RedrawActive();

}  // namespace egadesk
