// Inside the machine: the raster steps the public operations share, on
// whole pixel positions that are already rounded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/machine.h"

namespace machine {

// Columns l..r of rows t..b, all on the screen, were written: the host
// compares and copies only where the pixels were written.
inline void Wrote(int l, int t, int r, int b) { machine.written.Add({l, t, r - l + 1, b - t + 1}); }
// The same for a rectangle that may reach off the screen: its part on it.
inline void WroteClipped(int l, int t, int r, int b) {
  l = l < 0 ? 0 : l, t = t < 0 ? 0 : t;
  r = r >= kScreenWidth ? kScreenWidth - 1 : r, b = b >= kScreenHeight ? kScreenHeight - 1 : b;
  if (l <= r && t <= b) Wrote(l, t, r, b);
}

// Row operations (rows.cpp). Screen pixels hold colours 0..15.
// `rows` runs of `width` pixels of one colour from `first`, a screen row apart.
void FillRows(uint8_t* first, size_t width, int rows, uint8_t colour);
// `rows` rows of `count` pixels, a screen row apart, into or out of
// (count + 1) / 2 bytes each, two pixels to a byte, the left one in the low
// nibble; the packed rows lie `outStride` or `inStride` bytes apart.
void PackRows(const uint8_t* pixels, int count, int rows, uint8_t* out, size_t outStride);
void UnpackRows(const uint8_t* in, size_t inStride, int count, int rows, uint8_t* pixels);
// Whether the row operations use 32-byte vectors: set at start-up where the
// processor has them; the tests turn it off to check the plain path too.
extern bool wideVectors;
bool ProcessorHasWideVectors();

// FloodFill without its window for small regions: every fill goes over the
// bit rows. The tests hold the two ways against each other.
void FloodFillByBitRows(double x, double y, double fillColour, double borderColour);

// DrawLine's solid line, clipped, from the end with the smaller x.
void SolidLine(int xa, int ya, int xb, int yb, uint8_t colour);

}  // namespace machine
