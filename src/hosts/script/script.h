// The input script, as all three hosts read it: one entry a line (move,
// press, release, key, type, idle, wait, snap, state, "+ ENTRY" joining
// the tick of the entry before, and file and needs, the files the play
// reads: play_files.h), '#' starting a comment. docs/runner.md
// gives the whole format; egadesk-headless plays it, the window and the page
// replay it, and the recorder writes it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/error.h"

namespace hosts {

// One script entry. Input entries take one tick each (an idle takes
// `count`, a type one per byte of its text); a joined entry (`+ ...`) shares
// the tick of the input entry before it. Capture, wait, file and needs
// entries take none.
struct ScriptEntry {
  enum class Kind : uint8_t { Move, Press, Release, Key, Type, Idle, Snap, State, Wait, File, Needs };
  ScriptEntry(Kind kind, int line) : kind(kind), line(line) {}
  Kind kind;
  int line;
  bool joined = false;                  // applied in the same tick as the entry before
  int x = 0, y = 0;                     // Move
  int button = 0;                       // Press, Release: the button bit
  uint8_t character = 0, scanCode = 0;  // Key
  uint64_t count = 0;                   // Idle: ticks; Wait: milliseconds; Needs: the fingerprint
  std::string text;                     // Type: the bytes; Snap, State, File, Needs: the file
  bool present = true;                  // File: false for "file NAME -", no such file
  std::string bytes;                    // File: the file's bytes
  bool later = false;                   // File: a name named before, changed from here on
};

// What a person may ask of a script, so that no entry makes a run that
// never ends: all its input at most kMostScriptTicks ticks (about a second
// of the runner, 115 days of a GIF at 100 ms a tick, years of a window at
// rest, which reads the mouse about once a second; room too for a session
// the window or the page keeps to resume, which grows as it is used), and
// each wait at most a day.
constexpr uint64_t kMostScriptTicks = 100'000'000;
constexpr uint64_t kLongestWaitMs = 24 * 60 * 60 * 1000;

// The whole script's entries in order; an error for the first bad line
// ("script line 3: unknown entry 'jump'"), the line that takes the script
// past kMostScriptTicks included. An idle of 0 ticks and a leading UTF-8
// byte-order mark give no entry.
Error ParseScript(std::string_view script, std::vector<ScriptEntry>& entries);

// A script line's words: NextWord splits off the first blank-delimited word
// of `rest`; entry words and key names are compared as Lower gives them.
std::string_view NextWord(std::string_view& rest);
std::string Lower(std::string_view word);

}  // namespace hosts
