// What the window does beyond showing the desktop: writing the session
// down (--record), playing a script before the person takes over
// (--replay, or a script dropped onto the window), the end-of-run state
// dump (--state) and program files dropped onto the window.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace sdlhost {

struct WindowOptions;

// Opens the recording and loads the replay the options name; an error when
// either cannot be had. Call it once the machine is reset.
hosts::Error StartSession(const WindowOptions& options);

// Whether the closing lines go to standard error: standard output carries
// a file of the session (the state dump, or a capture of the replay).
bool ClosingLinesToStandardError();

// True while a script is being played: its input replaces the person's.
bool Replaying();

// The start of a replayed poll: carries out the captures that stand next
// and says until when the poll must wait to keep the recorded pace
// (time_point::min() for no wait).
std::chrono::steady_clock::time_point ReplayBeginTick();

// Hands the replayed poll's input over. At the script's end the person
// takes over, and what to tell them is returned ("" before).
std::string ReplayFinishTick();

// Every poll, once its input has been handed over: records it. Returns
// what to tell the person when the recording has just stopped on a write
// that failed ("" otherwise).
std::string SessionTick();

// A new poll begins: it is counted.
void SessionPollBegins();

// A screenshot saved under `name`, for the recording; returns what
// SessionTick returns.
std::string SessionSnap(std::string_view name);

// A file dropped onto the window: a program file is copied into the working
// folder; a script is read and checked, and FreshStartAsked then says the
// desktop must start afresh to play it. Returns what to tell the person.
std::string SessionDrop(const std::string& path);

// Ctrl+F6 and Ctrl+F7: the session so far saved as a state file; the
// newest saved state read, and FreshStartAsked then says the desktop must
// start afresh to restore it. Each returns what to tell the person.
std::string SessionSaveState();
std::string SessionRestoreState();

// What to tell the person once the window shows (a kept session set
// aside, say); "" for nothing, and "" after the first call.
std::string TakeStartNote();

// True once a dropped script or a restored state waits for the desktop to
// start afresh.
bool FreshStartAsked();

// Call once the machine is reset for the fresh start: the dropped script's
// or restored state's replay begins (a recording ends there, and the kept
// session starts anew). Returns what to tell the person.
std::string StartAfresh();

// The run ended (`end` as in the state dump): the pending idle ticks are
// written, the recording closed and the state dump written. An error when
// a file could not be written.
hosts::Error EndSession(std::string_view end);

}  // namespace sdlhost
