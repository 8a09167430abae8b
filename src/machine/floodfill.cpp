// FloodFill: a scanline fill over bit rows.
//
// Each row the fill reaches gets a bit row of its border pixels, read from
// the screen a word of 64 pixels at a time when the fill first looks there;
// a second bit row records what the fill has taken. A pixel is open when
// neither bit is set, so pixels of the fill colour that are not border are
// still crossed, and nothing is taken twice. Seeds grow into the widest open
// run of their row; the open runs just above and below become seeds. A run
// that spans the whole row takes, in one sweep, every row beyond it that the
// fill has not reached yet and that holds no border pixel at all.
//
// That costs a fixed setup per fill and per row, too much for the tiny
// regions a repaint fills by the dozen (the inside of a radio button). A
// region that fits in a small window around the seed is therefore found
// there first, one bit a pixel in a vector register, and written back row
// by row; only when it does not fit is the window given up, before
// anything is written.
//
// Sections:
//   bit rows       each reached row's border and taken bits, and the seeds waiting
//   rows and runs  reading border words, open runs, taking them, seeding beside them
//   small regions  the window around the seed, grown in one vector register
//   the fill       the request, the bit-row fill, and FloodFill itself
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

// ---- bit rows ---------------------------------------------------------------

constexpr int kRowWords = kScreenWidth / 64;
static_assert(kScreenWidth % 64 == 0);
constexpr uint16_t kAllWords = (1u << kRowWords) - 1;

using BitRow = std::array<uint64_t, kRowWords>;

struct FillRows {
  std::array<BitRow, kScreenHeight> border, taken;
  std::array<uint16_t, kScreenHeight> wordsRead{};  // bit w: border[y][w] holds the screen's word w
  std::array<uint32_t, kScreenHeight> stamp{};      // the row is part of this fill: stamp == generation
  uint32_t generation = 0;
  uint8_t borderColour = 0;
};
FillRows rows;

// An open pixel to grow from, and the row it was found from with the columns
// the fill has taken there already, so that row is not searched there again.
struct Seed {
  int16_t x, y, fromRow, fromLeft, fromRight;
};
// The seeds waiting, a stack over storage kept between fills. A push is one
// store and a count, so every compiler keeps it inline in the row loops; the
// storage doubles on the rare push that finds it full.
struct SeedStack {
  std::vector<Seed> storage = std::vector<Seed>(1024);
  size_t count = 0;
};
SeedStack seeds;

[[gnu::noinline]] void GrowSeeds() { seeds.storage.resize(2 * seeds.storage.size()); }
inline void PushSeed(Seed s) {
  if (seeds.count == seeds.storage.size()) [[unlikely]] GrowSeeds();
  seeds.storage[seeds.count++] = s;
}

// Bits from x up to the end of the word (x's own bit included).
inline uint64_t From(int x) { return ~0ULL << (x & 63); }
// Bits from the start of the word up to x (x's own bit included).
inline uint64_t UpTo(int x) { return ~0ULL >> (63 - (x & 63)); }

inline uint8_t* Row(int y) { return &machine.pixels[static_cast<size_t>(y) * kScreenWidth]; }

// ---- rows and runs -----------------------------------------------------------

// Bit i: pixel 64w + i of row y is of the border colour.
uint64_t ReadWord(int y, int w) {
  const uint8_t* pixels = Row(y) + 64 * w;
  uint64_t word = 0;
#if defined(__SSE2__)
  const __m128i border = _mm_set1_epi8(static_cast<char>(rows.borderColour));
  for (int k = 0; k < 4; ++k) {
    __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
    word |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, border)))) << (16 * k);
  }
#else
  for (int i = 0; i < 64; ++i) word |= static_cast<uint64_t>(pixels[i] == rows.borderColour) << i;
#endif
  return word;
}

// Makes row y part of this fill, nothing of it read or taken yet.
void Reach(int y) {
  if (rows.stamp[y] == rows.generation) return;
  rows.stamp[y] = rows.generation;
  rows.wordsRead[y] = 0;
  rows.taken[y].fill(0);
}

