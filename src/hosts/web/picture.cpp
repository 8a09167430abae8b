/*
 * Fills the canvas's picture from the machine's screen. In text mode the cells are drawn here
 * glyph by glyph; otherwise the shared host code does it with the colour table built here at
 * compile time.
 */
#include <array>

#include "hosts/common/showing.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

namespace {

constexpr int kTextColour = 7, kTextBackground = 0;

// The canvas stores red first: 0xAABBGGRR read as a little-endian word.
constexpr uint32_t CanvasColour(int colour) {
  uint32_t rgb = machine::kPalette[static_cast<size_t>(colour & 15)];
  // Swaps red and blue and makes the pixel opaque: 0xAA5500 becomes 0xFF0055AA.
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}
constexpr std::array<uint32_t, 16> kCanvasColours = [] {
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = CanvasColour(i);
  return colours;
}();

void FillTextScreen(std::span<uint32_t> picture) {
  const uint32_t ink = CanvasColour(kTextColour), paper = CanvasColour(kTextBackground);
  for (int row = 0; row < machine::kTextRows; ++row) {
    for (int column = 0; column < machine::kTextColumns; ++column) {
      char cell = machine::TextCell(row, column);
      // The cast keeps character codes above 127 from turning into negative glyph numbers.
      const uint8_t* glyph = machine::BitmapGlyph(static_cast<uint8_t>(cell == '\0' ? ' ' : cell));
      for (int line = 0; line < machine::kGlyphHeight; ++line) {
        size_t at = static_cast<size_t>(row * machine::kGlyphHeight + line) * machine::kScreenWidth +
                    static_cast<size_t>(column * machine::kGlyphWidth);
        // The top bit of a glyph byte is its leftmost pixel, so 0xC0 inks the first two.
        for (int bit = 0; bit < machine::kGlyphWidth; ++bit)
          picture[at + static_cast<size_t>(bit)] = (glyph[line] << bit & 0x80) ? ink : paper;
      }
    }
  }
}

}  // namespace

void FillPicture(std::span<uint32_t> picture, bool paintsPointer) {
  if (machine::InTextMode())
    FillTextScreen(picture);
  else
    hosts::FillPicture(picture, kCanvasColours, paintsPointer);
}

}  // namespace webhost
