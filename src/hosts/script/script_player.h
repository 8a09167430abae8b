// A script played one tick at a time, each entry meaning what it means to
// the runner, by whichever host plays it: the runner from its poll hook,
// the window's and the page's replays.
//
// Time runs in ticks: every poll (mouse function 3) is one tick. At each
// tick the capture entries that stand next are carried out (snap, state;
// a wait only adds to the pace), then the next input entry is handed to the
// machine (one move, press, release or key, a type's next byte, or one tick
// of an idle). When no input entry is left at a tick, the script is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/script/script.h"

namespace hosts {

// A file a script names as its play starts: its name, whether it is there,
// and the fingerprint of its bytes (FileFingerprint).
struct CarriedFile {
  std::string name;
  bool present;
  uint64_t fingerprint;
};

class ScriptPlayer {
 public:
  ScriptPlayer() = default;
  ScriptPlayer(const ScriptPlayer&) = delete;
  ScriptPlayer& operator=(const ScriptPlayer&) = delete;

  // Parses the whole script and stands at its start; an error for a bad
  // line.
  Error Load(std::string_view scriptText);

  // Before a host plays the loaded script onto its own files: an error
  // ("script line 2: cannot write nowhere/a.png: ...") when a capture
  // entry's file cannot be had where it is asked for (CheckWritable), so a
  // run is not played through only to lose it.
  Error CheckCaptures() const;

  // Before a host plays the loaded script in its working folder: an error
  // ("script line 2: the session read HELLO.ZEP, and the one in the
  // working folder differs from it") for a `needs` entry whose file the
  // folder holds otherwise or not at all; `folder` names the folder so.
  Error CheckFolder(std::string_view folder = "the working folder") const;
  // Lays the files of its `file` entries over the working folder, after the
  // machine's reset and before the play's start-up reads KAV.CFG; a file
  // named again changes when the play reaches its entry, right after the
  // input before it, as the session read it then.
  void LayFiles();
  // Whether it names any file (a `file` or `needs` entry), and whether it
  // names `name` (matched as the desktop matches names).
  bool NamesFiles() const;
  bool NamesFile(std::string_view name) const;
  // The files it names as the play starts (the first entry of each).
  std::vector<CarriedFile> StartFiles() const;
  // Those entries as script lines, as a host writes them at the head of
  // what it keeps of the play (the changes that follow it keeps as it
  // hears of the desktop reading the files again).
  std::string FileLines() const;

  // The line of the first capture entry that writes to standard output
  // ("-"); 0 when none does.
  int CapturesToStandardOutput() const;

  // A host that keeps the recorded pace plays each tick in two halves:
  // BeginTick carries out the capture entries that stand next and returns
  // the milliseconds of the wait entries passed with them; then, after any
  // wait the host chooses to honour, FinishTick hands the tick's input to
  // the machine, false when no input entry was left or a capture failed:
  // the script is over.
  uint64_t BeginTick();
  bool FinishTick();

  // Both halves at once, as the runner plays: false when the script is
  // over. Inline, as a long idle spends its ticks here.
  bool Tick() {
    ++ticks_;
    if (idleLeft_ > 0) {
      if (--idleLeft_ == 0) {
        ++next_;
        ChangeFilesStandingNext();
      }
      return true;
    }
    return CarryOutCaptures("") && next_ < entries_.size() && (ApplyInput(), true);
  }

  // Once the system has ended the run (`end` as in the state dump): the
  // capture entries that stood next, so a script can capture the closing
  // screen. Nothing after a capture that failed.
  void FinishCaptures(std::string_view end) {
    if (error_.empty()) CarryOutCaptures(end);
  }

  uint64_t Ticks() const { return ticks_; }
  // The milliseconds of the wait entries passed so far, and whether the
  // script holds any (a recording does: its waits are its time).
  uint64_t Waited() const { return waited_; }
  bool HoldsWait() const;
  // Whether it holds snap or state entries (a kept desktop holds none).
  bool HoldsCaptures() const;
  // Why a capture failed ("" when none did).
  const std::string& Failure() const { return error_; }
  // After BeginTick: true when FinishTick hands over a step of input (a
  // move, press, release or key, or one character of a type), false for an
  // idle's tick or at the script's end.
  bool StepStands() const;

 private:
  bool CarryOutCaptures(std::string_view end);
  void ApplyInput();
  void Lay() const;
  void ChangeFile(size_t at);
  void ChangeFilesStandingNext();

  std::vector<ScriptEntry> entries_;
  size_t next_ = 0;        // the entry that stands next
  uint64_t idleLeft_ = 0;  // ticks left of the idle entry at `next_`, once begun
  size_t typed_ = 0;       // bytes of the type entry at `next_` already keyed
  uint64_t ticks_ = 0;
  uint64_t waited_ = 0;    // milliseconds of the wait entries passed so far
  std::string error_;      // a capture that failed ends the script with this
  std::vector<size_t> laid_;  // the play's files as they stand: their entries
};

}  // namespace hosts
