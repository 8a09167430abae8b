/*
 * Runs one replay from start to end, turning the player's pauses into deadlines.
 */
#include "hosts/script/replay.h"

namespace hosts {

void StartReplay(Replay& replay, std::unique_ptr<ScriptPlayer> player, bool fast) {
  player->LayFiles();
  // Asked before the move below empties `player`.
  replay.pace = PaceOf(player->HoldsWait(), fast);
  replay.player = std::move(player);
  replay.paced = Clock::now();
}

Clock::time_point ReplayBeginTick(Replay& replay) {
  uint64_t waited = replay.player->BeginTick();
  uint64_t pause = ReplayPauseMs(replay.pace, waited, replay.player->StepStands());
  if (pause == 0) return Clock::time_point::min();
  // Added to the previous deadline, not to now, so lateness never accumulates.
  replay.paced += std::chrono::milliseconds(pause);
  return replay.paced;
}

Error EndReplay(Replay& replay) {
  // Taken before the reset destroys the player.
  Error error(replay.player ? replay.player->Failure() : "");
  replay.player.reset();
  return error;
}

}  // namespace hosts
