// Inside the machine: the raster steps the public operations share, on
// whole pixel positions that are already rounded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/machine.h"

namespace machine {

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
