// The window's kept session and its saved states. The session of the
// desktop that runs is always written down as a state file (the recorder's
// script after a version line): with --resume into `.egadesk-session.part`
// in the working folder, which on leaving becomes egadesk-session.txt, and
// otherwise into a file of no name that goes with the window. It carries
// the files the session read (kept_files.h), so a program file changed
// before the next start leaves the resumed desktop as it was. Ctrl+F6 saves
// it so far as egadesk-state-0001.txt, 0002, ...; Ctrl+F7 starts the
// desktop afresh on the newest of them.
#pragma once

#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {
class ScriptPlayer;
}

namespace sdlhost {

constexpr const char* kKeptSession = "egadesk-session.txt";
constexpr const char* kKeptSessionPart = ".egadesk-session.part";
// The part's name while the kept session still plays back: a window that
// ends there uncleanly leaves only a beginning of it, which is not taken.
constexpr const char* kKeptSessionResuming = ".egadesk-session.resuming";

// On a reset machine, before the session starts: the kept session to
// resume, tried by playing it through ("" for none, or the demo desktop).
// A session left as a part file by a window that did not end in order (a
// kill, a crash) is the newest and takes the kept one's place first. One
// that cannot be read or played is set aside under a new name
// (egadesk-session-damaged.txt, -damaged-2.txt, ...) and `note` says so.
// The trial leaves the machine to be reset again.
std::string KeptSessionToResume(std::string& note);

// The desktop starts (at the start, or afresh), on a machine reset since:
// its session is kept from here on, with `resume` in the working folder,
// and while `resuming` (the kept session plays back first) under the
// resuming name; an error when the file cannot be had. It carries the
// files the session reads, from `replay` (the script that starts the
// desktop, nullptr for none) and as the desktop reads them.
hosts::Error StartKeeping(bool resume, const hosts::ScriptPlayer* replay, bool resuming = false);

// The kept session has played back: the new one may now take its place.
void KeptSessionResumed();

// Every poll, once its input was handed over; returns what to tell the
// person when the session can no longer be kept ("" otherwise).
std::string KeepPoll();

// Ctrl+F6: saves the session so far as a state file under the first free
// name; returns what to tell the person.
std::string SaveState();

// Ctrl+F7: the newest saved state, read and checked; false with `note`
// saying why there is none to restore.
bool StateToRestore(std::string& text, std::string& name, std::string& note);

// The window goes (`end` as in the state dump). With --resume the session
// becomes the kept one: after a shut-down as it stood before the input that
// shut it down, after a start-up stop the kept one stays as it was, and
// while the kept session still plays back as well, so
// nothing of it is lost. Returns what to tell the person ("" for nothing).
std::string EndKeeping(std::string_view end);

}  // namespace sdlhost
