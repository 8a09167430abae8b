/*
 * Keeps the machine's screen ready for the page twice, at its own size and enlarged to the canvas.
 * SizeCanvas sets up the enlargement and its buffer; UpdateCanvas brings the colour numbers up to
 * date, converts the changed rectangles and lists what it redrew in each copy for Present to hand
 * on. Both work on one CanvasPicture, and a new size has to be followed by a whole update, as
 * Layout does.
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
  // An entry of 0xAA5500 becomes 0xFF0055AA: the outer bytes swap, the middle one stays and the
  // top byte makes it opaque.
  return 0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF);
}
constexpr std::array<uint32_t, 16> kCanvasColours = [] {
  std::array<uint32_t, 16> colours{};
  for (int i = 0; i < 16; ++i) colours[static_cast<size_t>(i)] = CanvasColour(i);
  return colours;
}();

// The text screen in colour numbers.
void FillTextNumbers(std::span<uint8_t> picture) {
  for (int row = 0; row < machine::kTextRows; ++row)
    for (int column = 0; column < machine::kTextColumns; ++column) {
      char cell = machine::TextCell(row, column);
      const uint8_t* glyph = machine::BitmapGlyph(static_cast<uint8_t>(cell == '\0' ? ' ' : cell));
      for (int line = 0; line < machine::kGlyphHeight; ++line) {
        size_t at = static_cast<size_t>(row * machine::kGlyphHeight + line) * machine::kScreenWidth +
                    static_cast<size_t>(column * machine::kGlyphWidth);
        // The highest bit is the leftmost pixel, so a glyph line of 0xC0 lights the first two.
        for (int bit = 0; bit < machine::kGlyphWidth; ++bit)
          picture[at + static_cast<size_t>(bit)] = (glyph[line] << bit & 0x80) ? kTextColour : kTextBackground;
      }
    }
}

void AddRect(std::vector<int32_t>& rects, int x, int y, int w, int h) { rects.insert(rects.end(), {x, y, w, h}); }

}  // namespace

bool SizeCanvas(CanvasPicture& c, hosts::Size size) {
  if (size == c.enlargement.size) return false;
  c.enlargement = hosts::MakeEnlargement(size, hosts::PrescaleSize({0, 0, size.w, size.h}, 0));
  // The old pixels are dropped, so the canvas stays blank until the next whole update.
  c.canvas.assign(static_cast<size_t>(size.w) * size.h, 0);
  return true;
}

void UpdateCanvas(CanvasPicture& c, hosts::PixelsWatch& watch, bool paintsPointer, bool whole) {
  static const hosts::SpreadPalette palette = hosts::Spread(kCanvasColours);
  hosts::PixelsVersion(watch);
  machine::ScreenRegion changed;
  if (machine::InTextMode()) {  // the closing lines: drawn whole, once a change
    c.shown.pixels.resize(c.picture.size());
    FillTextNumbers(c.shown.pixels);
    c.shown.pointerLaid = false;
    c.textShown = whole = true;
  } else {
    // The text screen's colour numbers are thrown away here, so UpdateShown does not build on
    // them.
    if (c.textShown) c.shown = hosts::ShownPicture{}, c.textShown = false, whole = true;
    changed = hosts::UpdateShown(c.shown, watch, paintsPointer);
  }
  if (whole) changed = machine::ScreenRegion::WholeScreen();
  c.pictureRects.clear(), c.canvasRects.clear();
  const hosts::Size size = c.enlargement.size;
  for (const machine::ScreenRect& r : changed.Rects()) {
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const size_t i = static_cast<size_t>(y) * machine::kScreenWidth + x;
        c.picture[i] = kCanvasColours[c.shown.pixels[i] & 15];
      }
    AddRect(c.pictureRects, r.x, r.y, r.w, r.h);
    const hosts::Rect a = whole ? hosts::Rect{0, 0, size.w, size.h} : hosts::Reach(c.enlargement, r);
    // The picture's rectangle is already listed, so that part still reaches the page when no
    // canvas area is drawn.
    if (a.w <= 0 || a.h <= 0 || c.canvas.empty()) continue;
    hosts::Enlarge(c.enlargement, c.shown.pixels, palette, a, c.canvas.data(), size.w);
    AddRect(c.canvasRects, a.x, a.y, a.w, a.h);
  }
}

}  // namespace webhost
