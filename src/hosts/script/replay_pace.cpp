/*
 * Picks a replay's pace, then gives the pause it puts before each tick and its wording.
 */
#include "hosts/script/replay_pace.h"

namespace hosts {

ReplayPace PaceOf(bool scriptHasWaits, bool fast) {
  // Tested first, so `fast` overrides even a script's own waits.
  if (fast) return ReplayPace::Fast;
  return scriptHasWaits ? ReplayPace::Recorded : ReplayPace::Stepped;
}

uint64_t ReplayPauseMs(ReplayPace pace, uint64_t waited, bool step) {
  switch (pace) {
    case ReplayPace::Recorded: return waited;
    // `waited` plays no part: a step gives 200, any other tick 0.
    case ReplayPace::Stepped: return step ? kStepPauseMs : 0;
    case ReplayPace::Fast: return 0;
  }
  return 0;
}

std::string PaceWords(ReplayPace pace) {
  switch (pace) {
    case ReplayPace::Recorded: return "at its recorded pace";
    case ReplayPace::Stepped: return "a step every " + std::to_string(kStepPauseMs) + " ms (it has no wait entries)";
    case ReplayPace::Fast: return "as fast as it goes";
  }
  return "";
}

}  // namespace hosts
