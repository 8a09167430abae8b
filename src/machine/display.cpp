// Screen modes, raster operations and block save/restore.
//
// Figures are clipped before they are drawn: only pixels that land on the
// screen are visited, so a line-style mask advances only over those.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

// A circle walk takes one step per pixel of its octant; larger radii are
// held here so a stray value cannot stall the program.
constexpr int kMaxRadius = 100000;
constexpr uint16_t kSolid = 0xFFFF;

inline bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }
inline uint8_t* Row(int y) { return &machine.pixels[static_cast<size_t>(y) * kScreenWidth]; }
inline uint8_t Colour(double value) { return static_cast<uint8_t>(ColourOf(value)); }

// `n` pixels of one colour from `p`. Rows of windows and widgets are short,
// and a memset of unknown length compiles to a string store whose start-up
// costs more than the row; 32-byte stores with an overlapping last one don't.
inline void FillRun(uint8_t* p, size_t n, uint8_t colour) {
  if (n < 32) {
    std::memset(p, colour, n);
    return;
  }
  uint8_t pattern[32];
  std::memset(pattern, colour, sizeof pattern);
  for (size_t i = 0; i + 32 <= n; i += 32) std::memcpy(p + i, pattern, 32);
  std::memcpy(p + n - 32, pattern, 32);
}

// `count` pixels from `first`, `stride` apart, under a line-style mask: the
// mask is rotated left once per pixel and the pixel drawn when the bit that
// left the top was 1. So pixel k takes bit 15 - k mod 16, each set bit's
// pixels lie sixteen apart, and afterwards the mask stands rotated by the count.
void StyledPixels(uint8_t* first, ptrdiff_t stride, int count, uint8_t colour, uint16_t& mask) {
  if (mask == kSolid) {
    for (int k = 0; k < count; ++k) first[k * stride] = colour;
    return;
  }
  for (int phase = 0; phase < 16 && phase < count; ++phase)
    if (mask >> (15 - phase) & 1)
      for (int k = phase; k < count; k += 16) first[k * stride] = colour;
  mask = std::rotl(mask, count % 16);
}

// From its left end.
void HorizontalRun(int xa, int xb, int y, uint8_t colour, uint16_t& mask) {
  if (y < 0 || y >= kScreenHeight) return;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max(xa, 0);
  xb = std::min(xb, kScreenWidth - 1);
  if (xa > xb) return;
  uint8_t* row = Row(y);
  if (mask == kSolid) {
    FillRun(row + xa, static_cast<size_t>(xb - xa + 1), colour);
    return;
  }
  StyledPixels(row + xa, 1, xb - xa + 1, colour, mask);
}

// From (x, ya) towards (x, yb).
void VerticalRun(int x, int ya, int yb, uint8_t colour, uint16_t& mask) {
  if (x < 0 || x >= kScreenWidth) return;
  int step = ya <= yb ? 1 : -1;
  int from = std::clamp(ya, 0, kScreenHeight - 1), to = std::clamp(yb, 0, kScreenHeight - 1);
  if ((ya < 0 && yb < 0) || (ya >= kScreenHeight && yb >= kScreenHeight)) return;
  StyledPixels(Row(from) + x, step * kScreenWidth, std::abs(to - from) + 1, colour, mask);
}

// A sloped solid line from (x0, y0), the end with the smaller x, to (x1, y1).
// Along the major axis every step k has one pixel, its minor offset the
// nearest whole number to k * minor / major, halves away from the start.
// Computed per step from the start point, so a clipped line has exactly the
// pixels the whole line has on the screen.
void SlopedLine(int x0, int y0, int x1, int y1, uint8_t colour) {
  const long long dx = static_cast<long long>(x1) - x0, dy = std::llabs(static_cast<long long>(y1) - y0);
  const int sy = y1 > y0 ? 1 : -1;
  if (dx >= dy) {
    int from = std::max(x0, 0), to = std::min(x1, kScreenWidth - 1);
    for (int x = from; x <= to; ++x) {
      long long k = x - x0, y = y0 + sy * ((2 * k * dy + dx) / (2 * dx));
      if (y >= 0 && y < kScreenHeight) Row(static_cast<int>(y))[x] = colour;
    }
  } else {
    int from = std::max(std::min(y0, y1), 0), to = std::min(std::max(y0, y1), kScreenHeight - 1);
    for (int y = from; y <= to; ++y) {
      long long k = std::llabs(static_cast<long long>(y) - y0), x = x0 + (2 * k * dx + dy) / (2 * dy);
      if (x >= 0 && x < kScreenWidth) Row(y)[x] = colour;
    }
  }
}