// A row not reached before and without a single border pixel: the whole of
// it is open, and taken.
bool TakeIfWholeOpen(int y) {
  if (rows.stamp[y] == rows.generation || std::memchr(Row(y), rows.borderColour, kScreenWidth) != nullptr)
    return false;
  rows.stamp[y] = rows.generation;
  rows.wordsRead[y] = kAllWords;
  rows.border[y].fill(0);
  rows.taken[y].fill(~0ULL);
  return true;
}

// Border or taken; each word of border bits is read once a fill.
inline uint64_t Blocked(int y, int w) {
  if (!(rows.wordsRead[y] >> w & 1)) [[unlikely]] {
    rows.border[y][w] = ReadWord(y, w);
    rows.wordsRead[y] |= static_cast<uint16_t>(1u << w);
  }
  return rows.border[y][w] | rows.taken[y][w];
}

// The open run of row y around the open pixel x.
std::pair<int, int> RunAround(int y, int x) {
  int w = x / 64;
  uint64_t m = Blocked(y, w) & UpTo(x);
  while (m == 0 && w > 0) m = Blocked(y, --w);
  int l = m ? w * 64 + 64 - std::countl_zero(m) : 0;
  w = x / 64;
  m = Blocked(y, w) & From(x);
  while (m == 0 && w < kRowWords - 1) m = Blocked(y, ++w);
  int r = m ? w * 64 + std::countr_zero(m) - 1 : kScreenWidth - 1;
  return {l, r};
}

void Take(int y, int l, int r) {
  for (int w = l / 64; w <= r / 64; ++w) {
    uint64_t m = ~0ULL;
    if (w == l / 64) m &= From(l);
    if (w == r / 64) m &= UpTo(r);
    rows.taken[y][w] |= m;
  }
}

// A seed at the start of every open run of row y within columns l..r, found
// from row `from` where it was taken over l..r.
[[gnu::always_inline]] inline void SeedRuns(int y, int l, int r, int from) {
  if (l > r) return;
  uint64_t carry = 0;  // the last pixel of the previous word was open
  for (int w = l / 64; w <= r / 64; ++w) {
    uint64_t open = ~Blocked(y, w);
    if (w == l / 64) open &= From(l);
    if (w == r / 64) open &= UpTo(r);
    for (uint64_t starts = open & ~(open << 1 | carry); starts != 0; starts &= starts - 1)
      PushSeed(Seed{static_cast<int16_t>(w * 64 + std::countr_zero(starts)), static_cast<int16_t>(y),
                    static_cast<int16_t>(from), static_cast<int16_t>(l), static_cast<int16_t>(r)});
    carry = open >> 63;
  }
}

// Seeds in row ny for the run l..r just taken in row `from` next to it; the
// part of ny the seed was found from is not searched again.
// Kept inline in the fill loop with SeedRuns under every compiler: as calls
// they cost a fill of one-pixel runs half again as much.
[[gnu::always_inline]] inline void SeedBeside(int ny, int from, const Seed& s, int l, int r) {
  if (ny < 0 || ny >= kScreenHeight) return;
  Reach(ny);
  if (ny == s.fromRow) {
    SeedRuns(ny, l, std::min(r, s.fromLeft - 1), from);
    SeedRuns(ny, std::max(l, s.fromRight + 1), r, from);
  } else {
    SeedRuns(ny, l, r, from);
  }
}

// ---- small regions -----------------------------------------------------------

// A small region is filled within a window of the screen around the seed,
// kSmallColumns pixels wide and kSmallRows high, one bit a pixel, held in
// one vector register: row k of the window is its 16-bit lane k, column c
// of the row the lane's bit c. The region grows by one pixel in each of the
// four directions a step, all rows at once, until a step adds nothing;
// each step but the last adds a pixel, so there are at most as many as the
// window has pixels. A region that comes to a window edge inside the
// screen may go on beyond it: then the window is given up and the bit-row
// fill does the work. Without SSE2 the bit-row fill does all fills.
#if defined(__SSE2__)
constexpr int kSmallColumns = 16;  // a 16-bit lane
constexpr int kSmallRows = 8;      // the lanes of a register

