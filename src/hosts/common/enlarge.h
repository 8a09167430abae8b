// The picture at the size it is shown, for any part of it at once.
//
// The window shows the 640 x 350 picture enlarged in two steps: each pixel
// repeated to the whole-factor size PrescaleSize gives, then that smoothed
// down (or up) to the destination by the bilinear rule of SDL's software
// stretch. An Enlargement holds that rule for one destination size, axis by
// axis: which two picture columns (rows) each destination column (row)
// mixes and with what weight, so a destination pixel comes straight from
// four picture pixels, and a change of the picture is redrawn only where it
// reaches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "hosts/common/layout.h"
#include "machine/host.h"

namespace hosts {

// Weights are 128ths.
constexpr int kWeightOne = 128;

// One destination column (row): the picture columns (rows) it mixes, and
// the weight of the second; the first has the rest.
struct Tap {
  int first = 0, second = 0, weight = 0;
};

struct Enlargement {
  Size size;  // the destination
  std::vector<Tap> columns, rows;
};

// The rule for a destination of `destination` pixels from a picture first
// enlarged to `prescaled` (whole multiples of 640 x 350).
Enlargement MakeEnlargement(Size destination, Size prescaled);

// The destination pixels, relative to the destination's corner, that read
// any pixel of the picture rectangle `r`: where a change of `r` shows.
Rect Reach(const Enlargement& e, machine::ScreenRect r);

// A colour as the destination holds it, its four bytes each a channel, in
// 16-bit lanes (byte k at bit 16k) so a weighted sum of two keeps the
// channels apart.
using SpreadColour = uint64_t;
using SpreadPalette = std::array<SpreadColour, 16>;
// The 16 colours given as the destination's 32-bit words.
SpreadPalette Spread(const std::array<uint32_t, 16>& words);

// The destination pixels of `area` (relative to the destination's corner)
// from `picture` (640 x 350 colour numbers), in the destination's words,
// into `out`, which points at destination pixel (0, 0) with `pitch` words
// from one row to the next.
void Enlarge(const Enlargement& e, std::span<const uint8_t> picture, const SpreadPalette& palette, Rect area,
             uint32_t* out, ptrdiff_t pitch);

}  // namespace hosts
