// The headless runner: plays an input script against the system on the
// emulated machine, capturing PNG screens and JSON state dumps.
//
// Time runs in ticks: every call of mouse function 3 is one tick. At each
// tick the capture entries that stand next are carried out, then the next
// input entry is applied (one move, press, release or key, or one tick of an
// `idle N`). When no input entry is left at a tick, the run ends there.
#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace headless {

// A longer script is refused before it is read to its end.
constexpr size_t kMaxScriptBytes = size_t{16} << 20;

// The script's bytes from the file, or from standard input for "-"; "" on
// success, else why it cannot be read ("is a directory", "larger than 16 MiB").
std::string ReadScript(const std::string& path, std::string& text);

struct Options {
  std::string snapPath;   // --snap: PNG written at the end of the run ("" for none)
  std::string statePath;  // --state: JSON written at the end of the run ("" for none)
  bool noMouse = false;   // --no-mouse: the driver answers the reset as if none were installed
};

struct Result {
  int exitCode = 0;      // 0 end of script or ShutDown, 1 start-up stop, 2 bad script line or capture failure
  std::string end;       // "script", "shutdown" or "stop"; "" when the script was refused
  uint64_t ticks = 0;
  std::string output;    // the text screen's non-empty lines, each ending in '\n'
  std::string error;     // a message for exit code 2, e.g. "script line 3: unknown entry 'jump'"
};

// A script line's words: NextWord splits off the first blank-delimited word
// of `rest`; entry words and key names are compared as Lower gives them.
std::string_view NextWord(std::string_view& rest);
std::string Lower(std::string_view word);

// Runs the system in the current directory with the script's text. The
// machine and the system state are reset first and keep their final
// contents afterwards, so a caller in the same process can inspect them.
Result RunScript(std::string_view scriptText, const Options& options);

// A script played one tick at a time by a host of its own (the window's
// replay), each entry meaning what it means to the runner. Every poll is one
// tick: BeginTick, then, after any wait the host chooses to honour,
// FinishTick.
class ScriptPlayer {
 public:
  ScriptPlayer();
  ~ScriptPlayer();
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Parses the whole script; false with `error` set for a bad line.
  bool Load(std::string_view scriptText, std::string& error);
  // Carries out the capture entries that stand next and returns the
  // milliseconds of the wait entries passed with them.
  uint64_t BeginTick();
  // Hands the tick's input to the machine; false when no input entry was
  // left or a capture failed: the script is over.
  bool FinishTick();
  // Why a capture failed ("" when none did).
  const std::string& Error() const;
  // True when the script holds a wait entry (a recording's pace).
  bool HasWaits() const;
  // After BeginTick: true when FinishTick hands over a step of input (a
  // move, press, release or key, or one character of a type), false for an
  // idle's tick or at the script's end.
  bool StepStands() const;

 private:
  struct Playback;
  std::unique_ptr<Playback> playback_;
};

// The state dump: end, ticks, globals, tables, program lines, mouse, screen.
nlohmann::json StateJson(std::string_view end, uint64_t ticks);

}  // namespace headless
