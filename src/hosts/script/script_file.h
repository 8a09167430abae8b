// Reading a script file, as the runner (--script), the window (--replay, a
// script dropped on it) and the page take one.
#pragma once

#include <cstddef>
#include <string>

#include "hosts/common/error.h"

namespace hosts {

// A longer script is refused before it is read to its end.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

// The script's bytes from the file, or from standard input for "-"; the
// error says why it cannot be read ("is a directory", "larger than 16 MiB").
Error ReadScript(const std::string& path, std::string& text);

}  // namespace hosts
