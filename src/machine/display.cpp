// Screen modes, raster operations and block save/restore.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "machine/machine.h"

namespace machine {

namespace {

constexpr int kCoordinateLimit = 1000000000;

inline bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }

inline void Plot(int x, int y, uint8_t colour) {
  if (OnScreen(x, y)) machine.pixels[static_cast<size_t>(y) * kScreenWidth + x] = colour;
}

// A line-style mask: rotated left once per pixel, the pixel drawn when the
// bit that left the top was 1.
inline bool NextStyleBit(uint16_t& mask) {
  bool bit = (mask & 0x8000) != 0;
  mask = static_cast<uint16_t>((mask << 1) | (bit ? 1 : 0));
  return bit;
}

void HorizontalRun(int xa, int xb, int y, uint8_t colour, uint16_t& mask) {
  if (y < 0 || y >= kScreenHeight) return;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max(xa, 0);
  xb = std::min(xb, kScreenWidth - 1);
  if (xa > xb) return;
  uint8_t* row = &machine.pixels[static_cast<size_t>(y) * kScreenWidth];
  if (mask == 0xFFFF) {
    std::memset(row + xa, colour, static_cast<size_t>(xb - xa + 1));
    return;
  }
  for (int x = xa; x <= xb; ++x)
    if (NextStyleBit(mask)) row[x] = colour;
}

void VerticalRun(int x, int ya, int yb, uint8_t colour, uint16_t& mask) {
  if (x < 0 || x >= kScreenWidth) return;
  int step = ya <= yb ? 1 : -1;
  int top = std::max(std::min(ya, yb), 0), bottom = std::min(std::max(ya, yb), kScreenHeight - 1);
  if (top > bottom) return;
  int from = step > 0 ? top : bottom, to = step > 0 ? bottom : top;
  for (int y = from;; y += step) {
    if (NextStyleBit(mask)) machine.pixels[static_cast<size_t>(y) * kScreenWidth + x] = colour;
    if (y == to) break;
  }
}

// Bresenham from (xa, ya) to (xb, yb), both ends drawn, off-screen pixels
// skipped. Long lines are first cut to a margin around the screen so the
// walk never runs far outside it.
void SlopedRun(int xa, int ya, int xb, int yb, uint8_t colour, uint16_t& mask) {
  const double margin = 2.0;
  double x0 = xa, y0 = ya, x1 = xb, y1 = yb;
  double t0 = 0, t1 = 1, dx = x1 - x0, dy = y1 - y0;
  auto clip = [&](double p, double q) {
    if (p == 0) return q >= 0;
    double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (std::abs(dx) > 4096 || std::abs(dy) > 4096) {
    if (!clip(-dx, x0 + margin) || !clip(dx, kScreenWidth - 1 + margin - x0) || !clip(-dy, y0 + margin) ||
        !clip(dy, kScreenHeight - 1 + margin - y0))
      return;
    xa = static_cast<int>(std::lround(x0 + t0 * dx));
    ya = static_cast<int>(std::lround(y0 + t0 * dy));
    xb = static_cast<int>(std::lround(x0 + t1 * dx));
    yb = static_cast<int>(std::lround(y0 + t1 * dy));
  }
  int ddx = std::abs(xb - xa), ddy = -std::abs(yb - ya);
  int sx = xa < xb ? 1 : -1, sy = ya < yb ? 1 : -1;
  int err = ddx + ddy;
  for (int x = xa, y = ya;;) {
    bool draw = NextStyleBit(mask);
    if (draw) Plot(x, y, colour);
    if (x == xb && y == yb) break;
    int e2 = 2 * err;
    if (e2 >= ddy) { err += ddy; x += sx; }
    if (e2 <= ddx) { err += ddx; y += sy; }
  }
}

// One line of the figure in drawing order: from the smaller x; a vertical
// line from its first point.
void StyledLine(int xa, int ya, int xb, int yb, uint8_t colour, uint16_t& mask) {
  if (ya == yb) return HorizontalRun(xa, xb, ya, colour, mask);
  if (xa == xb) return VerticalRun(xa, ya, yb, colour, mask);
  if (xa > xb) {
    std::swap(xa, xb);
    std::swap(ya, yb);
  }
  SlopedRun(xa, ya, xb, yb, colour, mask);
}

bool LineTouchesScreen(int xa, int ya, int xb, int yb) {
  return std::max(xa, xb) >= 0 && std::min(xa, xb) < kScreenWidth && std::max(ya, yb) >= 0 &&
         std::min(ya, yb) < kScreenHeight;
}

// Scratch for FloodFill: a visit stamp per pixel (so no per-call clearing)
// and the seed stack.
std::vector<uint16_t> fillStamp(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
uint16_t fillGeneration = 0;
std::vector<std::pair<int16_t, int16_t>> fillSeeds;

}  // namespace

int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value > kCoordinateLimit) return kCoordinateLimit;
  if (value < -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<int>(std::nearbyint(value));
}

int ColourOf(double value) {
  int c = RoundHalfEven(value) & 0xFF;
  return c > 15 ? 15 : c;
}

void ResetMachine() {
  machine = Machine{};
}

void SetGraphicsMode() {
  machine.mode = ScreenMode::Graphics;
  machine.pixels.fill(0);
  for (auto& row : machine.text) row.fill('\0');
  machine.cursorRow = machine.cursorColumn = 0;
  machine.pen = StrokePen{kScreenWidth / 2, kScreenHeight / 2, 15, 4};
  ++machine.frame;
}

void SetTextMode() {
  machine.mode = ScreenMode::Text;
  machine.pixels.fill(0);
  for (auto& row : machine.text) row.fill('\0');
  machine.cursorRow = machine.cursorColumn = 0;
  ++machine.frame;
}

void DrawLine(double x1, double y1, double x2, double y2, double colour) {
  uint16_t solid = 0xFFFF;
  StyledLine(RoundHalfEven(x1), RoundHalfEven(y1), RoundHalfEven(x2), RoundHalfEven(y2),
             static_cast<uint8_t>(ColourOf(colour)), solid);
  ++machine.frame;
}

void DrawBox(double x1, double y1, double x2, double y2, double colour, int16_t style) {
  int l = RoundHalfEven(x1), t = RoundHalfEven(y1), r = RoundHalfEven(x2), b = RoundHalfEven(y2);
  uint8_t c = static_cast<uint8_t>(ColourOf(colour));
  uint16_t mask = static_cast<uint16_t>(style);
  // Bottom, top, right, left; a side wholly off the screen does not count.
  const int sides[4][4] = {{l, b, r, b}, {l, t, r, t}, {r, t, r, b}, {l, t, l, b}};
  for (const auto& s : sides)
    if (LineTouchesScreen(s[0], s[1], s[2], s[3])) StyledLine(s[0], s[1], s[2], s[3], c, mask);
  ++machine.frame;
}

void FillBox(double x1, double y1, double x2, double y2, double colour) {
  int l = RoundHalfEven(x1), t = RoundHalfEven(y1), r = RoundHalfEven(x2), b = RoundHalfEven(y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, kScreenWidth - 1);
  b = std::min(b, kScreenHeight - 1);
  if (l > r || t > b) return;
  uint8_t c = static_cast<uint8_t>(ColourOf(colour));
  size_t width = static_cast<size_t>(r - l + 1);
  if (width == kScreenWidth) {
    std::memset(&machine.pixels[static_cast<size_t>(t) * kScreenWidth], c, width * static_cast<size_t>(b - t + 1));
  } else {
    for (int y = t; y <= b; ++y) std::memset(&machine.pixels[static_cast<size_t>(y) * kScreenWidth + l], c, width);
  }
  ++machine.frame;
}

// Scanline fill. Where the fill colour is the border colour the filled
// pixels stop the spread themselves; otherwise a visit stamp keeps each
// pixel from being taken twice.
void FloodFill(double x, double y, double fillColour, double borderColour) {
  int sx = RoundHalfEven(x), sy = RoundHalfEven(y);
  if (!OnScreen(sx, sy)) return;
  uint8_t fill = static_cast<uint8_t>(ColourOf(fillColour));
  uint8_t border = RoundHalfEven(borderColour) == -1 ? fill : static_cast<uint8_t>(ColourOf(borderColour));
  uint8_t* px = machine.pixels.data();
  if (px[sy * kScreenWidth + sx] == border) return;
  if (++fillGeneration == 0) {
    std::fill(fillStamp.begin(), fillStamp.end(), 0);
    fillGeneration = 1;
  }
  const uint16_t gen = fillGeneration;
  auto open = [&](int i) { return px[i] != border && fillStamp[i] != gen; };
  fillSeeds.clear();
  fillSeeds.emplace_back(static_cast<int16_t>(sx), static_cast<int16_t>(sy));
  while (!fillSeeds.empty()) {
    auto [cx, cy] = fillSeeds.back();
    fillSeeds.pop_back();
    int rowStart = cy * kScreenWidth;
    if (!open(rowStart + cx)) continue;
    int l = cx, r = cx;
    while (l > 0 && open(rowStart + l - 1)) --l;
    while (r < kScreenWidth - 1 && open(rowStart + r + 1)) ++r;
    std::memset(px + rowStart + l, fill, static_cast<size_t>(r - l + 1));
    for (int i = l; i <= r; ++i) fillStamp[rowStart + i] = gen;
    for (int ny : {cy - 1, cy + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      int nRow = ny * kScreenWidth;
      for (int i = l; i <= r; ++i) {
        if (!open(nRow + i)) continue;
        fillSeeds.emplace_back(static_cast<int16_t>(i), static_cast<int16_t>(ny));
        while (i + 1 <= r && open(nRow + i + 1)) ++i;
      }
    }
  }
  ++machine.frame;
}

void DrawCircle(double x, double y, double radius, double colour) {
  int cx = RoundHalfEven(x), cy = RoundHalfEven(y), r = RoundHalfEven(radius);
  uint8_t c = static_cast<uint8_t>(ColourOf(colour));
  if (r < 0) r = -r;
  r = std::min(r, 100000);
  auto v = [](int n) { return (187 * static_cast<long long>(n) + 128) / 256; };
  int a = 0, b = r, d = 1 - r;
  for (;;) {
    int vb = static_cast<int>(v(b)), va = static_cast<int>(v(a));
    for (int sxs : {-1, 1})
      for (int sys : {-1, 1}) {
        Plot(cx + sxs * a, cy + sys * vb, c);
        Plot(cx + sxs * b, cy + sys * va, c);
      }
    if (a >= b) break;
    if (d >= 0) {
      d = d - 2 * b + 2;
      b = b - 1;
    }
    d = d + 2 * a + 3;
    a = a + 1;
  }
  ++machine.frame;
}

// Block format: element 0 holds width | height << 16; then each row as
// ceil(width / 8) elements of eight 4-bit pixels, the leftmost in the low bits.
void SaveBlock(double x1, double y1, double x2, double y2, std::span<uint32_t> buffer) {
  if (buffer.empty()) return;
  int l = RoundHalfEven(x1), t = RoundHalfEven(y1), r = RoundHalfEven(x2), b = RoundHalfEven(y2);
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  long long w = static_cast<long long>(r) - l + 1, h = static_cast<long long>(b) - t + 1;
  buffer[0] = 0;
  if (w > 0xFFFF || h > 0xFFFF) return;
  long long perRow = (w + 7) / 8;
  if (1 + h * perRow > static_cast<long long>(buffer.size())) return;
  buffer[0] = static_cast<uint32_t>(w) | static_cast<uint32_t>(h) << 16;
  uint32_t* out = buffer.data() + 1;
  for (int row = 0; row < h; ++row) {
    int y = t + row;
    for (long long e = 0; e < perRow; ++e) {
      uint32_t packed = 0;
      for (int k = 0; k < 8; ++k) {
        long long x = l + e * 8 + k;
        if (e * 8 + k < w && OnScreen(static_cast<int>(x), y))
          packed |= static_cast<uint32_t>(PixelAt(static_cast<int>(x), y)) << (4 * k);
      }
      *out++ = packed;
    }
  }
}

void RestoreBlock(double x, double y, std::span<const uint32_t> buffer) {
  if (buffer.empty()) return;
  int l = RoundHalfEven(x), t = RoundHalfEven(y);
  int w = static_cast<int>(buffer[0] & 0xFFFF), h = static_cast<int>(buffer[0] >> 16);
  int perRow = (w + 7) / 8;
  if (w == 0 || h == 0 || 1 + static_cast<size_t>(h) * perRow > buffer.size()) return;
  const uint32_t* in = buffer.data() + 1;
  for (int row = 0; row < h; ++row, in += perRow) {
    int sy = t + row;
    if (sy < 0 || sy >= kScreenHeight) continue;
    int first = std::max(0, -l), last = std::min(w - 1, kScreenWidth - 1 - l);
    uint8_t* dst = &machine.pixels[static_cast<size_t>(sy) * kScreenWidth];
    for (int i = first; i <= last; ++i) dst[l + i] = static_cast<uint8_t>((in[i / 8] >> (4 * (i % 8))) & 0xF);
  }
  ++machine.frame;
}

}  // namespace machine
