// The mouse driver's pointer as the host draws it: an arrow in screen
// pixels, laid over a copy of the screen on its way to the window and never
// into the screen itself.
#pragma once

#include <cstdint>
#include <span>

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

}  // namespace hosts
