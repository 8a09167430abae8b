// Inside the machine: the raster steps the public operations share, on
// whole pixel positions that are already rounded.
#pragma once

#include <cstdint>

namespace machine {

constexpr int kCoordinateLimit = 1000000000;  // positions are held to +-this, so no sum overflows

// DrawLine's solid line, clipped, from the end with the smaller x.
void SolidLine(int xa, int ya, int xb, int yb, uint8_t colour);

}  // namespace machine