// The window's pixels not of the border colour.
__m128i OpenRows(int left, int top, uint8_t border) {
  const __m128i colour = _mm_set1_epi8(static_cast<char>(border));
  auto open = [&](int k) {
    const __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Row(top + k) + left));
    return uint64_t{static_cast<uint16_t>(~_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, colour)))} << 16 * (k % 4);
  };
  // Four lanes to a general register: set lane by lane, the lanes went through
  // the stack as 16-bit stores that a wider reload had to wait for.
  const uint64_t low = open(0) | open(1) | open(2) | open(3), high = open(4) | open(5) | open(6) | open(7);
  return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
}

// The region's pixels and their four neighbours.
inline __m128i Widen(__m128i region) {
  const __m128i across = _mm_or_si128(_mm_slli_epi16(region, 1), _mm_srli_epi16(region, 1));
  const __m128i upDown = _mm_or_si128(_mm_slli_si128(region, 2), _mm_srli_si128(region, 2));
  return _mm_or_si128(region, _mm_or_si128(across, upDown));
}

inline bool Same(__m128i a, __m128i b) { return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF; }

// The window's pixels on an edge past which the screen goes on.
__m128i Edges(int left, int top) {
  const int columns = (left > 0 ? 1 : 0) | (left + kSmallColumns < kScreenWidth ? 0x8000 : 0);
  const __m128i first = top > 0 ? _mm_setr_epi16(-1, 0, 0, 0, 0, 0, 0, 0) : _mm_setzero_si128();
  const __m128i last = top + kSmallRows < kScreenHeight ? _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, -1) : _mm_setzero_si128();
  return _mm_or_si128(_mm_set1_epi16(static_cast<int16_t>(columns)), _mm_or_si128(first, last));
}

// Byte i is all ones where bit i of `bits` is set.
__m128i ByteMask(uint32_t bits) {
  const __m128i bitOfByte = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>(bits));  // bytes 0..7 get bits 0..7, bytes 8..15 bits 8..15
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);
  return _mm_cmpeq_epi8(_mm_and_si128(spread, bitOfByte), bitOfByte);
}

// The window's pixels set in `region` take colour `fill`; the others keep
// theirs.
void Paint(int left, int top, __m128i region, uint8_t fill) {
  std::array<uint16_t, kSmallRows> bits;
  _mm_storeu_si128(reinterpret_cast<__m128i*>(bits.data()), region);
  const __m128i colour = _mm_set1_epi8(static_cast<char>(fill));
  for (int k = 0; k < kSmallRows; ++k) {
    if (bits[static_cast<size_t>(k)] == 0) continue;
    const __m128i taken = ByteMask(bits[static_cast<size_t>(k)]);
    __m128i* sixteen = reinterpret_cast<__m128i*>(Row(top + k) + left);
    _mm_storeu_si128(sixteen, _mm_or_si128(_mm_and_si128(taken, colour), _mm_andnot_si128(taken, _mm_loadu_si128(sixteen))));
  }
}

