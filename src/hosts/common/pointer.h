// The mouse driver's pointer as the host draws it: an arrow in screen
// pixels, laid over a copy of the screen on its way to the window and never
// into the screen itself.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace hosts {

constexpr int kPointerWidth = 10, kPointerHeight = 14;

// The arrow, tip (the hot spot) at the top-left: 'X' outline, 'o' body,
// ' ' clear. The lines are short because screen pixels are 48/35 as tall as
// wide, so on the monitor the arrow stands about as tall as 19 columns.
extern const char* const kPointerShape[kPointerHeight];

constexpr uint32_t kPointerOutline = 0xFF000000, kPointerBody = 0xFFFFFFFF;

// Draws the arrow with its tip at (x, y) into a 640 x 350 ARGB picture,
// clipped at the edges.
void DrawPointer(std::span<uint32_t> picture, int x, int y);
// The same into a picture of colour numbers: outline black, body white.
constexpr uint8_t kPointerOutlineColour = 0, kPointerBodyColour = 15;
void DrawPointer(std::span<uint8_t> picture, int x, int y);

// The arrow as the host's own cursor, enlarged as the picture is: each
// screen pixel of the shape becomes the block of display pixels it covers
// when the 640 x 350 screen is shown `screenWidth` x `screenHeight` pixels
// large. 0xAARRGGBB, clear where the shape is; the hot spot is the top-left
// corner, where the tip is.
struct CursorImage {
  int width = 0, height = 0;
  std::vector<uint32_t> argb;
};
CursorImage ScaledPointer(int screenWidth, int screenHeight);

// Cursors larger than this are more than display servers and browsers take
// (Chromium drops CSS cursors over 128 pixels); the host then paints the
// pointer into the picture as before.
constexpr int kLargestCursor = 128;

// Whether `image` can be a cursor no larger than `largest` either way.
inline bool FitsAsCursor(const CursorImage& image, int largest = kLargestCursor) {
  return image.width >= 1 && image.height >= 1 && image.width <= largest && image.height <= largest;
}

}  // namespace hosts
