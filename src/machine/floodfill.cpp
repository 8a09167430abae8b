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

}  // namespace

void FloodFill(double x, double y, double fillColour, double borderColour) {
  int sx = RoundHalfEven(x), sy = RoundHalfEven(y);
  if (sx < 0 || sx >= kScreenWidth || sy < 0 || sy >= kScreenHeight) return;
  const uint8_t fill = static_cast<uint8_t>(ColourOf(fillColour));
  const uint8_t border = RoundHalfEven(borderColour) == -1 ? fill : static_cast<uint8_t>(ColourOf(borderColour));
  if (PixelAt(sx, sy) == border) return;
  if (++rows.generation == 0) {
    rows.stamp.fill(0);
    rows.generation = 1;
  }
  rows.borderColour = border;
  seeds.clear();
  Reach(sy);
  seeds.push_back(Seed{static_cast<int16_t>(sx), static_cast<int16_t>(sy), -1, 0, -1});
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
    std::memset(Row(top) + l, fill, static_cast<size_t>(bottom - top) * kScreenWidth + static_cast<size_t>(r - l + 1));
    SeedBeside(top - 1, top, s, l, r);
    SeedBeside(bottom + 1, bottom, s, l, r);
  }
  ++machine.frame;
}

}  // namespace machine
