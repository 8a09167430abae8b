// The 8 x 14 bitmap font of the graphics-mode text cursor.
#pragma once

#include <cstdint>

namespace machine {

// The 14 rows of the glyph for a character of the PC character set, top
// row first, bit 7 the leftmost pixel.
const uint8_t* BitmapGlyph(uint8_t character);

}  // namespace machine
