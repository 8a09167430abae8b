// Row operations: runs of one colour, and block rows packed two pixels a
// byte (the left one in the low nibble). Each has a plain path on 16-byte
// vectors (every x86-64 has them) and, where the processor has them, a path
// on 32-byte vectors chosen once at start-up.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define EGADESK_WIDE_VECTORS 1
#define WIDE __attribute__((target("avx2")))
#endif

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

// `n` < 32 pixels as two overlapping stores of the largest size that fits,
// so a short row (a close box, a checkbox) costs two stores and no call.
template <typename Word>
inline void TwoStores(uint8_t* p, size_t n, Word word) {
  std::memcpy(p, &word, sizeof word);
  std::memcpy(p + n - sizeof word, &word, sizeof word);
}
inline void ShortRun(uint8_t* p, size_t n, uint8_t colour) {
  const uint64_t eight = 0x0101010101010101ULL * colour;
  if (n >= 16) {
    std::memcpy(p, &eight, 8), std::memcpy(p + 8, &eight, 8);
    std::memcpy(p + n - 16, &eight, 8), std::memcpy(p + n - 8, &eight, 8);
  } else if (n >= 8) {
    TwoStores(p, n, eight);
  } else if (n >= 4) {
    TwoStores(p, n, static_cast<uint32_t>(eight));
  } else {
    for (size_t i = 0; i < n; ++i) p[i] = colour;
  }
}

void PlainRun(uint8_t* p, size_t n, uint8_t colour) {
  if (n < 32) return ShortRun(p, n, colour);
  uint8_t pattern[32];
  std::memset(pattern, colour, sizeof pattern);
  for (size_t i = 0; i + 32 <= n; i += 32) std::memcpy(p + i, pattern, 32);
  std::memcpy(p + n - 32, pattern, 32);
}

// An odd last pixel of a row goes alone, in the low nibble of its byte:
// one load and one store, written out where a vector row ends so no
// compiler leaves it a call per row.
inline void PackLast(const uint8_t* pixels, int count, uint8_t* out) {
  if (count % 2) out[count / 2] = pixels[count - 1] & 0xF;
}
inline void UnpackLast(const uint8_t* in, int count, uint8_t* pixels) {
  if (count % 2) pixels[count - 1] = in[count / 2] & 0xF;
}

// Pixel pairs one at a time, for rows shorter than a vector step.
void PackPairs(const uint8_t* pixels, int count, uint8_t* out) {
  for (int i = 0; i + 1 < count; i += 2) out[i / 2] = static_cast<uint8_t>((pixels[i] & 0xF) | (pixels[i + 1] & 0xF) << 4);
  PackLast(pixels, count, out);
}
void UnpackPairs(const uint8_t* in, int count, uint8_t* pixels) {
  for (int i = 0; i + 1 < count; i += 2) {
    pixels[i] = in[i / 2] & 0xF;
    pixels[i + 1] = in[i / 2] >> 4;
  }
  UnpackLast(in, count, pixels);
}

// A row goes in whole steps of a vector's pixels from pixel 0, and one more
// step moved back to end at the row's last pixel pair where pixels are left
// (an even start, so it meets whole bytes; pixels it covers twice are
// written alike twice); an odd last pixel goes alone. Rows shorter than a
// step go pair by pair.
inline int LastStep(int count, int width) { return (count - width) & ~1; }

#if defined(__SSE2__)
inline void PackStep(const uint8_t* pixels, uint8_t* out) {  // 32 pixels into 16 bytes
  const __m128i nibble = _mm_set1_epi16(0x0F);
  __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + 16));
  a = _mm_or_si128(_mm_and_si128(a, nibble), _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(a, 8), nibble), 4));
  b = _mm_or_si128(_mm_and_si128(b, nibble), _mm_slli_epi16(_mm_and_si128(_mm_srli_epi16(b, 8), nibble), 4));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
}
inline void UnpackStep(const uint8_t* in, uint8_t* pixels) {  // 16 bytes into 32 pixels
  const __m128i nibble = _mm_set1_epi8(0x0F);
  __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
  __m128i left = _mm_and_si128(v, nibble), right = _mm_and_si128(_mm_srli_epi16(v, 4), nibble);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), _mm_unpacklo_epi8(left, right));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 16), _mm_unpackhi_epi8(left, right));
}
constexpr int kStep = 32;
#endif

inline void PlainPack(const uint8_t* pixels, int count, uint8_t* out) {
#if defined(__SSE2__)
  if (count >= kStep) {
    int i = 0;
    for (; i + kStep <= count; i += kStep) PackStep(pixels + i, out + i / 2);
    if (i + 1 < count) PackStep(pixels + LastStep(count, kStep), out + LastStep(count, kStep) / 2);
    PackLast(pixels, count, out);
    return;
  }
#endif
  PackPairs(pixels, count, out);
}

