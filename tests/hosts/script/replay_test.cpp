// A replay's pace: its waits kept against the replay's start, a step pause
// when it has none, no pause when it plays fast, and its end with why a capture failed.
#include "hosts/script/replay.h"

#include <gtest/gtest.h>

#include <memory>

#include "machine/host.h"

namespace hosts {
namespace {

using std::chrono::milliseconds;

// Hands over a player with the script parsed. A script that does not parse fails only an
// expectation, so the test runs on and the message tells why.
std::unique_ptr<ScriptPlayer> Loaded(std::string_view script) {
  auto player = std::make_unique<ScriptPlayer>();
  std::string error = player->Load(script).Message();
  EXPECT_TRUE(error.empty()) << error;
  return player;
}

TEST(Replay, WaitsAddUpFromTheStart) {
  machine::ResetMachine();
  Replay replay;
  StartReplay(replay, Loaded("wait 100\nmove 1 1\nmove 2 2\nwait 50\nwait 30\nmove 3 3\n"), false);
  ASSERT_TRUE(Replaying(replay));
  // Copied before the first tick, because the due times below are all counted from this one value.
  const Clock::time_point start = replay.paced;
  EXPECT_EQ(ReplayBeginTick(replay), start + milliseconds(100));
  EXPECT_TRUE(ReplayFinishTick(replay));
  EXPECT_EQ(ReplayBeginTick(replay), Clock::time_point::min()) << "a tick without a wait";
  EXPECT_TRUE(ReplayFinishTick(replay));
  // Both waits fall in this one tick and add to the first one: 100 + 50 + 30 = 180.
  EXPECT_EQ(ReplayBeginTick(replay), start + milliseconds(180)) << "the time spent between is not added";
  EXPECT_TRUE(ReplayFinishTick(replay));
  EXPECT_EQ(machine::PointerAt().x, 3);
  // The script has no entry left for this tick, and that shows only when the tick is finished.
  ReplayBeginTick(replay);
  EXPECT_FALSE(ReplayFinishTick(replay)) << "the script is over";
  EXPECT_EQ(EndReplay(replay).Message(), "");
  EXPECT_FALSE(Replaying(replay));
}

TEST(Replay, AScriptWithoutWaitsKeepsAPauseBeforeEachStepAndNoneInAnIdle) {
  machine::ResetMachine();
  Replay replay;
  StartReplay(replay, Loaded("move 1 1\nidle 2\ntype ab\n"), false);
  const Clock::time_point start = replay.paced;
  const milliseconds step(kStepPauseMs);
  // One due time per tick: the move, the two idle ticks, then a and b. The idle ticks add nothing,
  // so a is due at two pauses and not at four.
  const Clock::time_point expected[] = {start + step, Clock::time_point::min(), Clock::time_point::min(),
                                        start + 2 * step, start + 3 * step};
  for (Clock::time_point due : expected) {
    EXPECT_EQ(ReplayBeginTick(replay), due);
    EXPECT_TRUE(ReplayFinishTick(replay));
  }
  EXPECT_EQ(ReplayBeginTick(replay), Clock::time_point::min()) << "the end is no step";
  EXPECT_FALSE(ReplayFinishTick(replay));
}

TEST(Replay, FastKeepsNoWaitAndAFailedCaptureIsTheEnd) {
  machine::ResetMachine();
  Replay replay;
  StartReplay(replay, Loaded("wait 1000\nsnap /dev/full\nmove 1 1\n"), true);
  EXPECT_EQ(ReplayBeginTick(replay), Clock::time_point::min());
  EXPECT_FALSE(ReplayFinishTick(replay));
  // Finding the text at position 0 makes this a test of the beginning only; the system's reason
  // may follow.
  EXPECT_EQ(EndReplay(replay).Message().rfind("script line 2: cannot write /dev/full", 0), 0u);
  EXPECT_EQ(machine::PointerAt().x, 320) << "the move after the failed capture is not played";
}

}  // namespace
}  // namespace hosts