// A rectangle from two corners in any order, rounded.
struct Rect {
  int l, t, r, b;
};
Rect Corners(double x1, double y1, double x2, double y2) {
  int xa = RoundHalfEven(x1), ya = RoundHalfEven(y1), xb = RoundHalfEven(x2), yb = RoundHalfEven(y2);
  return {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)};
}

// Up to eight pixels of one byte each as one block element, four bits a
// pixel, the leftmost in the low bits; and back. Both touch eight bytes at
// `pixels` whatever the count (the unpack writes the bytes past the count
// back unchanged), so the caller makes sure eight bytes lie in the screen.
static_assert(std::endian::native == std::endian::little);  // bytes are read low first
inline uint32_t PackPixels(const uint8_t* pixels, int count) {
  uint64_t v;
  std::memcpy(&v, pixels, 8);
  v &= 0x0F0F0F0F0F0F0F0FULL;
  v = (v | v >> 4) & 0x00FF00FF00FF00FFULL;
  v = (v | v >> 8) & 0x0000FFFF0000FFFFULL;
  uint32_t packed = static_cast<uint32_t>(v | v >> 16);
  return count >= 8 ? packed : packed & ((1u << 4 * count) - 1);
}
inline void UnpackPixels(uint32_t element, uint8_t* pixels, int count) {
  uint64_t v = element;
  v = (v | v << 16) & 0x0000FFFF0000FFFFULL;
  v = (v | v << 8) & 0x00FF00FF00FF00FFULL;
  v = (v | v << 4) & 0x0F0F0F0F0F0F0F0FULL;
  if (count < 8) {
    uint64_t old, keep = ~0ULL << 8 * count;
    std::memcpy(&old, pixels, 8);
    v = (v & ~keep) | (old & keep);
  }
  std::memcpy(pixels, &v, 8);
}
// The same for the last few pixels of the screen, one at a time.
inline uint32_t PackFew(const uint8_t* pixels, int count) {
  uint32_t packed = 0;
  for (int k = 0; k < count; ++k) packed |= static_cast<uint32_t>(pixels[k] & 0xF) << 4 * k;
  return packed;
}
inline void UnpackFew(uint32_t element, uint8_t* pixels, int count) {
  for (int k = 0; k < count; ++k) pixels[k] = static_cast<uint8_t>(element >> 4 * k & 0xF);
}
// True when eight bytes from column x of row y lie within the screen memory.
inline bool EightFit(int x, int y) {
  return static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x) + 8 <= machine.pixels.size();
}

}  // namespace

int RoundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  if (value > kCoordinateLimit) return kCoordinateLimit;
  if (value < -kCoordinateLimit) return -kCoordinateLimit;
  const int whole = static_cast<int>(value);  // most positions arrive whole; no rounding call for them
  if (whole == value) return whole;
  return static_cast<int>(std::nearbyint(value));
}

int ColourOf(double value) {
  int c = RoundHalfEven(value) & 0xFF;
  return c > 15 ? 15 : c;
}

void ResetMachine() { machine = Machine{}; }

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

void SolidLine(int xa, int ya, int xb, int yb, uint8_t colour) {
  uint16_t solid = kSolid;
  if (ya == yb) {
    HorizontalRun(xa, xb, ya, colour, solid);
  } else if (xa == xb) {
    VerticalRun(xa, ya, yb, colour, solid);
  } else if (xa < xb) {
    SlopedLine(xa, ya, xb, yb, colour);
  } else {
    SlopedLine(xb, yb, xa, ya, colour);
  }
}

