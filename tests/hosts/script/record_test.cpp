// Recording: a session played in-process, written down by the recorder as
// the window host does it, then played by the runner to the same end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/script/recorder.h"
#include "hosts/common/run_system.h"
#include "hosts/script/script_player.h"
#include "hosts/script/state_dump.h"
#include "support/desktop_fixture.h"
#include "support/full_folder.h"

namespace {

using nlohmann::json;

// A host of the test's own: each poll takes its input from a script, as a
// replaying window does, and records what reached the machine.
struct RecordingHost {
  hosts::ScriptPlayer player;
  hosts::Recorder recorder;
  uint64_t ticks = 0;
};

void RecordingPoll(void* user) {
  RecordingHost& host = *static_cast<RecordingHost*>(user);
  ++host.ticks;
  host.player.BeginTick();
  if (!host.player.FinishTick()) throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
  ASSERT_TRUE(hosts::RecordTick(host.recorder)) << host.recorder.error;
}

class RecordTest : public testsupport::DesktopFixture {
 protected:
  struct Session {
    std::string recording;
    json state;
    std::vector<uint8_t> pixels;
  };

  // Plays `script` through the recording host and returns what it wrote and
  // where the desktop ended.
  Session Record(const std::string& script) {
    RecordingHost host;
    std::string error = host.player.Load(script).Message();
    EXPECT_TRUE(error.empty()) << error;
    machine::ResetMachine();
    error = hosts::StartRecording(host.recorder, "rec.txt").Message();
    EXPECT_TRUE(error.empty()) << error;
    const machine::EndReason reason = hosts::RunSystemUnderHook(&RecordingPoll, &host).reason;
    EXPECT_TRUE(hosts::StopRecording(host.recorder)) << host.recorder.error;
    Session s;
    s.recording = ReadFile("rec.txt");
    s.state = hosts::StateJson(reason == machine::EndReason::Exit ? "shutdown" : "script", host.ticks);
    s.pixels.assign(machine::machine.pixels.begin(), machine::machine.pixels.end());
    return s;
  }
};

// Every kind of change, several in one tick among them, comes back the same:
// the screen, every table and the tick count.
TEST_F(RecordTest, TheRunnerReachesTheRecordedEnd) {
  const std::string script =
      "move 300 105\n+ press left\nidle 1\nmove 350 200\nrelease left\n"  // drag window 2
      "move 60 180\npress left\nrelease left\npress left\nrelease left\n"  // into window 4's first field
      "key Backspace\n+ key x\n+ key #\n+ key \xE9\nkey Space\nkey Home\nkey F3\nkey Enter\nidle 40\n"
      "move 0 0\n+ press right\n+ press left\nidle 3\nrelease left\n+ release right\nidle 5\n"
      "move 9999 -5\nidle 2\n";  // held to the screen's edge
  Session recorded = Record(script);

  const std::string& text = recorded.recording;
  EXPECT_EQ(text.rfind(std::string("# egadesk ") + hosts::kVersion + " recording", 0), 0u) << text;
  EXPECT_NE(text.find("move 300 105\n+ press left\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nkey Backspace\n+ key x\n+ key #\n+ key \xE9\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nmove 639 0\n"), std::string::npos) << "positions are written as the driver holds them";
  EXPECT_EQ(text.back(), '\n');

  headless::Result replay = RunDesktop(text);
  ASSERT_EQ(replay.exitCode, 0) << replay.error;
  json state = hosts::StateJson("script", replay.ticks);
  EXPECT_EQ(state, recorded.state);
  EXPECT_TRUE(std::equal(recorded.pixels.begin(), recorded.pixels.end(), machine::machine.pixels.begin()))
      << "the screens differ";
  EXPECT_EQ(recorded.state["textFields"][0]["text"], "Textfield x ");  // the field took the keys it accepts
}

// A shut-down ends the recording with the tick that caused it.
TEST_F(RecordTest, ARecordingThatShutsDownReplaysToTheShutDown) {
  Session recorded = Record("idle 10\nkey Esc\nidle 5\n");
  EXPECT_NE(recorded.recording.find("idle 10\nkey Esc\n"), std::string::npos) << recorded.recording;
  headless::Result replay = RunDesktop(recorded.recording);
  EXPECT_EQ(replay.end, "shutdown");
  EXPECT_EQ(hosts::StateJson("shutdown", replay.ticks), recorded.state);
}

TEST_F(RecordTest, AFileThatCannotBeWrittenSaysWhy) {
  struct Case {
    const char* path;
    const char* reason;
  };
  // An earlier recording is never replaced: it is refused and kept.
  WriteFile("keep.txt", "an earlier recording\n");
  std::filesystem::create_directory(Dir() / "folder");
  for (const Case& c : {Case{"/dev/full", "no space left on device"}, Case{"no/such/folder/rec.txt", "no such file or directory"},
                        Case{"keep.txt", "it exists, and a recording never replaces a file (name a new one)"},
                        Case{"folder", "is a directory"}}) {
    SCOPED_TRACE(c.path);
    hosts::Recorder recorder;
    std::string error = hosts::StartRecording(recorder, c.path).Message();
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error, std::string("cannot write ") + c.path + ": " + c.reason);
    EXPECT_FALSE(hosts::Recording(recorder));
  }
  EXPECT_EQ(ReadFile("keep.txt"), "an earlier recording\n");
}

