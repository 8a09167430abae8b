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
// A radio button's disc: a circle of this radius, which the screen's aspect
// draws this many rows above and below its centre.
constexpr int kRadioRadius = 4, kRadioRows = 3;

// A rectangle in screen pixels, both corners included when drawn.
struct ScreenBox {
  int left, top, right, bottom;
};
// Strictly inside: the limits themselves do not count (the desktop's hit test).
inline bool StrictlyInside(const ScreenBox& b, int x, int y) {
  return b.left < x && x < b.right && b.top < y && y < b.bottom;
}
// The limits of a box moved edge by edge: where a hit area lies apart from
// what is drawn, it is named as such offsets from the drawn box.
struct BoxOffsets {
  int left, top, right, bottom;
};
inline ScreenBox Offset(const ScreenBox& b, const BoxOffsets& by) {
  return {b.left + by.left, b.top + by.top, b.right + by.right, b.bottom + by.bottom};
}

// ---- the boxes each part of a window is drawn in, for a window whose
// top-left corner is (left, top) and right edge `right`. The drawing draws
// them and the hit tests measure from them.

// The title bar, its border included; hit strictly inside.
inline ScreenBox TitleBarOf(int left, int top, int right) { return {left, top, right, top + kTitleBarBottom}; }
// The close box: drawn raised, shown sunken while pressed, hit strictly inside.
inline ScreenBox CloseBoxOf(int right, int top) { return {right - 12, top + 4, right - 4, top + 11}; }

// Widgets are placed from the client origin: a box of client-relative corners.
inline ScreenBox ClientBox(int left, int top, int x1, int y1, int x2, int y2) {
  const int cx = left + kClientLeft, cy = top + kClientTop;
  return {cx + x1, cy + y1, cx + x2, cy + y2};
}
// A text field's box: filled, bevelled, its text inside from the top-left.
inline ScreenBox TextFieldBoxOf(const TextFieldRecord& f, int left, int top) {
  return ClientBox(left, top, f.x, f.y, f.x2, f.y + f.height);
}
// A push button's outer frame; a double button's inner frame lies one
// pixel inside it (InnerFrameOf).
inline ScreenBox ButtonFrameOf(const ButtonRecord& b, int left, int top) {
  return ClientBox(left, top, b.x1, b.y1, b.x2, b.y2);
}
inline ScreenBox InnerFrameOf(const ScreenBox& outer) {
  return {outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
}
// A checkbox's square, eight pixels across and high, from two rows above
// where the checkbox is placed (its caption's top).
inline ScreenBox CheckboxSquareOf(const CheckboxRecord& c, int left, int top) {
  return ClientBox(left, top, c.x, c.y - 2, c.x + 7, c.y + 5);
}
// The box around a radio button's disc, whose centre lies two pixels right
// of and four below where the button is placed.
inline ScreenBox RadioDiscOf(const RadioRecord& r, int left, int top) {
  const int mx = r.x + 2, my = r.y + 4;
  return ClientBox(left, top, mx - kRadioRadius, my - kRadioRows, mx + kRadioRadius, my + kRadioRows);
}
// A group frame's dark-grey outline; its white one lies a pixel left of and
// above it, and its caption across its top edge.
inline ScreenBox GroupFrameOf(const FrameRecord& f, int left, int top) {
  return ClientBox(left, top, f.x1, f.y1, f.x2, f.y2);
}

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
