// The cursor as the X server shows it, read back with the XFixes extension:
// what a person sees over the window, which screenshots of the display
// never hold. Kept apart from the tests because the X headers' macros
// (None, Bool, Status) clash with GoogleTest's names.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct ShownCursor {
  int x = 0, y = 0;        // where the hot spot is on the display
  int xhot = 0, yhot = 0;  // the hot spot within the image
  int width = 0, height = 0;
  std::vector<uint32_t> argb;  // 0xAARRGGBB, row by row
  bool Clear() const {
    return std::all_of(argb.begin(), argb.end(), [](uint32_t p) { return (p >> 24) == 0; });
  }
};

// An empty shape when the display cannot be opened.
ShownCursor ReadCursor(const std::string& display);