inline void PlainUnpack(const uint8_t* in, int count, uint8_t* pixels) {
#if defined(__SSE2__)
  if (count >= kStep) {
    int i = 0;
    for (; i + kStep <= count; i += kStep) UnpackStep(in + i / 2, pixels + i);
    if (i + 1 < count) UnpackStep(in + LastStep(count, kStep) / 2, pixels + LastStep(count, kStep));
    UnpackLast(in, count, pixels);
    return;
  }
#endif
  UnpackPairs(in, count, pixels);
}

#if defined(EGADESK_WIDE_VECTORS)
// The 64-bit quarters 0, 2, 1, 3: undoes the lane split of the pack and
// unpack instructions, which work on each 16-byte half apart.
constexpr int kCrossLanes = 0xD8;

WIDE inline void WideRun(uint8_t* p, size_t n, uint8_t colour) {
  if (n < 32) return ShortRun(p, n, colour);
  const __m256i v = _mm256_set1_epi8(static_cast<char>(colour));
  for (size_t i = 0; i + 32 <= n; i += 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), v);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + n - 32), v);
}
WIDE void WideRows(uint8_t* first, size_t width, int rows, uint8_t colour) {
  for (int k = 0; k < rows; ++k, first += kScreenWidth) WideRun(first, width, colour);
}

// 64 pixels into 32 bytes: each byte pair weighs 1 and 16 and is summed
// (the pixels are masked to 0..15 first, so no sum passes 255).
WIDE inline void WidePackStep(const uint8_t* pixels, uint8_t* out) {
  const __m256i nibble = _mm256_set1_epi8(0x0F), weights = _mm256_set1_epi16(0x1001);
  __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels));
  __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + 32));
  a = _mm256_maddubs_epi16(_mm256_and_si256(a, nibble), weights);
  b = _mm256_maddubs_epi16(_mm256_and_si256(b, nibble), weights);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), kCrossLanes));
}
// 32 bytes into 64 pixels.
WIDE inline void WideUnpackStep(const uint8_t* in, uint8_t* pixels) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  __m256i v = _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), kCrossLanes);
  __m256i left = _mm256_and_si256(v, nibble), right = _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), _mm256_unpacklo_epi8(left, right));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + 32), _mm256_unpackhi_epi8(left, right));
}
constexpr int kWideStep = 64;

WIDE inline void WidePack(const uint8_t* pixels, int count, uint8_t* out) {
  if (count < kWideStep) return PlainPack(pixels, count, out);
  int i = 0;
  for (; i + kWideStep <= count; i += kWideStep) WidePackStep(pixels + i, out + i / 2);
  if (i + 1 < count) WidePackStep(pixels + LastStep(count, kWideStep), out + LastStep(count, kWideStep) / 2);
  PackLast(pixels, count, out);
}

WIDE inline void WideUnpack(const uint8_t* in, int count, uint8_t* pixels) {
  if (count < kWideStep) return PlainUnpack(in, count, pixels);
  int i = 0;
  for (; i + kWideStep <= count; i += kWideStep) WideUnpackStep(in + i / 2, pixels + i);
  if (i + 1 < count) WideUnpackStep(in + LastStep(count, kWideStep) / 2, pixels + LastStep(count, kWideStep));
  UnpackLast(in, count, pixels);
}

WIDE void WidePackRows(const uint8_t* pixels, int count, int rows, uint8_t* out, size_t outStride) {
  for (int r = 0; r < rows; ++r, pixels += kScreenWidth, out += outStride) WidePack(pixels, count, out);
}
WIDE void WideUnpackRows(const uint8_t* in, size_t inStride, int count, int rows, uint8_t* pixels) {
  for (int r = 0; r < rows; ++r, in += inStride, pixels += kScreenWidth) WideUnpack(in, count, pixels);
}

#endif

}  // namespace

bool ProcessorHasWideVectors() {
#if defined(EGADESK_WIDE_VECTORS)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

bool wideVectors = ProcessorHasWideVectors();

void FillRows(uint8_t* first, size_t width, int rows, uint8_t colour) {
#if defined(EGADESK_WIDE_VECTORS)
  if (wideVectors) return WideRows(first, width, rows, colour);
#endif
  for (int k = 0; k < rows; ++k, first += kScreenWidth) PlainRun(first, width, colour);
}

void PackRows(const uint8_t* pixels, int count, int rows, uint8_t* out, size_t outStride) {
#if defined(EGADESK_WIDE_VECTORS)
  if (wideVectors) return WidePackRows(pixels, count, rows, out, outStride);
#endif
  for (int r = 0; r < rows; ++r, pixels += kScreenWidth, out += outStride) PlainPack(pixels, count, out);
}

void UnpackRows(const uint8_t* in, size_t inStride, int count, int rows, uint8_t* pixels) {
#if defined(EGADESK_WIDE_VECTORS)
  if (wideVectors) return WideUnpackRows(in, inStride, count, rows, pixels);
#endif
  for (int r = 0; r < rows; ++r, in += inStride, pixels += kScreenWidth) PlainUnpack(in, count, pixels);
}

}  // namespace machine
