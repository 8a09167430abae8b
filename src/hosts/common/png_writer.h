// Writing the screen as a palette-indexed PNG: 640 x 350, colour type 3,
// the 16 EGA colours, so each pixel's value is its colour number.
#pragma once

#include <string>

namespace hosts {

// False with a message in `error` when the file cannot be written.
bool WriteScreenPng(const std::string& path, std::string& error);

}  // namespace hosts
