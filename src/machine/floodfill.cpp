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
// there first, one bit a pixel, and written back row by row; only when it
// does not fit is the window given up, before anything is written.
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

namespace machine {

namespace {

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
std::vector<Seed> seeds;  // kept between fills so its storage is reused

// Bits from x up to the end of the word (x's own bit included).
inline uint64_t From(int x) { return ~0ULL << (x & 63); }
// Bits from the start of the word up to x (x's own bit included).
inline uint64_t UpTo(int x) { return ~0ULL >> (63 - (x & 63)); }

inline uint8_t* Row(int y) { return &machine.pixels[static_cast<size_t>(y) * kScreenWidth]; }

// Bit i: pixel i of the kCount pixels from `pixels` is of colour `colour`.
template <int kCount>
uint64_t ColourBits(const uint8_t* pixels, uint8_t colour) {
  static_assert(kCount % 16 == 0 && kCount <= 64);
  uint64_t bits = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi8(static_cast<char>(colour));
  for (int k = 0; k < kCount / 16; ++k) {
    __m128i sixteen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * k));
    bits |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(sixteen, wanted)))) << (16 * k);
  }
#else
  for (int i = 0; i < kCount; ++i) bits |= static_cast<uint64_t>(pixels[i] == colour) << i;
#endif
  return bits;
}

// Bit i: pixel 64w + i of row y is of the border colour.
uint64_t ReadWord(int y, int w) { return ColourBits<64>(Row(y) + 64 * w, rows.borderColour); }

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
inline void SeedRuns(int y, int l, int r, int from) {
  if (l > r) return;
  uint64_t carry = 0;  // the last pixel of the previous word was open
  for (int w = l / 64; w <= r / 64; ++w) {
    uint64_t open = ~Blocked(y, w);
    if (w == l / 64) open &= From(l);
    if (w == r / 64) open &= UpTo(r);
    for (uint64_t starts = open & ~(open << 1 | carry); starts != 0; starts &= starts - 1)
      seeds.push_back(Seed{static_cast<int16_t>(w * 64 + std::countr_zero(starts)), static_cast<int16_t>(y),
                           static_cast<int16_t>(from), static_cast<int16_t>(l), static_cast<int16_t>(r)});
    carry = open >> 63;
  }
}

// Seeds in row ny for the run l..r just taken in row `from` next to it; the
// part of ny the seed was found from is not searched again.
inline void SeedBeside(int ny, int from, const Seed& s, int l, int r) {
  if (ny < 0 || ny >= kScreenHeight) return;
  Reach(ny);
  if (ny == s.fromRow) {
    SeedRuns(ny, l, std::min(r, s.fromLeft - 1), from);
    SeedRuns(ny, std::max(l, s.fromRight + 1), r, from);
  } else {
    SeedRuns(ny, l, r, from);
  }
}

// A small region is filled within a window of the screen around the seed,
// kSmallColumns pixels wide and kSmallRows high, one bit a pixel. Rows grow
// to the open runs their neighbours reach into: first away from the seed's
// row, up and down, for as long as each next row grows, which completes a
// region without overhangs such as a disc; then any row that could still
// grow does, and its neighbours after it, until none can. A region that
// comes to a window edge inside the screen may go on beyond it; then, or
// when it takes more than kSmallSteps rows to settle, the window is given
// up and the bit-row fill does the work.
using WindowRow = uint32_t;  // bit i: column left + i
constexpr int kSmallColumns = 16;
constexpr int kSmallRows = 16;
constexpr int kSmallSteps = 4 * kSmallRows;
static_assert(kSmallColumns <= 8 * sizeof(WindowRow) && kSmallColumns <= kScreenWidth);
static_assert(kSmallRows + 2 <= 32 && kSmallRows <= kScreenHeight);
constexpr WindowRow kWindowBits = static_cast<WindowRow>(~0ULL >> (64 - kSmallColumns));
constexpr uint32_t kWindowRows = ((1u << kSmallRows) - 1) << 1;

// Row i of the window is at index i + 1; the empty rows at both ends stand
// for the screen's own edges.
struct Window {
  int left, top;
  WindowRow edgeColumns;  // columns past which the screen goes on
  uint32_t edgeRows;      // the same for rows, by index
  uint8_t border;
  bool escapes = false;   // the region came to edgeColumns or edgeRows
  uint32_t read = 0;      // by index: open[] holds the row
  std::array<WindowRow, kSmallRows + 2> open{}, reached{};
};

// Bits set in `reached` grow to the whole open runs that hold them (reached
// lies within open): upwards by a carry through each run, downwards, at the
// same time, by doubling steps.
WindowRow RunsThrough(WindowRow reached, WindowRow open) {
  const WindowRow upwards = ((open + reached) ^ open) & open;
  WindowRow downwards = reached, through = open;
#pragma GCC unroll 8
  for (int step = 1; step < kSmallColumns; step *= 2) {
    downwards |= through & (downwards >> step);
    through &= through >> step;
  }
  return upwards | downwards;
}

// The open pixels of row i, read from the screen the first time.
inline WindowRow Open(Window& w, int i) {
  if (!(w.read >> i & 1)) {
    w.open[i] = static_cast<WindowRow>(~ColourBits<kSmallColumns>(Row(w.top + i - 1) + w.left, w.border)) & kWindowBits;
    w.read |= 1u << i;
  }
  return w.open[i];
}