void DrawLine(double x1, double y1, double x2, double y2, double colour) {
  SolidLine(RoundHalfEven(x1), RoundHalfEven(y1), RoundHalfEven(x2), RoundHalfEven(y2), Colour(colour));
  ++machine.frame;
}

// Bottom, top, right, left; the style count runs on from side to side.
void DrawBox(double x1, double y1, double x2, double y2, double colour, int16_t style) {
  int l = RoundHalfEven(x1), t = RoundHalfEven(y1), r = RoundHalfEven(x2), b = RoundHalfEven(y2);
  uint8_t c = Colour(colour);
  uint16_t mask = static_cast<uint16_t>(style);
  HorizontalRun(l, r, b, c, mask);
  HorizontalRun(l, r, t, c, mask);
  VerticalRun(r, t, b, c, mask);
  VerticalRun(l, t, b, c, mask);
  ++machine.frame;
}

void FillBox(double x1, double y1, double x2, double y2, double colour) {
  auto [l, t, r, b] = Corners(x1, y1, x2, y2);
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, kScreenWidth - 1);
  b = std::min(b, kScreenHeight - 1);
  if (l > r || t > b) return;
  uint8_t c = Colour(colour);
  size_t width = static_cast<size_t>(r - l + 1);
  if (width == kScreenWidth) {
    std::memset(Row(t), c, width * static_cast<size_t>(b - t + 1));
  } else {
    for (int y = t; y <= b; ++y) FillRun(Row(y) + l, width, c);
  }
  ++machine.frame;
}

