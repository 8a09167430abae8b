// Placeholder glyphs until the real font lands: a hollow box per printable
// character.
#include "machine/font8x14.h"

namespace machine {

const uint8_t* BitmapGlyph(uint8_t character) {
  static const uint8_t blank[14] = {};
  static const uint8_t box[14] = {0, 0, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x42, 0x7E, 0, 0, 0};
  return character > 32 && character < 127 ? box : blank;
}

}  // namespace machine