// Fills the seed's region if it fits in the window around the seed; false,
// with nothing changed, if it does not.
bool FillSmall(int sx, int sy, uint8_t fill, uint8_t border) {
  const int left = std::clamp(sx - kSmallColumns / 2, 0, kScreenWidth - kSmallColumns);
  const int top = std::clamp(sy - kSmallRows / 2, 0, kScreenHeight - kSmallRows);
  const __m128i open = OpenRows(left, top, border), edges = Edges(left, top), none = _mm_setzero_si128();
  const __m128i seedRow = _mm_cmpeq_epi16(_mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7), _mm_set1_epi16(static_cast<int16_t>(sy - top)));
  __m128i region = _mm_and_si128(seedRow, _mm_set1_epi16(static_cast<int16_t>(1 << (sx - left))));
  for (;;) {
    const __m128i grown = _mm_and_si128(Widen(region), open);
    if (!Same(_mm_and_si128(grown, edges), none)) return false;
    if (Same(grown, region)) break;
    region = grown;
  }
  Paint(left, top, region, fill);
  Wrote(left, top, left + kSmallColumns - 1, top + kSmallRows - 1);
  return true;
}
#else
bool FillSmall(int, int, uint8_t, uint8_t) { return false; }
#endif

// ---- the fill -----------------------------------------------------------------

// The fill the arguments ask for: the seed on the screen, and the colours.
struct Request {
  int x, y;
  uint8_t fill, border;
};

// False if the fill has nothing to do: the seed is off the screen or of the
// border colour.
bool Resolve(double x, double y, double fillColour, double borderColour, Request& request) {
  request.x = RoundHalfEven(x);
  request.y = RoundHalfEven(y);
  if (request.x < 0 || request.x >= kScreenWidth || request.y < 0 || request.y >= kScreenHeight) return false;
  request.fill = static_cast<uint8_t>(ColourOf(fillColour));
  request.border = RoundHalfEven(borderColour) == -1 ? request.fill : static_cast<uint8_t>(ColourOf(borderColour));
  return PixelAt(request.x, request.y) != request.border;
}

// The rectangle around `r` and columns l..right of rows top..bottom.
inline ScreenRect Around(ScreenRect r, int l, int top, int right, int bottom) {
  const int x0 = std::min(r.x, l), y0 = std::min(r.y, top);
  const int x1 = std::max(r.x + r.w - 1, right), y1 = std::max(r.y + r.h - 1, bottom);
  return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

void FillByBitRows(const Request& request) {
  if (++rows.generation == 0) {
    rows.stamp.fill(0);
    rows.generation = 1;
  }
  rows.borderColour = request.border;
  seeds.count = 0;
  Reach(request.y);
  PushSeed(Seed{static_cast<int16_t>(request.x), static_cast<int16_t>(request.y), -1, 0, -1});
  ScreenRect filled{request.x, request.y, 1, 1};  // the runs written, the seed's first among them
  while (seeds.count > 0) {
    const Seed s = seeds.storage[--seeds.count];
    if (Blocked(s.y, s.x / 64) >> (s.x & 63) & 1) continue;  // taken since it was seeded
    auto [l, r] = RunAround(s.y, s.x);
    Take(s.y, l, r);
    int top = s.y, bottom = s.y;  // rows taken whole above and below join the run
    if (l == 0 && r == kScreenWidth - 1) {
      while (top > 0 && TakeIfWholeOpen(top - 1)) --top;
      while (bottom < kScreenHeight - 1 && TakeIfWholeOpen(bottom + 1)) ++bottom;
    }
    std::memset(Row(top) + l, request.fill,
                static_cast<size_t>(bottom - top) * kScreenWidth + static_cast<size_t>(r - l + 1));
    filled = Around(filled, l, top, r, bottom);
    SeedBeside(top - 1, top, s, l, r);
    SeedBeside(bottom + 1, bottom, s, l, r);
  }
  Wrote(filled.x, filled.y, filled.x + filled.w - 1, filled.y + filled.h - 1);
}

}  // namespace

void FloodFill(double x, double y, double fillColour, double borderColour) {
  Request request;
  if (!Resolve(x, y, fillColour, borderColour, request)) return;
  if (!FillSmall(request.x, request.y, request.fill, request.border)) FillByBitRows(request);
  ++machine.frame;
}

void FloodFillByBitRows(double x, double y, double fillColour, double borderColour) {
  Request request;
  if (!Resolve(x, y, fillColour, borderColour, request)) return;
  FillByBitRows(request);
  ++machine.frame;
}

}  // namespace machine
