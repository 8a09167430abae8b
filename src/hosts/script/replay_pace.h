// The pace at which a host plays a script for a person to watch (the
// window's --replay and dropped scripts, the page's replays). The runner
// never waits: this is the hosts' own.
//
// A script with `wait` entries (a recording) keeps the time they give. A
// script without any (written by hand, as the tour) would be over before
// anyone saw it, so it hands over one step of input every kStepPauseMs: a
// move, a press, a release, a key or one character of a `type`. The ticks
// of an `idle` pass at the host's own rate, as in a recording.
#pragma once

#include <cstdint>
#include <string>

namespace hosts {

// Five steps a second: a click, a drag's stages and typing at about the
// speed a person types, each long enough on screen to be seen.
constexpr uint64_t kStepPauseMs = 200;

enum class ReplayPace {
  Recorded,  // the script's wait entries are kept
  Stepped,   // no wait entries: kStepPauseMs before every step
  Fast,      // as fast as the desktop takes it (the window's --fast)
};

ReplayPace PaceOf(bool scriptHasWaits, bool fast);

// The milliseconds a replayed tick waits before its input is handed over:
// `waited` is what the wait entries passed at this tick hold, `step` is
// true when the tick hands over a step of input.
uint64_t ReplayPauseMs(ReplayPace pace, uint64_t waited, bool step);

// The pace in words for the person ("at its recorded pace").
std::string PaceWords(ReplayPace pace);

}  // namespace hosts
