// Ink: the pixels a drawing writes, found by marking the screen first. The
// screen is put aside and every pixel set to kNoInk, which is no colour, so a
// pixel that holds something else afterwards was drawn; taking the ink puts
// the undrawn pixels back from what was put aside, whatever they held.
#include <algorithm>
#include <array>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

std::array<uint8_t, kScreenWidth * kScreenHeight> putAside;  // the screen while a drawing is marked

// The first and last pixel of a marked row that a drawing wrote: first > last
// when it wrote none.
void DrawnSpan(const uint8_t* row, int& first, int& last) {
  first = kScreenWidth, last = -1;
#if defined(__SSE2__)
  static_assert(kScreenWidth % 16 == 0);
  for (int k = 0; k < kScreenWidth; k += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
    const __m128i none = _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kNoInk)));
    const unsigned drawn = ~static_cast<unsigned>(_mm_movemask_epi8(none)) & 0xFFFF;
    if (drawn == 0) continue;
    first = std::min(first, k + std::countr_zero(drawn));
    last = k + 31 - std::countl_zero(drawn);
  }
#else
  for (int k = 0; k < kScreenWidth; ++k)
    if (row[k] != kNoInk) first = std::min(first, k), last = k;
#endif
}

}  // namespace

void MarkScreen() {
  putAside = machine.pixels;
  machine.pixels.fill(kNoInk);
}

void TakeInk(Ink& ink) {
  ink.rows.clear();
  ink.colours.clear();
  for (int y = 0; y < kScreenHeight; ++y) {
    const size_t start = static_cast<size_t>(y) * kScreenWidth;
    uint8_t* row = &machine.pixels[start];
    const uint8_t* before = &putAside[start];
    int first, last;
    DrawnSpan(row, first, last);
    if (first > last) {
      std::copy(before, before + kScreenWidth, row);
      continue;
    }
    ink.rows.push_back({static_cast<int32_t>(start) + first, last - first + 1});
    ink.colours.insert(ink.colours.end(), row + first, row + last + 1);
    for (int k = 0; k < kScreenWidth; ++k)
      if (row[k] == kNoInk) row[k] = before[k];
  }
}

void DrawInk(const Ink& ink) {
  const uint8_t* colours = ink.colours.data();
  int left = kScreenWidth, right = -1, top = kScreenHeight, bottom = -1;
  for (const InkRow& r : ink.rows) {
    const int x = r.start % kScreenWidth, y = r.start / kScreenWidth;
    left = std::min(left, x), right = std::max(right, x + r.length - 1);
    top = std::min(top, y), bottom = std::max(bottom, y);
    uint8_t* out = &machine.pixels[static_cast<size_t>(r.start)];
    const size_t n = static_cast<size_t>(r.length);
    size_t k = 0;
#if defined(__SSE2__)
    // Sixteen pixels a step, the last step moved back to end at the run's
    // end: what it writes twice it writes alike, the ink over it once more.
    auto step = [&](size_t i) {
      const __m128i screen = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
      const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i));
      const __m128i none = _mm_cmplt_epi8(c, _mm_setzero_si128());  // kNoInk reads as negative
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                       _mm_or_si128(_mm_and_si128(none, screen), _mm_andnot_si128(none, c)));
    };
    if (n >= 16) {
      for (; k + 16 <= n; k += 16) step(k);
      if (k < n) step(n - 16);
      k = n;
    }
#endif
    for (; k < n; ++k)
      if (colours[k] != kNoInk) out[k] = colours[k];
    colours += n;
  }
  if (left <= right) Wrote(left, top, right, bottom);
}

}  // namespace machine
