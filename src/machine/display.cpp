// Screen modes, raster operations and block save/restore.
//
// Figures are clipped before they are drawn: only pixels that land on the
// screen are visited, so a line-style mask advances only over those.
//
// Sections:
//   runs and lines     clipped runs under a line-style mask, sloped lines, corners
//   block rows         how a saved block's rows are packed, and moved
//   numbers and modes  rounding, colour numbers, reset and the two screen modes
//   lines and boxes    DrawLine and DrawBox
//   stacked outlines   DrawBoxes, a stack of outlines drawn in one pass
//   fills and circles  FillBox and DrawCircle
//   blocks             SaveBlock and RestoreBlock
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

// ---- runs and lines --------------------------------------------------------------

// A circle walk takes one step per pixel of its octant; larger radii are
// held here so a stray value cannot stall the program.
constexpr int kMaxRadius = 100000;
constexpr uint16_t kSolid = 0xFFFF;

inline bool OnScreen(int x, int y) { return x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight; }
inline uint8_t* Row(int y) { return &machine.pixels[static_cast<size_t>(y) * kScreenWidth]; }
inline uint8_t Colour(double value) { return static_cast<uint8_t>(ColourOf(value)); }

// `count` pixels from `first`, `stride` apart, under a line-style mask: the
// mask is rotated left once per pixel and the pixel drawn when the bit that
// left the top was 1. So pixel k takes bit 15 - k mod 16, each set bit's
// pixels lie sixteen apart, and afterwards the mask stands rotated by the count.
void StyledPixels(uint8_t* first, ptrdiff_t stride, int count, uint8_t colour, uint16_t& mask) {
  if (mask == kSolid) {
    for (int k = 0; k < count; ++k) first[k * stride] = colour;
    return;
  }
  for (unsigned bits = mask; bits != 0; bits &= bits - 1)  // each set bit, lowest first
    for (int k = 15 - std::countr_zero(bits); k < count; k += 16) first[k * stride] = colour;
  mask = std::rotl(mask, count % 16);
}

