// The system runs its own loop and calls the host at each of its polls; a
// front end calls the core once a frame and wants control back. So the
// system runs on a thread of its own and the two take turns: the front end
// gives the system the turn, the system runs until a poll of the core's
// hook hands it back, and the front end goes on. Exactly one of them runs
// at any time, and every turn passes through one mutex, so all that the
// one wrote is seen by the other, as if the system ran on the front end's
// own thread.
//
// The system's files are looked up in the current folder. The current
// folder is the process's, so each turn enters the working folder and
// leaves it again before the front end goes on: what the front end opens by
// a relative name is found where it looks for it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "machine/host.h"

namespace retrohost {

struct Turns {
  std::thread system;
  std::mutex mutex;
  std::condition_variable changed;
  bool systemsTurn = false;
  bool endAsked = false;  // the front end ends the run at the system's next poll
  bool ended = false;     // the system's run is over
  machine::ProgramEnd end{machine::EndReason::HostEnd, 0};
  std::string failure;    // what the system's thread threw besides its ending, "" for nothing
  int folder = -1;        // the working folder, open
};

// Starts the system on its thread from the machine as it stands, in the
// folder `folder` (an open descriptor the run keeps for its life), with
// `hook` called at every poll; it waits for its first turn.
void StartSystem(Turns& turns, int folder, machine::PollHook hook, void* user);

// The front end's side: the system runs until it hands the turn back or its
// run ends. Nothing happens once it has ended.
void GiveTurn(Turns& turns);

// The system's side, from the poll hook: hands the turn to the front end
// and waits for the next; ends the run (machine::EndProgram with HostEnd)
// when the front end asked for that meanwhile.
void HandBack(Turns& turns);

// Ends the run at its next poll, if it still goes on, and waits for the
// thread; the folder is closed.
void StopSystem(Turns& turns);

inline bool Running(const Turns& turns) { return turns.system.joinable() && !turns.ended; }

}  // namespace retrohost
