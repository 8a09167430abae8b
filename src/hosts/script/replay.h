// A script a host with a person at it plays before the person takes over:
// the window's --replay and the scripts dropped onto it, the page's chosen
// script. While it plays its input replaces the person's; its pauses
// (replay_pace.h: a recording's wait entries, or a step every
// kStepPauseMs for a script without any) are kept against the replay's
// start, so the time the desktop takes between them is not added to the
// pace.
#pragma once

#include <memory>
#include <string>

#include "hosts/common/input_queue.h"
#include "hosts/script/replay_pace.h"
#include "hosts/script/script_player.h"

namespace hosts {

struct Replay {
  std::unique_ptr<ScriptPlayer> player;  // set while a script plays
  ReplayPace pace = ReplayPace::Recorded;
  Clock::time_point paced;               // the replay's start plus the pauses it has kept
};

// Plays the loaded `player` from now on (after the machine's reset: its
// files are laid over the working folder); with `fast`, as fast as it goes.
void StartReplay(Replay& replay, std::unique_ptr<ScriptPlayer> player, bool fast);
inline bool Replaying(const Replay& replay) { return replay.player != nullptr; }

// The start of a replayed poll: carries out the captures that stand next
// and says until when the poll must wait to keep the pace
// (time_point::min() for no wait).
Clock::time_point ReplayBeginTick(Replay& replay);
// Hands the replayed poll's input over; false at the script's end.
inline bool ReplayFinishTick(Replay& replay) { return replay.player->FinishTick(); }

// Ends the replay; the error says why a capture failed, when one did.
Error EndReplay(Replay& replay);

}  // namespace hosts
