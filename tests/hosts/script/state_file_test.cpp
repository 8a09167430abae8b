// State files: the version line every host reads first, a trial play that
// says whether a kept session still plays, and a session kept as it stood
// before the input that shut the desktop down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/run_system.h"
#include "hosts/script/recorder.h"
#include "hosts/script/script.h"
#include "hosts/script/script_player.h"
#include "hosts/script/state_file.h"
#include "support/desktop_fixture.h"

namespace {

using nlohmann::json;

TEST(StateFile, TheFirstLineNamesTheVersionAndALaterOneIsRefused) {
  struct Case {
    std::string script;
    const char* error;  // "" when it parses
  };
  const Case cases[] = {
      {hosts::StateHeader() + "move 1 1\n", ""},
      {"# egadesk state 1\r\nmove 1 1\n", ""},
      {"\xEF\xBB\xBF# egadesk state 1 kept\n", ""},
      {"# egadesk stated as a plain comment\nidle 1\n", ""},
      {"move 1 1\n# egadesk state 99\n", ""},  // only the first line names a state
      {"# egadesk state 2 (egadesk 9.0)\nmove 1 1\n",
       "script line 1: a state of version 2, written by a later egadesk; this one reads states up to version 1"},
      {"\xEF\xBB\xBF# egadesk state 10\n", "script line 1: a state of version 10, written by a later egadesk"},
      {"# egadesk state x\n", "script line 1: a state file whose first line gives no version number"},
      {"# egadesk state 0\n", "script line 1: a state file whose first line gives no version number"},
      {"# egadesk state 99999999999999999999\n", "script line 1: a state file whose first line gives no version"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    std::vector<hosts::ScriptEntry> entries;
    hosts::Error error = hosts::ParseScript(c.script, entries);
    EXPECT_EQ(!error, std::string(c.error).empty()) << error.Message();
    EXPECT_EQ(error.Message().rfind(c.error, 0), 0u) << error.Message();
  }
  EXPECT_EQ(hosts::StateHeader().rfind("# egadesk state " + std::to_string(hosts::kStateVersion) + " ", 0), 0u);
}

class KeptSessionTest : public testsupport::DesktopFixture {
 protected:
  // What the runner gives for `script`: the state and the screen.
  struct Outcome {
    json state;
    std::vector<uint8_t> pixels;
  };
  Outcome Played(const std::string& script) {
    headless::Result r = RunDesktop(script);
    EXPECT_EQ(r.end, "script") << r.error;
    return {hosts::StateJson("script", r.ticks), {machine::machine.pixels.begin(), machine::machine.pixels.end()}};
  }
};

TEST_F(KeptSessionTest, ATrialSaysWhetherASessionPlaysToItsEnd) {
  struct Case {
    const char* name;
    std::string script;
    const char* why;  // "" when it plays to its end
  };
  const Case cases[] = {
      {"a drag", hosts::StateHeader() + "move 300 105\npress left\nidle 1\nmove 350 200\nrelease left\n", ""},
      {"a shut-down", "idle 3\nkey Esc\nidle 3\n", "the desktop shuts down before its end"},
      {"a capture", "idle 3\nsnap a.png\n", "it holds snap or state entries"},
      {"a bad line", "idle 3\njump\n", "script line 2: unknown entry 'jump'"},
      {"a later version", "# egadesk state 2\n", "script line 1: a state of version 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hosts::Error why = hosts::TryPlaying(c.script);
    EXPECT_EQ(!why, std::string(c.why).empty());
    EXPECT_EQ(why.Message().rfind(c.why, 0), 0u) << why.Message();
  }
  EXPECT_FALSE(std::filesystem::exists(Dir() / "a.png"));

  std::filesystem::remove(Dir() / "KAV.CFG");
  EXPECT_EQ(hosts::TryPlaying("idle 1\n").Message(), "the desktop stops at start-up");
}

// A host of the test's own, as the window keeps its session: each poll
// takes its input from a script and the recorder writes what reached the
// machine into a file of no name.
struct KeepingHost {
  hosts::ScriptPlayer player;
  hosts::Recorder recorder;
};

void KeepingPoll(void* user) {
  KeepingHost& host = *static_cast<KeepingHost*>(user);
  if (!host.player.Tick()) throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
  ASSERT_TRUE(hosts::RecordTick(host.recorder)) << host.recorder.error;
}

// A session the desktop shut down is kept as it stood before the input that
// shut it down, and a session kept so far plays to the screen it was at.
TEST_F(KeptSessionTest, ASessionThatShutsDownIsKeptAsItWasJustBefore) {
  struct Case {
    const char* name;
    std::string before, shutDown;
  };
  const Case cases[] = {
      {"by Esc", "move 300 105\npress left\nidle 1\nmove 350 200\nrelease left\nidle 4\ntype ab\n", "key Esc\n"},
      {"by the menu", "move 60 180\npress left\nrelease left\nmove 200 150\npress right\nidle 1\nrelease right\n"
                      "idle 2\nmove 205 172\n",
       "press left\nidle 1\nrelease left\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KeepingHost host;
    ASSERT_FALSE(host.player.Load(c.before + c.shutDown + "idle 5\n"));
    machine::ResetMachine();
    hosts::Error error = hosts::StartUnnamedRecording(host.recorder, "the session", hosts::StateHeader());
    ASSERT_FALSE(error) << error.Message();
    ASSERT_EQ(hosts::RunSystemUnderHook(&KeepingPoll, &host).reason, machine::EndReason::Exit);

    std::string whole;
    error = hosts::RecordedSoFar(host.recorder, whole);
    ASSERT_FALSE(error) << error.Message();
    EXPECT_EQ(whole.rfind(hosts::StateHeader(), 0), 0u) << whole;
    EXPECT_EQ(RunDesktop(whole).end, "shutdown");

    // The kept part, read back from the file after the cut.
    int fd = dup(host.recorder.fd);
    ASSERT_TRUE(hosts::StopRecordingAtRest(host.recorder)) << host.recorder.error;
    std::string kept(static_cast<size_t>(lseek(fd, 0, SEEK_END)), '\0');
    ASSERT_EQ(pread(fd, kept.data(), kept.size(), 0), static_cast<ssize_t>(kept.size()));
    close(fd);
    EXPECT_LT(kept.size(), whole.size());
    EXPECT_EQ(whole.rfind(kept, 0), 0u) << "the kept session is the start of the whole one";

    Outcome resumed = Played(kept), expected = Played(c.before);
    EXPECT_EQ(resumed.state, expected.state);
    EXPECT_EQ(resumed.pixels, expected.pixels) << "the screens differ";
  }
}

}  // namespace