// From its left end.
void HorizontalRun(int xa, int xb, int y, uint8_t colour, uint16_t& mask) {
  if (y < 0 || y >= kScreenHeight) return;
  if (xa > xb) std::swap(xa, xb);
  xa = std::max(xa, 0);
  xb = std::min(xb, kScreenWidth - 1);
  if (xa > xb) return;
  Wrote(xa, y, xb, y);
  uint8_t* row = Row(y);
  if (mask == kSolid) {
    FillRows(row + xa, static_cast<size_t>(xb - xa + 1), 1, colour);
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
  Wrote(x, std::min(from, to), x, std::max(from, to));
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
  WroteClipped(x0, std::min(y0, y1), x1, std::max(y0, y1));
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

// ---- block rows ------------------------------------------------------------------

// Wider blocks keep pixels two to a byte, the left one in the low nibble:
// element k of a block row is bytes 4k..4k+3 of it read little-endian, so
// pixel i sits at bits 4 * (i % 8) of element i / 8.
static_assert(std::endian::native == std::endian::little);

// A block up to four pixels wide (the drag outline's side strips) keeps
// each row in one element as its pixels lie, a byte each from the low end;
// off-screen pixels are 0. Where four bytes from the block's left column
// stay in the row, a row moves as one 32-bit word either way (a restore
// merges the word with the pixels beyond the block): equal-sized reads and
// writes at one address, so a save right after a restore reads the words
// the restore has just written without waiting for them to reach memory.
constexpr int kRawWidth = 4;

inline uint32_t Bytes(int w) { return w == 4 ? ~0u : (1u << 8 * w) - 1; }

// Keeps a row's word in a general register: packed four rows to a vector, the
// rows would pass through the stack, and the vector's reload waits on the stores.
inline void OneRowAtATime(uint32_t& word) {
#if defined(__GNUC__)
  asm("" : "+r"(word));
#endif
}

void SaveRawRows(int x, int w, int top, int bottom, uint32_t* out) {
  if (x + 4 > kScreenWidth) {
    for (int y = top; y <= bottom; ++y, ++out) {
      *out = 0;
      std::memcpy(out, Row(y) + x, static_cast<size_t>(w));
    }
    return;
  }
  const uint32_t bytes = Bytes(w);
  const uint8_t* pixels = Row(top) + x;
#pragma GCC unroll 8
  for (int k = 0; k <= bottom - top; ++k, pixels += kScreenWidth) {
    uint32_t word;
    std::memcpy(&word, pixels, 4);
    OneRowAtATime(word);
    out[k] = word & bytes;
  }
}
void RestoreRawRows(const uint32_t* in, int x, int w, int top, int bottom) {
  if (x + 4 > kScreenWidth) {
    for (int y = top; y <= bottom; ++y, ++in) std::memcpy(Row(y) + x, in, static_cast<size_t>(w));
    return;
  }
  const uint32_t bytes = Bytes(w);
  uint8_t* pixels = Row(top) + x;
#pragma GCC unroll 8
  for (int k = 0; k <= bottom - top; ++k, pixels += kScreenWidth) {
    uint32_t word;
    std::memcpy(&word, pixels, 4);
    OneRowAtATime(word);
    word = (word & ~bytes) | (in[k] & bytes);
    std::memcpy(pixels, &word, 4);
  }
}

// Rows t..t+h-1 of a raw block at column l, columns first..last of it on the screen.
void SaveRaw(int l, int t, int w, int h, int first, int last, uint32_t* out) {
  const int top = std::max(t, 0), bottom = std::min(t + h - 1, kScreenHeight - 1);
  if (top > bottom || first > last) {
    std::fill(out, out + h, 0u);
    return;
  }
  if (top > t) std::fill(out, out + (top - t), 0u);  // the rows off the screen
  if (bottom < t + h - 1) std::fill(out + (bottom - t + 1), out + h, 0u);
  uint32_t* rows = out + (top - t);
  if (first > 0 || last < w - 1) {
    for (int y = top; y <= bottom; ++y, ++rows) {
      *rows = 0;
      for (int i = first; i <= last; ++i) *rows |= static_cast<uint32_t>(Row(y)[l + i]) << 8 * i;
    }
    return;
  }
  SaveRawRows(l, w, top, bottom, rows);
}
void RestoreRaw(const uint32_t* in, int l, int t, int w, int h, int first, int last) {
  const int top = std::max(t, 0), bottom = std::min(t + h - 1, kScreenHeight - 1);
  if (top > bottom || first > last) return;
  const uint32_t* rows = in + (top - t);
  if (first > 0 || last < w - 1) {
    for (int y = top; y <= bottom; ++y, ++rows)
      for (int i = first; i <= last; ++i) Row(y)[l + i] = static_cast<uint8_t>(*rows >> 8 * i);
    return;
  }
  RestoreRawRows(rows, l, w, top, bottom);
}
inline uint8_t* RowBytes(uint32_t* elements) { return reinterpret_cast<uint8_t*>(elements); }
inline const uint8_t* RowBytes(const uint32_t* elements) { return reinterpret_cast<const uint8_t*>(elements); }

}  // namespace

// ---- numbers and modes -----------------------------------------------------------

int RoundFraction(double value) {
  if (std::isnan(value)) return 0;
  if (value > kCoordinateLimit) return kCoordinateLimit;
  if (value < -kCoordinateLimit) return -kCoordinateLimit;
  return static_cast<int>(std::nearbyint(value));
}

// Every whole number up to 2^53 has its own double, so below that the low
// 8 bits are those of the number rounded. Beyond it the digits as written are
// no longer held, and such a value, like an infinity, is drawn as 15 as any
// colour above 15 is; NaN gives 0, as it does for a coordinate.
int ColourOfFraction(double value) {
  constexpr double kExactWholes = 9007199254740992.0;  // 2^53
  if (std::isnan(value)) return 0;
  if (!(std::fabs(value) < kExactWholes)) return 15;
#if defined(__SSE2__) && defined(__x86_64__)
  const int64_t whole = _mm_cvtsd_si64(_mm_set_sd(value));  // rounded as nearbyint rounds, in one instruction
#else
  const auto whole = static_cast<int64_t>(std::nearbyint(value));
#endif
  const int c = static_cast<int>(static_cast<uint64_t>(whole) & 0xFF);
  return c > 15 ? 15 : c;
}

void ResetMachine() { machine = Machine{}; }

void SetGraphicsMode() {
  machine.mode = ScreenMode::Graphics;
  machine.pixels.fill(0);
  for (auto& row : machine.text) row.fill('\0');
  machine.cursorRow = machine.cursorColumn = 0;
  machine.pen = StrokePen{kScreenWidth / 2, kScreenHeight / 2, 15, 4};
  machine.written = ScreenRegion::WholeScreen();
  ++machine.frame;
}

void SetTextMode() {
  machine.mode = ScreenMode::Text;
  machine.pixels.fill(0);
  for (auto& row : machine.text) row.fill('\0');
  machine.cursorRow = machine.cursorColumn = 0;
  machine.written = ScreenRegion::WholeScreen();
  ++machine.frame;
}

// ---- lines and boxes -------------------------------------------------------------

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

// ---- stacked outlines ------------------------------------------------------------

namespace {

// DrawBoxes takes a stack of up to this many outlines in one pass when they
// lie on the screen with their left columns within one 32-bit word and their
// right columns within another, the two words apart.
constexpr size_t kStackedOutlines = 8;
constexpr int kBand = 4;

struct WholeOutline {
  int l, t, r, b;
  uint8_t colour;
};

// ColourOf for a whole number: its low 8 bits, above 15 as 15.
inline uint8_t WholeColour(int value) { return static_cast<uint8_t>(std::min(value & 0xFF, 15)); }

bool Banded(std::span<const WholeOutline> stack, int& left, int& right) {
  if (stack.empty()) return false;
  int innerLeft = stack[0].l, innerRight = stack[0].r;
  left = stack[0].l, right = stack[0].r;
  for (const WholeOutline& o : stack) {
    if (!OnScreen(o.l, o.t) || !OnScreen(o.r, o.b)) return false;
    left = std::min(left, o.l), innerLeft = std::max(innerLeft, o.l);
    right = std::max(right, o.r), innerRight = std::min(innerRight, o.r);
  }
  return innerLeft - left < kBand && right - innerRight < kBand && right - left >= 2 * kBand - 1;
}

// A row that is some outline's top or bottom: the outlines in order, each
// its run where the row is its edge, else its two sides where it spans the row.
void EdgeRow(std::span<const WholeOutline> stack, int y) {
  uint8_t* row = Row(y);
  for (const WholeOutline& o : stack) {
    if (y == o.t || y == o.b) {
      FillRows(row + o.l, static_cast<size_t>(o.r - o.l + 1), 1, o.colour);
    } else if (o.t < y && y < o.b) {
      row[o.l] = o.colour;
      row[o.r] = o.colour;
    }
  }
}

inline void MergeWord(uint8_t* pixels, uint32_t mask, uint32_t bytes) {
  uint32_t word;
  std::memcpy(&word, pixels, 4);
  OneRowAtATime(word);
  word = (word & ~mask) | bytes;
  std::memcpy(pixels, &word, 4);
}

// Rows first..last, which no outline starts or ends on: the sides of the
// outlines spanning them, later ones over earlier ones, merged into one word
// at the left band and one at the right band (byte k of a word is pixel k
// from its start), so each row takes two stores however many outlines there are.
void SideBands(std::span<const WholeOutline> stack, int first, int last, int left, int right) {
  const int rightStart = right - (kBand - 1);
  uint32_t leftMask = 0, leftBytes = 0, rightMask = 0, rightBytes = 0;
  for (const WholeOutline& o : stack) {
    if (o.t >= first || o.b <= last) continue;
    const int l = 8 * (o.l - left), r = 8 * (o.r - rightStart);
    leftMask |= 0xFFu << l, leftBytes = (leftBytes & ~(0xFFu << l)) | uint32_t{o.colour} << l;
    rightMask |= 0xFFu << r, rightBytes = (rightBytes & ~(0xFFu << r)) | uint32_t{o.colour} << r;
  }
  if (leftMask == 0) return;
  uint8_t* row = Row(first);
  for (int y = first; y <= last; ++y, row += kScreenWidth) {
    MergeWord(row + left, leftMask, leftBytes);
    MergeWord(row + rightStart, rightMask, rightBytes);
  }
}

void BandedBoxes(std::span<const WholeOutline> stack, int left, int right) {
  int edges[2 * kStackedOutlines];
  size_t n = 0;
  for (const WholeOutline& o : stack) edges[n++] = o.t, edges[n++] = o.b;
  std::sort(edges, edges + n);
  n = static_cast<size_t>(std::unique(edges, edges + n) - edges);
  for (size_t j = 0; j < n; ++j) {
    EdgeRow(stack, edges[j]);
    if (j + 1 < n && edges[j + 1] > edges[j] + 1) SideBands(stack, edges[j] + 1, edges[j + 1] - 1, left, right);
  }
}

}  // namespace

void DrawBoxes(std::span<const Outline> outlines) {
  WholeOutline stack[kStackedOutlines];
  int left = 0, right = 0;
  const bool fits = outlines.size() <= kStackedOutlines;
  for (size_t i = 0; fits && i < outlines.size(); ++i) {
    const Outline& o = outlines[i];
    stack[i] = {std::min(o.x1, o.x2), std::min(o.y1, o.y2), std::max(o.x1, o.x2), std::max(o.y1, o.y2), WholeColour(o.colour)};
  }
  if (!fits || !Banded(std::span(stack, outlines.size()), left, right)) {
    for (const Outline& o : outlines) DrawBox(o.x1, o.y1, o.x2, o.y2, o.colour, static_cast<int16_t>(kSolid));
    return;
  }
  BandedBoxes(std::span(stack, outlines.size()), left, right);
  for (const WholeOutline& o : std::span(stack, outlines.size())) {
    Wrote(o.l, o.t, o.r, o.t), Wrote(o.l, o.b, o.r, o.b);
    Wrote(o.l, o.t, o.l, o.b), Wrote(o.r, o.t, o.r, o.b);
  }
  machine.frame += outlines.size();
}

// ---- fills and circles -----------------------------------------------------------

void FillBox(double x1, double y1, double x2, double y2, double colour) {
  auto [l, t, r, b] = Corners(x1, y1, x2, y2);
  l = std::max(l, 0);
  t = std::max(t, 0);
  r = std::min(r, kScreenWidth - 1);
  b = std::min(b, kScreenHeight - 1);
  if (l > r || t > b) return;
  Wrote(l, t, r, b);
  uint8_t c = Colour(colour);
  size_t width = static_cast<size_t>(r - l + 1);
  if (width == kScreenWidth) {
    std::memset(Row(t), c, width * static_cast<size_t>(b - t + 1));
  } else {
    FillRows(Row(t) + l, width, b - t + 1, c);
  }
  ++machine.frame;
}

// The midpoint rule over one octant, mirrored eightfold, the vertical
// offsets scaled by 187/256. A circle wholly on the screen (a radio button)
// plots without a test per pixel.
inline int CircleRows(int n) { return static_cast<int>((187LL * n + 128) / 256); }

template <bool kClipped>
void CircleWalk(int cx, int cy, int r, uint8_t c) {
  auto plot = [c](int px, int py) {
    if (!kClipped || OnScreen(px, py)) Row(py)[px] = c;
  };
  int a = 0, b = r, d = 1 - r;
  for (;;) {
    // The eight mirror images written out: as loops over the signs, g++ -O2
    // kept them loops and a circle cost twice as much.
    const int ra = CircleRows(a), rb = CircleRows(b);
    plot(cx - a, cy - rb), plot(cx - b, cy - ra), plot(cx - a, cy + rb), plot(cx - b, cy + ra);
    plot(cx + a, cy - rb), plot(cx + b, cy - ra), plot(cx + a, cy + rb), plot(cx + b, cy + ra);
    if (a >= b) break;
    if (d >= 0) {
      d = d - 2 * b + 2;
      b = b - 1;
    }
    d = d + 2 * a + 3;
    a = a + 1;
  }
}

void DrawCircle(double x, double y, double radius, double colour) {
  int cx = RoundHalfEven(x), cy = RoundHalfEven(y), r = std::min(std::abs(RoundHalfEven(radius)), kMaxRadius);
  const bool inside = OnScreen(cx - r, cy - CircleRows(r)) && OnScreen(cx + r, cy + CircleRows(r));
  WroteClipped(cx - r, cy - CircleRows(r), cx + r, cy + CircleRows(r));
  if (inside) {
    CircleWalk<false>(cx, cy, r, Colour(colour));
  } else {
    CircleWalk<true>(cx, cy, r, Colour(colour));
  }
  ++machine.frame;
}

// ---- blocks ----------------------------------------------------------------------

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
  uint32_t* out = buffer.data() + 1;
  if (w <= kRawWidth) return SaveRaw(l, t, static_cast<int>(w), static_cast<int>(h), first, last, out);
  const size_t rowBytes = 4 * static_cast<size_t>(perRow);
  const int top = std::max(t, 0), bottom = std::min(b, kScreenHeight - 1);
  if (first == 0 && last == w - 1 && top <= bottom) {  // every column on the screen: the rows in one pass
    if (top > t) std::fill(out, out + static_cast<ptrdiff_t>(top - t) * perRow, 0u);  // the rows off the screen
    if (bottom < b) std::fill(out + static_cast<ptrdiff_t>(bottom - t + 1) * perRow, out + static_cast<ptrdiff_t>(h) * perRow, 0u);
    uint32_t* rows = out + static_cast<ptrdiff_t>(top - t) * perRow;
    // The packed pixels fill each row's elements but for the end of the last.
    for (int k = 0; k <= bottom - top; ++k) rows[(k + 1) * perRow - 1] = 0;
    PackRows(Row(top) + l, static_cast<int>(w), bottom - top + 1, RowBytes(rows), rowBytes);
    return;
  }
  for (int y = t; y <= b; ++y, out += perRow) {
    std::fill(out, out + perRow, 0u);
    if (y < 0 || y >= kScreenHeight || first > last) continue;
    const uint8_t* src = Row(y) + l;
    int from = first;
    if (from % 2) {  // an odd first column shares its byte with an off-screen one
      RowBytes(out)[from / 2] = static_cast<uint8_t>((src[from] & 0xF) << 4);
      ++from;
    }
    if (from <= last) PackRows(src + from, last - from + 1, 1, RowBytes(out) + from / 2, rowBytes);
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
  const uint32_t* in = buffer.data() + 1;
  if (first <= last) WroteClipped(l + first, t, l + last, t + h - 1);
  if (w <= kRawWidth) {
    RestoreRaw(in, l, t, w, h, first, last);
    ++machine.frame;
    return;
  }
  const size_t rowBytes = 4 * static_cast<size_t>(perRow);
  const int top = std::max(t, 0), bottom = std::min(t + h - 1, kScreenHeight - 1);
  if (first == 0 && last == w - 1 && top <= bottom) {  // every column on the screen: the rows in one pass
    UnpackRows(RowBytes(in + static_cast<ptrdiff_t>(top - t) * perRow), rowBytes, w, bottom - top + 1, Row(top) + l);
    ++machine.frame;
    return;
  }
  for (int row = 0; row < h; ++row, in += perRow) {
    int sy = t + row;
    if (sy < 0 || sy >= kScreenHeight || first > last) continue;
    uint8_t* dst = Row(sy) + l;
    int from = first;
    if (from % 2) {
      dst[from] = RowBytes(in)[from / 2] >> 4;
      ++from;
    }
    if (from <= last) UnpackRows(RowBytes(in) + from / 2, rowBytes, last - from + 1, 1, dst + from);
  }
  ++machine.frame;
}

}  // namespace machine
