// The system run under a host's poll hook: each way it ends comes back, and
// the hook is gone afterwards however it ended.
#include "hosts/common/run_system.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/desktop_fixture.h"

namespace hosts {
namespace {

// Runs the system with hooks that end it from inside a poll: by ending the program, pressing
// Escape or throwing. The first two share the counter polls, which has to be zeroed before each
// run because they act only when it reaches exactly 10.
class RunSystemTest : public testsupport::DesktopFixture {};

int polls = 0;

void EndAtTheTenthPoll(void*) {
  if (++polls == 10) machine::EndProgram(machine::EndReason::HostEnd, 0);
}
void PressEscape(void*) {
  // Testing for equality pushes the key once, even if polling goes on while the system shuts down.
  if (++polls == 10) machine::HostPushKey(27, 0);
}
void Throw(void*) { throw std::runtime_error("host failure"); }

TEST_F(RunSystemTest, EachEndComesBackAndTheHookIsCleared) {
  struct Case {
    machine::PollHook hook;
    bool unplugged;
    machine::EndReason reason;
    int code;
  };
  for (const Case& c : {Case{EndAtTheTenthPoll, false, machine::EndReason::HostEnd, 0},
                        Case{PressEscape, false, machine::EndReason::Exit, 0},
                        Case{EndAtTheTenthPoll, true, machine::EndReason::Stop, 1}}) {
    SCOPED_TRACE(static_cast<int>(c.reason));
    polls = 0;
    machine::ResetMachine();
    // Without a mouse the run stops with code 1 before the tenth poll; otherwise this case would
    // come back as HostEnd with 0.
    if (c.unplugged) machine::UnplugMouse();
    const machine::ProgramEnd end = RunSystemUnderHook(c.hook);
    EXPECT_EQ(end.reason, c.reason);
    EXPECT_EQ(end.code, c.code);
    EXPECT_EQ(machine::machine.pollHook, nullptr);
  }
}

TEST_F(RunSystemTest, AnotherExceptionPassesThroughWithTheHookCleared) {
  machine::ResetMachine();
  int user = 0;
  // A non-null user pointer is passed so that finding pollUser null afterwards shows it was
  // cleared.
  EXPECT_THROW(RunSystemUnderHook(Throw, &user), std::runtime_error);
  EXPECT_EQ(machine::machine.pollHook, nullptr);
  EXPECT_EQ(machine::machine.pollUser, nullptr);
}

}  // namespace
}  // namespace hosts
