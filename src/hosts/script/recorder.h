// A session written down as it happens, as a script the headless runner
// plays back to the same state.
//
// The host calls RecordTick at every poll, once it has handed that poll's
// input to the machine. The recorder compares the machine's mouse and
// keyboard buffer with what the recording has said so far, so it writes
// what the desktop will read, however the host came by it (a window, a
// browser, a replay). A tick that brings nothing adds to an `idle N`
// written before the next change; a tick that brings several changes
// writes the first as usual and the others as `+ ...` entries sharing its
// tick. The time between changes is kept as `wait MS` entries, each the time
// since the previous one (or the start), which only a paced replay heeds. Every entry that changes something is written with
// one system call at once, so a host that is killed leaves a file that
// ends in a whole entry.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {

// Pauses shorter than this are not worth a wait entry.
constexpr auto kShortestWait = std::chrono::milliseconds(20);

struct Recorder {
  int fd = -1;       // -1 while not recording
  std::string path;  // for messages
  int x = 0, y = 0, buttons = 0;  // the pointer and buttons as the recording has them
  int keyTail = 0;                // the keyboard buffer's tail the recording has reached
  uint64_t idle = 0;              // ticks with nothing new, not yet written
  uint64_t bytes = 0;             // the file's length after the last whole entry
  uint64_t restBytes = 0;         // its length before the latest tick of news that began with no button held
  std::chrono::steady_clock::time_point paced;  // the start plus all the waits written so far
  std::string error;              // why the recording stopped early ("" while it goes on)
};

// Creates the file and writes its first line, naming the version. A file
// already of that name is never replaced: that is refused with an error.
// Call it once the machine is reset and before the system runs. With
// `header`, that line (a state file's, say) comes first.
Error StartRecording(Recorder& recorder, const std::string& path, std::string_view header = {});

// The same into a file of no name in the temporary folder, which goes with
// its recorder: a session kept only for as long as the host runs. `label`
// stands for the name in messages.
Error StartUnnamedRecording(Recorder& recorder, const std::string& label, std::string_view header = {});

// The idle ticks so far written to the file, so that it holds the session
// as it stands; an error when the file cannot be written.
Error WriteIdleSoFar(Recorder& recorder);
// The recording as it stands into `text`, the idle ticks so far written
// first; an error when the file cannot be written or read back.
Error RecordedSoFar(Recorder& recorder, std::string& text);

// Ends the recording at the last moment before its latest news at which no
// button was held: what a session was before the input that shut the
// desktop down (an Esc, or the press and release of Shut down in the menu).
// False, as StopRecording, when the file did not close whole.
bool StopRecordingAtRest(Recorder& recorder);

// One poll, after the host handed its input over. False when the file could
// not be written: the recording has then stopped and `error` says why.
bool RecordTick(Recorder& recorder);

// A `snap NAME` entry for a screenshot the host just saved. The picture
// shows the screen as it was when the poll in progress began; with
// `afterTick` the host says that poll has already been recorded, so the
// snap goes before it when it was an idle one.
bool RecordSnap(Recorder& recorder, std::string_view name, bool afterTick);

// A comment line, for what a replay needs but no entry can say (a file the
// person dropped into the folder, say).
bool RecordNote(Recorder& recorder, std::string_view text);

// An entry the host makes whole (`line`, with its line feed), written after
// the idle ticks so far: a `file` entry for a file the session just read,
// which holds for the whole play wherever it stands.
bool RecordEntry(Recorder& recorder, std::string_view line);

// Writes the idle ticks still pending and closes the file.
bool StopRecording(Recorder& recorder);

bool Recording(const Recorder& recorder);

// What the window and the page do with a recording that may be under way:
// RecordPoll records the poll when one is (false when its write failed:
// the recording has then stopped, `error` says why); EndRecording stops it
// when one is (an error when its file did not close whole).
bool RecordPoll(Recorder& recorder);
Error EndRecording(Recorder& recorder);

}  // namespace hosts
