// The headless runner: plays an input script (hosts/script/script_player.h)
// against the system on the emulated machine from the poll hook, capturing
// PNG screens and JSON state dumps, and at the end of the run the screen and
// the dump its options ask for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

struct Options {
  std::string snapPath;   // --snap: PNG written at the end of the run ("" for none)
  std::string statePath;  // --state: JSON written at the end of the run ("" for none)
  bool noMouse = false;   // --no-mouse: the driver answers the reset as if none were installed
  std::string gifPath;    // --gif: the run as an animated GIF, written at the end ("" for none)
  int64_t gifTickMs = -1; // --gif-tick: each tick's milliseconds in the GIF; -1: 0 for a script with
                          // wait entries (a recording, whose waits hold its time), else kMovieTickMs
  bool gifPointer = false;  // --gif-pointer: the driver's pointer drawn into the GIF's frames
  // The option ("--state") whose file is standard output ("" for none): a
  // script's capture entry may not write there too.
  std::string standardOutput;
};


struct Result {
  int exitCode = 0;      // 0 end of script or ShutDown, 1 start-up stop, 2 bad script line or capture failure
  std::string end;       // "script", "shutdown" or "stop"; "" when the script was refused
  uint64_t ticks = 0;
  std::string output;    // the text screen's non-empty lines, each ending in '\n'
  // Standard output carries a file the run wrote there, so the closing lines
  // go to standard error instead.
  bool closingLinesToStandardError = false;
  std::string error;     // a message for exit code 2, e.g. "script line 3: unknown entry 'jump'"
};

// Runs the system in the current directory with the script's text. The
// machine and the system state are reset first and keep their final
// contents afterwards, so a caller in the same process can inspect them.
Result RunScript(std::string_view scriptText, const Options& options);

}  // namespace headless
