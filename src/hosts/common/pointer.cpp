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

template <typename Pixel>
void LayPointer(std::span<Pixel> picture, int x, int y, Pixel outline, Pixel body) {
  for (int row = 0; row < kPointerHeight; ++row) {
    int py = y + row;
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

}  // namespace hosts
