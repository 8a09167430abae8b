// A program file handed to the desktop from outside, as when the person
// drops one onto the window or adds one to the page: it is copied into the
// working folder under a name the Load dialog can take. Every host takes
// and refuses such files by the same rule, with the same words.
#pragma once

#include <string>

#include "hosts/common/error.h"

namespace hosts {

// Program files larger than this are refused; the desktop reads no more of
// a file anyway.
constexpr long long kLargestDroppedProgram = 1 << 20;

// The Load dialog's name for a file called `fileName` (NAME.ZEP, any case):
// NAME in capitals, when NAME is 1 to 8 letters, digits or _ (all of which
// the dialog's field takes, and every file system keeps as they are).
// The error says why the file is not taken.
Error ProgramNameOf(const std::string& fileName, std::string& name);

// Where a program file taken in goes: `target` is the folder's file to
// write (NAME.ZEP, or the file of that name in any mix of capitals that the
// Load dialog would open), "" when `source` is that very file already.
struct ProgramCopy {
  std::string name;    // what to type into the Load dialog
  std::string target;
  bool replaces = false;
};

// The rule of AddProgramFile without the copying, for a host that writes
// files its own way (the page): `copy` filled in and `done` saying what is
// done once `target` holds the bytes, and under it what the checker finds
// amiss in the file; the error says why the file is refused.
Error PlanProgramFile(const std::string& source, ProgramCopy& copy, std::string& done);

// Copies `source` into the current folder as NAME.ZEP (ProgramNameOf). A
// file of that name in any mix of capitals, which the Load dialog would
// open, is replaced, so what the person loads next is what they handed
// over; `done` then says "replaced". The copy is all or nothing. `name` is
// set to what to type into the Load dialog and `done` says what was done,
// in words for the person; the error says why not.
Error AddProgramFile(const std::string& source, std::string& name, std::string& done);

// KAV.CFG handed over from outside, by one rule for every host: checked
// first (hosts/common/program_check.h) and taken only when the desktop can
// start with it. PlanConfiguration gives the verdict: `done` says it
// replaces the folder's KAV.CFG (with any warnings), the error why it is
// refused. AddConfigurationFile also writes it, all or nothing.
Error PlanConfiguration(const std::string& source, std::string& done);
Error AddConfigurationFile(const std::string& source, std::string& done);

// True for a name ending in `.zep` in any case.
bool IsProgramFileName(const std::string& path);

}  // namespace hosts
