// The window's icon: data/icons/egadesk-64.png, built into the program by
// CMake, so the window has it wherever the program runs from.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sdlhost {

extern const uint8_t kWindowIconPng[];
extern const size_t kWindowIconPngSize;

}  // namespace sdlhost
