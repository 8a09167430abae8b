// The checker: reads a program file (or KAV.CFG) as the desktop reads it and
// says what the desktop will do with it and what looks like a mistake, place
// by place, in the form editors and compilers use:
//
//   HELLO.ZEP:3:14: warning: a comma ends the item here: ...
//    CREATEWINDOW 10,10,100,50,Commas
//                   ^
//
// The reading follows the desktop's own: the items come from the same
// ReadItem, the numbers from the same NumberValue (machine/host.h); the
// splitting into words, the commands and the placing of windows follow the
// program-file loader and the window table, and the tests hold the two
// together (the runner loads the same files and finds the windows announced
// here, slot for slot).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/error.h"

namespace hosts {

// The desktop as it starts: the demo windows hold window slots 1 to 4; the
// Load dialog's slot is free again by the time a program loads.
constexpr int kWindowSlots = 20;
constexpr int kSlotsTakenAtStart = 4;

enum class Severity { Note, Warning, Error };

// One thing said of a place in the file. A finding of the file as a whole
// has line 0.
struct Finding {
  Severity severity = Severity::Warning;
  int line = 0, column = 0;  // from 1, columns in bytes
  std::string message;
  std::string source;  // the line as shown under the message ("" for the file as a whole)
  int caret = 0;       // where the caret stands under `source`, from 1
};

// A window the file will create on a desktop just started.
struct AnnouncedWindow {
  int slot = 0;
  int line = 0, column = 0;  // where its CREATEWINDOW stands
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  std::string title;  // as stored, up to the desktop's 128 characters
};

struct CheckReport {
  std::vector<Finding> findings;  // in file order
  std::vector<AnnouncedWindow> windows;
  int Warnings() const;  // warnings and errors
};

// True for the name KAV.CFG in any case (a path's last part).
bool IsConfigurationName(std::string_view path);

// A program file's bytes; `fileName` (a path's last part counts) is checked
// as the Load dialog would have to type it. The windows take the free slots
// after the first `slotsTaken`.
CheckReport CheckProgram(std::string_view fileName, std::string_view bytes, int slotsTaken = kSlotsTakenAtStart);
// KAV.CFG's bytes, as start-up reads them. An error is a file the desktop
// stops on at its start.
CheckReport CheckConfiguration(std::string_view bytes);
// CheckConfiguration for KAV.CFG, else CheckProgram.
CheckReport CheckFile(std::string_view fileName, std::string_view bytes);

// The report as text: every finding in the compiler form, with its line and
// a caret when `withSource`, and one line per window, in file order, then a
// line of totals.
std::string DescribeReport(std::string_view fileName, const CheckReport& report, bool withSource = true);

// The warnings and errors alone, a line each in the compiler form without
// the source, at most `most` of them and then a line saying how many more.
std::string ProblemLines(std::string_view fileName, const CheckReport& report, size_t most = 5);

// The first error or warning of the report in one line ("line 3: a comma
// ends ..."), for a host's short message; "" when there is none.
std::string FirstProblem(const CheckReport& report);

// Reads the file at `path` for checking (the first MiB and a byte more); the
// error says why it cannot be ("cannot read A.ZEP: is a directory").
Error ReadFileToCheck(const std::string& path, std::string& bytes);

// `egadesk-headless --check FILE...`: each file's report into `out`, a file
// that cannot be read said in `err`. The exit code: 0 when no file has a
// warning, 1 when one has, 2 when one cannot be read (or none is named).
int CheckFiles(const std::vector<std::string>& paths, std::string& out, std::string& err);

}  // namespace hosts
