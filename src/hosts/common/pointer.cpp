/*
 * Draws one arrow shape in two ways: laid pixel by pixel into a screen-sized picture, or enlarged
 * into a separate cursor image. Both walk kPointerShape, so a change to the shape reaches the
 * painted pointer and the host's cursor alike.
 */
#include "hosts/common/pointer.h"

#include "machine/host.h"

namespace hosts {

const char* const kPointerShape[kPointerHeight] = {
    "X         ",
    "XX        ",
    "XoX       ",
    "XooX      ",
    "XoooX     ",
    "XooooX    ",
    "XoooooX   ",
    "XooooooX  ",
    "XoooooooX ",
    "XooooXXXXX",
    "XooXooX   ",
    "XoX XooX  ",
    "XX   XooX ",
    "      XX  ",
};

namespace {

// `picture` must hold the whole screen, as the index steps by kScreenWidth per row. The colours
// must have the span's own element type for the template to resolve.
template <typename Pixel>
void LayPointer(std::span<Pixel> picture, int x, int y, Pixel outline, Pixel body) {
  for (int row = 0; row < kPointerHeight; ++row) {
    int py = y + row;
    // Skips the row instead of stopping, since later rows may be visible: at y = -3 drawing starts
    // with row 3.
    if (py < 0 || py >= machine::kScreenHeight) continue;
    for (int column = 0; column < kPointerWidth && kPointerShape[row][column] != '\0'; ++column) {
      int px = x + column;
      char cell = kPointerShape[row][column];
      if (px < 0 || px >= machine::kScreenWidth || cell == ' ') continue;
      picture[static_cast<size_t>(py) * machine::kScreenWidth + px] = cell == 'X' ? outline : body;
    }
  }
}

}  // namespace

void DrawPointer(std::span<uint32_t> picture, int x, int y) {
  LayPointer(picture, x, y, kPointerOutline, kPointerBody);
}

void DrawPointer(std::span<uint8_t> picture, int x, int y) {
  LayPointer(picture, x, y, kPointerOutlineColour, kPointerBodyColour);
}

CursorImage ScaledPointer(int screenWidth, int screenHeight) {
  // Column c of the screen covers display columns c * W / 640 up to (c + 1) * W / 640.
  auto edge = [](int cell, int shown, int screen) { return static_cast<int>(int64_t{cell} * shown / screen); };
  CursorImage image;
  // A picture of 1280 x 960 gives a cursor of 20 x 38, the height being 14 * 960 / 350 = 38.4
  // rounded down.
  image.width = edge(kPointerWidth, screenWidth, machine::kScreenWidth);
  image.height = edge(kPointerHeight, screenHeight, machine::kScreenHeight);
  image.argb.assign(static_cast<size_t>(image.width) * image.height, 0);
  for (int row = 0; row < kPointerHeight; ++row)
    for (int column = 0; column < kPointerWidth && kPointerShape[row][column] != '\0'; ++column) {
      char cell = kPointerShape[row][column];
      if (cell == ' ') continue;
      uint32_t colour = cell == 'X' ? kPointerOutline : kPointerBody;
      // Each block ends where the next begins, so rounding leaves no gaps or overlaps: at height
      // 960 the first rows cover 0 to 1, 2 to 4 and 5 to 7. When the picture is smaller than the
      // screen, some blocks are empty.
      for (int y = edge(row, screenHeight, machine::kScreenHeight); y < edge(row + 1, screenHeight, machine::kScreenHeight); ++y)
        for (int x = edge(column, screenWidth, machine::kScreenWidth); x < edge(column + 1, screenWidth, machine::kScreenWidth); ++x)
          image.argb[static_cast<size_t>(y) * image.width + x] = colour;
    }
  return image;
}

}  // namespace hosts
