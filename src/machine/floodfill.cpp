// FloodFill: a scanline fill over bit rows.
//
// Each row the fill reaches is first read into a bit row of its border
// pixels; a second bit row records what the fill has taken. A pixel is open
// when neither bit is set, so pixels of the fill colour that are not border
// are still crossed, and nothing is taken twice. Seeds grow into the widest
// open run of their row; the open runs just above and below become seeds.
// Runs are found a word of 64 pixels at a time.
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

using BitRow = std::array<uint64_t, kRowWords>;

struct FillRows {
  std::array<BitRow, kScreenHeight> border, taken;
  std::array<uint32_t, kScreenHeight> stamp{};  // a row is read once per fill: stamp == generation
  uint32_t generation = 0;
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

// Bit i of word w: pixel 64w + i of the row is of the border colour.
void ReadRow(int y, uint8_t borderColour) {
  const uint8_t* pixels = &machine.pixels[static_cast<size_t>(y) * kScreenWidth];
  BitRow& bits = rows.border[y];
#if defined(__SSE2__)
  // Sixteen pixels per compare; a row without any border pixel, the common
  // case, costs one pass of compares.
  const __m128i border = _mm_set1_epi8(static_cast<char>(borderColour));
  auto equal = [&](int i) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16 * i)), border);
  };
  __m128i any = _mm_setzero_si128();
  for (int i = 0; i < kScreenWidth / 16; i += 4)
    any = _mm_or_si128(any, _mm_or_si128(_mm_or_si128(equal(i), equal(i + 1)), _mm_or_si128(equal(i + 2), equal(i + 3))));
  if (_mm_movemask_epi8(any) == 0) {
    bits.fill(0);
  } else {
    for (int w = 0; w < kRowWords; ++w) {
      uint64_t word = 0;
      for (int k = 0; k < 4; ++k)
        word |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(equal(4 * w + k)))) << (16 * k);
      bits[w] = word;
    }
  }
#else
  for (int w = 0; w < kRowWords; ++w) {
    uint64_t word = 0;
    for (int i = 0; i < 64; ++i) word |= static_cast<uint64_t>(pixels[64 * w + i] == borderColour) << i;
    bits[w] = word;
  }
#endif
  rows.taken[y].fill(0);
  rows.stamp[y] = rows.generation;
}

inline uint64_t Blocked(int y, int w) { return rows.border[y][w] | rows.taken[y][w]; }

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
void SeedRuns(int y, int l, int r, int from) {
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
  seeds.clear();
  ReadRow(sy, border);
  seeds.push_back(Seed{static_cast<int16_t>(sx), static_cast<int16_t>(sy), -1, 0, -1});
  while (!seeds.empty()) {
    const Seed s = seeds.back();
    seeds.pop_back();
    if (Blocked(s.y, s.x / 64) >> (s.x & 63) & 1) continue;  // taken since it was seeded
    auto [l, r] = RunAround(s.y, s.x);
    Take(s.y, l, r);
    std::memset(&machine.pixels[static_cast<size_t>(s.y) * kScreenWidth + l], fill, static_cast<size_t>(r - l + 1));
    for (int ny : {s.y - 1, s.y + 1}) {
      if (ny < 0 || ny >= kScreenHeight) continue;
      if (rows.stamp[ny] != rows.generation) ReadRow(ny, border);
      if (ny == s.fromRow) {
        SeedRuns(ny, l, std::min(r, s.fromLeft - 1), s.y);
        SeedRuns(ny, std::max(l, s.fromRight + 1), r, s.y);
      } else {
        SeedRuns(ny, l, r, s.y);
      }
    }
  }
  ++machine.frame;
}

}  // namespace machine
