// A program file handed to the desktop from outside, as when the person
// drops one onto the window: it is copied into the working folder under a
// name the Load dialog can take.
#pragma once

#include <string>

namespace hosts {

// Program files larger than this are refused; the desktop reads no more of
// a file anyway.
constexpr long long kLargestDroppedProgram = 1 << 20;

// Copies `source` (a .ZEP file, any case) into the current folder as
// NAME.ZEP with NAME in capitals. Never replaces a file there: a file of the
// same name in any mix of capitals, which the Load dialog would find first,
// is left alone and reported. True with `name` set to what to type into the
// Load dialog; false with `message` saying why not.
bool AddProgramFile(const std::string& source, std::string& name, std::string& message);

// True for a name ending in `.zep` in any case.
bool IsProgramFileName(const std::string& path);

}  // namespace hosts