// The midpoint rule over one octant, mirrored eightfold, the vertical
// offsets scaled by 187/256.
void DrawCircle(double x, double y, double radius, double colour) {
  int cx = RoundHalfEven(x), cy = RoundHalfEven(y), r = std::min(std::abs(RoundHalfEven(radius)), kMaxRadius);
  uint8_t c = Colour(colour);
  auto v = [](int n) { return static_cast<int>((187LL * n + 128) / 256); };
  auto plot = [c](int px, int py) {
    if (OnScreen(px, py)) Row(py)[px] = c;
  };
  int a = 0, b = r, d = 1 - r;
  for (;;) {
    for (int s : {-1, 1})
      for (int t : {-1, 1}) {
        plot(cx + s * a, cy + t * v(b));
        plot(cx + s * b, cy + t * v(a));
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
// ceil(width / 8) elements of eight 4-bit pixels, the leftmost in the low
// bits. Pixels off the screen are kept as 0.
void SaveBlock(double x1, double y1, double x2, double y2, std::span<uint32_t> buffer) {
  if (buffer.empty()) return;
  const auto [l, t, r, b] = Corners(x1, y1, x2, y2);
  long long w = static_cast<long long>(r) - l + 1, h = static_cast<long long>(b) - t + 1;
  buffer[0] = 0;
  if (w > 0xFFFF || h > 0xFFFF || BlockElements(static_cast<int>(w), static_cast<int>(h)) > buffer.size()) return;
  const int perRow = static_cast<int>((w + 7) / 8);
  // The block's columns i that lie on the screen, at x = l + i.
  const int first = std::max(0, -l), last = static_cast<int>(std::min<long long>(w - 1, kScreenWidth - 1 - l));
  buffer[0] = static_cast<uint32_t>(w) | static_cast<uint32_t>(h) << 16;
  if (first == 0 && last == w - 1 && t >= 0 && b < kScreenHeight) {  // wholly on the screen: the fast way
    const int whole = static_cast<int>(w / 8), rest = static_cast<int>(w % 8);
    // Only the last row's final element can reach past the end of the screen.
    const int eightRows = rest != 0 && !EightFit(l + 8 * whole, b) ? b : b + 1;
    uint32_t* out = buffer.data() + 1;
    if (whole == 0) {  // a narrow column, one element a row
      for (int y = t; y < eightRows; ++y) *out++ = PackPixels(Row(y) + l, rest);
      if (eightRows == b) *out = PackFew(Row(b) + l, rest);
      return;
    }
    for (int y = t; y <= b; ++y, out += perRow) {
      const uint8_t* src = Row(y) + l;
      for (int e = 0; e < whole; ++e) out[e] = PackPixels(src + 8 * e, 8);
      if (rest == 0) continue;
      out[whole] = y < eightRows ? PackPixels(src + 8 * whole, rest) : PackFew(src + 8 * whole, rest);
    }
    return;
  }
  for (int row = 0; row < h; ++row) {
    uint32_t* out = buffer.data() + 1 + static_cast<size_t>(row) * perRow;
    int y = t + row;
    if (y < 0 || y >= kScreenHeight) {
      std::fill(out, out + perRow, 0u);
      continue;
    }
    const uint8_t* src = Row(y);
    for (int e = 0; e < perRow; ++e) {
      int i0 = 8 * e, from = std::max(i0, first), to = std::min(i0 + 7, last);
      if (from == i0 && to >= from && EightFit(l + i0, y)) {
        out[e] = PackPixels(src + l + i0, to - i0 + 1);
        continue;
      }
      uint32_t packed = 0;
      for (int i = from; i <= to; ++i) packed |= static_cast<uint32_t>(src[l + i] & 0xF) << (4 * (i - i0));
      out[e] = packed;
    }
  }
}

// Only the pixels that land on the screen are written.
void RestoreBlock(double x, double y, std::span<const uint32_t> buffer) {
  if (buffer.empty()) return;
  int l = RoundHalfEven(x), t = RoundHalfEven(y);
  int w = static_cast<int>(buffer[0] & 0xFFFF), h = static_cast<int>(buffer[0] >> 16);
  if (w == 0 || h == 0 || BlockElements(w, h) > buffer.size()) return;
  const int perRow = (w + 7) / 8;
  const int first = std::max(0, -l), last = std::min(w - 1, kScreenWidth - 1 - l);
  if (first == 0 && last == w - 1 && t >= 0 && t + h <= kScreenHeight) {  // wholly on the screen: the fast way
    const int whole = w / 8, rest = w % 8;
    // Only the last row's final element can reach past the end of the screen.
    const int eightRows = rest != 0 && !EightFit(l + 8 * whole, t + h - 1) ? t + h - 1 : t + h;
    const uint32_t* in = buffer.data() + 1;
    if (whole == 0) {  // a narrow column, one element a row
      for (int y = t; y < eightRows; ++y) UnpackPixels(*in++, Row(y) + l, rest);
      if (eightRows < t + h) UnpackFew(*in, Row(eightRows) + l, rest);
      ++machine.frame;
      return;
    }
    for (int y = t; y < t + h; ++y, in += perRow) {
      uint8_t* dst = Row(y) + l;
      for (int e = 0; e < whole; ++e) UnpackPixels(in[e], dst + 8 * e, 8);
      if (rest == 0) continue;
      if (y < eightRows)
        UnpackPixels(in[whole], dst + 8 * whole, rest);
      else
        UnpackFew(in[whole], dst + 8 * whole, rest);
    }
    ++machine.frame;
    return;
  }
  for (int row = 0; row < h; ++row) {
    int sy = t + row;
    if (sy < 0 || sy >= kScreenHeight) continue;
    const uint32_t* in = buffer.data() + 1 + static_cast<size_t>(row) * perRow;
    uint8_t* dst = Row(sy);
    for (int e = first / 8; e <= last / 8 && first <= last; ++e) {
      int i0 = 8 * e, from = std::max(i0, first), to = std::min(i0 + 7, last);
      if (from == i0 && EightFit(l + i0, sy)) {
        UnpackPixels(in[e], dst + l + i0, to - i0 + 1);
        continue;
      }
      for (int i = from; i <= to; ++i) dst[l + i] = static_cast<uint8_t>(in[e] >> (4 * (i - i0)) & 0xF);
    }
  }
  ++machine.frame;
}

}  // namespace machine
