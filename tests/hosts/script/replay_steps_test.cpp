// What a replaying host learns from the player at each tick: the time of
// the wait entries passed, and whether the tick hands over a step of input,
// which is what a script without waits is paced by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/run_system.h"
#include "hosts/script/script_player.h"
#include "support/desktop_fixture.h"

namespace {

struct Tick {
  uint64_t waited;
  bool step;
  bool operator==(const Tick&) const = default;
};

void PrintTo(const Tick& t, std::ostream* out) { *out << "{" << t.waited << (t.step ? ", step}" : ", none}"); }

struct SteppingHost {
  hosts::ScriptPlayer player;
  std::vector<Tick> ticks;
};

void SteppingPoll(void* user) {
  SteppingHost& host = *static_cast<SteppingHost*>(user);
  uint64_t waited = host.player.BeginTick();
  host.ticks.push_back({waited, host.player.StepStands()});
  if (!host.player.FinishTick()) throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
}

class ReplayStepsTest : public testsupport::DesktopFixture {
 protected:
  std::vector<Tick> Play(const std::string& script, bool& hasWaits) {
    SteppingHost host;
    std::string error = host.player.Load(script).Message();
    EXPECT_TRUE(error.empty()) << error;
    hasWaits = host.player.HoldsWait();
    machine::ResetMachine();
    hosts::RunSystemUnderHook(&SteppingPoll, &host);
    return host.ticks;
  }
};

TEST_F(ReplayStepsTest, EachMoveKeyAndTypedCharacterIsAStepAndIdleTicksAreNone) {
  bool hasWaits = true;
  std::vector<Tick> ticks = Play("move 60 180\nidle 2\nsnap shot.png\ntype ab\nmove 5 5\n+ key Tab\n", hasWaits);
  EXPECT_FALSE(hasWaits);
  const std::vector<Tick> expected = {{0, true}, {0, false}, {0, false}, {0, true}, {0, true}, {0, true}, {0, false}};
  EXPECT_EQ(ticks, expected);
  EXPECT_TRUE(std::filesystem::exists(Dir() / "shot.png"));

  ticks = Play("move 1 1\nwait 40\nwait 60\nidle 1\nwait 5\nkey Tab\n", hasWaits);
  EXPECT_TRUE(hasWaits);
  const std::vector<Tick> recorded = {{0, true}, {100, false}, {5, true}, {0, false}};
  EXPECT_EQ(ticks, recorded);
}

}  // namespace