// Row i takes the open runs that `from` reaches into. True if it grew; not
// if it came to an edge the region may go on past (that sets escapes).
inline bool Grow(Window& w, int i, WindowRow from) {
  const WindowRow open = Open(w, i), runs = RunsThrough((from | w.reached[i]) & open, open);
  if (runs == w.reached[i]) return false;
  if ((runs & w.edgeColumns) != 0 || (w.edgeRows >> i & 1) != 0) {
    w.escapes = true;
    return false;
  }
  w.reached[i] = runs;
  return true;
}

// Rows beyond row i, in the direction of `step`, not reached yet, grow one
// after the other for as long as each reaches into the next. Returns the
// last row that grew.
int GrowAway(Window& w, int i, int step) {
  for (WindowRow from = w.reached[i]; i + step >= 1 && i + step <= kSmallRows; i += step) {
    from &= Open(w, i + step);
    if (from == 0 || !Grow(w, i + step, from)) break;
    from = w.reached[i + step];
  }
  return i;
}

// Rows top..bottom were grown from one side each; those a neighbour still
// reaches into, and then their neighbours in turn, grow until none does.
// top and bottom widen to the rows reached.
bool Settle(Window& w, int& top, int& bottom) {
  uint32_t pending = 0;
  for (int i = top; i <= bottom; ++i)
    if (((w.reached[i - 1] | w.reached[i + 1]) & w.open[i] & ~w.reached[i]) != 0) pending |= 1u << i;
  for (int steps = 0; pending != 0; ++steps) {
    const int i = std::countr_zero(pending);
    pending &= pending - 1;
    if (steps == kSmallSteps) return false;
    if (Grow(w, i, w.reached[i - 1] | w.reached[i + 1])) {
      pending |= (0b101u << (i - 1)) & kWindowRows;
      top = std::min(top, i);
      bottom = std::max(bottom, i);
    }
    if (w.escapes) return false;
  }
  return true;
}

// Pixels of the kSmallColumns from `pixels` whose bit is set take colour
// `fill`; the others keep theirs.
void Paint(uint8_t* pixels, WindowRow bits, uint8_t fill) {
  static_assert(kSmallColumns == 16);
#if defined(__SSE2__)
  const __m128i bitOfByte = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
  __m128i spread = _mm_cvtsi32_si128(static_cast<int>(bits));  // bytes 0..7 from bits 0..7, 8..15 from 8..15
  spread = _mm_unpacklo_epi8(spread, spread);
  spread = _mm_unpacklo_epi16(spread, spread);
  spread = _mm_unpacklo_epi32(spread, spread);
  const __m128i taken = _mm_cmpeq_epi8(_mm_and_si128(spread, bitOfByte), bitOfByte);
  __m128i* sixteen = reinterpret_cast<__m128i*>(pixels);
  const __m128i old = _mm_loadu_si128(sixteen), colour = _mm_set1_epi8(static_cast<char>(fill));
  _mm_storeu_si128(sixteen, _mm_or_si128(_mm_and_si128(taken, colour), _mm_andnot_si128(taken, old)));
#else
  for (int i = 0; i < kSmallColumns; ++i)
    if (bits >> i & 1) pixels[i] = fill;
#endif
}

// Fills the seed's region if it fits in the window around the seed; false,
// with nothing changed, if it does not.
bool FillSmall(int sx, int sy, uint8_t fill, uint8_t border) {
  Window w;
  w.left = std::clamp(sx - kSmallColumns / 2, 0, kScreenWidth - kSmallColumns);
  w.top = std::clamp(sy - kSmallRows / 2, 0, kScreenHeight - kSmallRows);
  w.edgeColumns = (w.left > 0 ? 1u : 0) | (w.left + kSmallColumns < kScreenWidth ? 1u << (kSmallColumns - 1) : 0);
  w.edgeRows = (w.top > 0 ? 1u << 1 : 0) | (w.top + kSmallRows < kScreenHeight ? 1u << kSmallRows : 0);
  w.border = border;
  const int seedRow = sy - w.top + 1;
  if (!Grow(w, seedRow, 1u << (sx - w.left))) return false;  // the seed's run reaches past the window
  int top = GrowAway(w, seedRow, -1), bottom = GrowAway(w, seedRow, 1);
  if (w.escapes || !Settle(w, top, bottom)) return false;
  for (int i = top; i <= bottom; ++i) Paint(Row(w.top + i - 1) + w.left, w.reached[i], fill);
  return true;
}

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

void FillByBitRows(const Request& request) {
  if (++rows.generation == 0) {
    rows.stamp.fill(0);
    rows.generation = 1;
  }
  rows.borderColour = request.border;
  seeds.clear();
  Reach(request.y);
  seeds.push_back(Seed{static_cast<int16_t>(request.x), static_cast<int16_t>(request.y), -1, 0, -1});
  while (!seeds.empty()) {
    const Seed s = seeds.back();
    seeds.pop_back();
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
    SeedBeside(top - 1, top, s, l, r);
    SeedBeside(bottom + 1, bottom, s, l, r);
  }
}

}  // namespace

void FloodFill(double x, double y, double fillColour, double borderColour) {
  Request request;
  if (!Resolve(x, y, fillColour, borderColour, request)) return;
  if (!FillSmall(request.x, request.y, request.fill, request.border)) FillByBitRows(request);
  ++machine.frame;
}

// FloodFill without the window for small regions: every fill goes over the
// bit rows. Only the tests call it, to hold the two ways against each other.
void FloodFillByBitRows(double x, double y, double fillColour, double borderColour) {
  Request request;
  if (!Resolve(x, y, fillColour, borderColour, request)) return;
  FillByBitRows(request);
  ++machine.frame;
}

}  // namespace machine
