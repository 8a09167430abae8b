/*
 * Drives a ScriptPlayer against a deadline that starts at the present time and, unless fast, grows
 * by each tick's waits.
 */
#include "hosts/common/replay.h"

namespace hosts {

void StartReplay(Replay& replay, std::unique_ptr<ScriptPlayer> player, bool fast) {
  replay.player = std::move(player);
  replay.fast = fast;
  replay.paced = Clock::now();
}

Clock::time_point ReplayBeginTick(Replay& replay) {
  uint64_t wait = replay.player->BeginTick();
  if (wait == 0 || replay.fast) return Clock::time_point::min();
  replay.paced += std::chrono::milliseconds(wait);
  return replay.paced;
}

std::string EndReplay(Replay& replay) {
  // Copied before the reset, since Error() refers to a string inside the player.
  std::string error = replay.player ? replay.player->Error() : "";
  replay.player.reset();
  return error;
}

}  // namespace hosts
