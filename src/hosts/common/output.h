// The files the hosts write: the screen as a palette-indexed PNG (640 x 350,
// colour type 3, the 16 EGA colours, so each pixel's value is its colour
// number) and whole files written so that a failure never leaves a partial
// file or destroys an earlier one.
//
// A regular file (or a name not yet taken) is written to a temporary file
// in the same folder, flushed to the disk and renamed over the target only
// when every byte arrived. Anything else (a device such as /dev/full or
// /dev/stdout, a pipe, a terminal) cannot be replaced by renaming: it is
// written in place, every write and the close checked. A symbolic link is
// followed, so the file it leads to is the one replaced. The name "-" stands
// for standard output, as everywhere on the command line.
#pragma once

#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {

// "cannot write PATH: no space left on device" and the like.
std::string CannotWrite(const std::string& path, int errnum);

// The name that stands for standard output.
constexpr std::string_view kStandardOutput = "-";

// Says before a run whether WriteWholeFile could write `path`: its folder
// exists and takes a new file (one is made there and removed again), and a
// file already of that name may be written. The error, when it cannot, is
// the one WriteWholeFile would give ("cannot write x/y.json: no such file or
// directory"). A device or pipe must exist and be writable.
Error CheckWritable(const std::string& path);

// Writes `bytes` as the whole content of `path`; when that fails, the
// earlier file (if any) is left as it was.
Error WriteWholeFile(const std::string& path, std::string_view bytes);

// Writes `bytes` under the first of nameOf(1) .. nameOf(count) that does not
// exist yet, claimed atomically, so no earlier file is ever replaced; on
// success `saved` holds the name. `kind` names the files in the error
// when every name is taken ("no free screenshot name left").
using NameOf = std::string (*)(int number);
Error WriteUnderNewName(NameOf nameOf, int count, const char* kind, std::string_view bytes, std::string& saved);

// The screen as PNG bytes; false only when memory runs out.
bool ScreenPng(std::string& bytes);
// The screen written to `path` as WriteWholeFile writes.
Error WriteScreenPng(const std::string& path);

}  // namespace hosts