// A named pipe is no file to keep: the recording goes into it where it is.
TEST_F(RecordTest, ANamedPipeTakesTheRecording) {
  ASSERT_EQ(::mkfifo((Dir() / "pipe").c_str(), 0600), 0);
  int reader = ::open((Dir() / "pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  hosts::Recorder recorder;
  std::string error = hosts::StartRecording(recorder, (Dir() / "pipe").string()).Message();
  ASSERT_TRUE(error.empty()) << error;
  char first[10] = {};
  EXPECT_EQ(::read(reader, first, 9), 9);
  EXPECT_STREQ(first, "# egadesk");
  EXPECT_TRUE(hosts::StopRecording(recorder));
  ::close(reader);
}

// A disk that fills during the session stops the recording with the reason,
// and what is on disk still ends in a whole entry the runner plays.
TEST_F(RecordTest, ADiskThatFillsUpStopsTheRecordingAtAWholeEntry) {
  // A file's one page is freed before the recording starts and taken again
  // by its first lines: the session fills it and then finds no room.
  testsupport::FullFolder full(Dir() / "full", {{"room.txt", "x"}});
  if (!full.Mounted()) GTEST_SKIP() << full.Why();
  std::filesystem::remove(full.Path() / "room.txt");
  std::string path = (full.Path() / "rec.txt").string();
  machine::ResetMachine();
  hosts::Recorder recorder;
  std::string error = hosts::StartRecording(recorder, path).Message();
  ASSERT_TRUE(error.empty()) << error;
  int ticks = 0;
  for (; ticks < 100000 && hosts::RecordTick(recorder); ++ticks) machine::HostMouseMove(ticks % 600 + 10, ticks % 300 + 10);
  EXPECT_LT(ticks, 100000) << "the full disk was never noticed";
  EXPECT_EQ(recorder.error, "cannot write " + path + ": no space left on device");
  EXPECT_FALSE(hosts::Recording(recorder));

  std::string text = ReadFile("full/rec.txt");
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n') << "half an entry was left behind";
  headless::Result replay = RunDesktop(text);
  EXPECT_EQ(replay.exitCode, 0) << replay.error;
}

}  // namespace

// A pause longer than a script may wait (the window left for days) is
// written as the longest wait, so the recording still plays.
TEST_F(RecordTest, APauseLongerThanADayIsWrittenAsTheLongestWait) {
  machine::ResetMachine();
  hosts::Recorder recorder;
  std::string error = hosts::StartRecording(recorder, "rec.txt").Message();
  ASSERT_EQ(error, "");
  recorder.paced -= std::chrono::hours(24 * 3);
  machine::HostMouseMove(100, 50);
  ASSERT_TRUE(hosts::RecordTick(recorder)) << recorder.error;
  ASSERT_TRUE(hosts::StopRecording(recorder)) << recorder.error;
  std::string text = ReadFile("rec.txt");
  EXPECT_NE(text.find("\nwait 86400000\nmove 100 50\n"), std::string::npos) << text;
  headless::Result replay = RunDesktop(text);
  EXPECT_EQ(replay.exitCode, 0) << replay.error;
}
