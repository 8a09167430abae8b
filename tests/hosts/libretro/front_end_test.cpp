// The core under a small front end of the tests' own, for what RetroArch's
// command line cannot drive: each input case is compared with the runner's
// screen for the same input, the pointer drawn over both.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "hosts/libretro/support.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;

// Colours no example uses, so a picture shows which folder's KAV.CFG it
// was made from.
constexpr const char* kOwnColours = "4,6,2\n";

// One Run frame of the core stands for one poll of the runner, so Run(5) is matched by "idle 5".
// The cases below keep the same count: a frame added on one side needs its poll added in the
// script.
TEST(CoreFrames, TheDemoDesktopAfterFramesIsTheRunnersAfterAsManyPolls) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  EXPECT_TRUE(front.noGame) << "the core runs without content too";
  // A state carries the recording of the session's input, so its size grows as the session goes
  // on, and a front end must not count on the size it first asked for.
  EXPECT_NE(front.quirks & RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE, 0u);
  front.Run(5);
  // The size is asserted first, since a pixel comparison means nothing between pictures of
  // different shapes.
  ASSERT_EQ(front.width, 640u);
  ASSERT_EQ(front.height, 350u);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path, "idle 5\n")));
}

TEST(CoreContent, AFolderOrAFileInItRunsInThatFolder) {
  ScratchFolder folder;
  folder.Write("KAV.CFG", kOwnColours);
  // Made once, from the folder with its own colours: a core that ran in some other folder would
  // show different ones and fail for that path.
  const Picture expected = RunnerPicture(folder.path, "idle 3\n");
  for (const fs::path& content : {folder.path, folder.path / "KAV.CFG", folder.path / "HELLO.ZEP"}) {
    SCOPED_TRACE(content);
    FrontEnd front;
    ASSERT_TRUE(front.Load(content.c_str()));
    front.Run(3);
    EXPECT_TRUE(SamePicture(front.frame, expected));
  }
}

// XDG_DATA_HOME for as long as the case runs.
struct DataHome {
  // The old value is copied before setenv runs, because the pointer from getenv may no longer be
  // good once the variable is changed.
  explicit DataHome(const fs::path& path) {
    if (const char* was = std::getenv("XDG_DATA_HOME")) before = was, had = true;
    setenv("XDG_DATA_HOME", path.c_str(), 1);
  }
  // Runs also when an ASSERT leaves the case early, so later cases in the process find the
  // environment as it was.
  ~DataHome() {
    if (had) setenv("XDG_DATA_HOME", before.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
  }
  std::string before;
  // Tells a variable that was unset from one set to an empty string; `before` is empty in both
  // cases.
  bool had = false;
};

TEST(CoreContent, WithoutContentItRunsInThePersonsOwnFolder) {
  ScratchFolder data;
  fs::create_directory(data.path / "egadesk");
  fs::copy_file(fs::path(EGADESK_SOURCE_DIR) / "examples" / "HELLO.ZEP", data.path / "egadesk" / "HELLO.ZEP");
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // core reads it.
  std::ofstream(data.path / "egadesk" / "KAV.CFG") << kOwnColours;
  // Set before Load, which gets no path here and has only the environment to find the folder by.
  // Declared before `front`, it is also destroyed after it.
  DataHome home(data.path);
  FrontEnd front;
  ASSERT_TRUE(front.Load(nullptr));
  front.Run(3);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(data.path / "egadesk", "idle 3\n")));
}

TEST(CoreContent, BadContentIsRefusedWithAMessageThatNamesIt) {
  ScratchFolder scratch;
  fs::create_directory(scratch.path / "empty");
  std::ofstream(scratch.path / "empty" / "NOTES.TXT") << "no configuration here\n";
  struct Case {
    fs::path content;
    const char* says;
  } cases[] = {
      {scratch.path / "nowhere", "cannot find"},
      {scratch.path / "empty", "holds no KAV.CFG"},
      {scratch.path / "empty" / "NOTES.TXT", "holds no KAV.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    FrontEnd front;
    EXPECT_FALSE(front.Load(c.content.c_str()));
    EXPECT_TRUE(AnyHolds(front.messages, c.says)) << "the front end's message call";
    // The parent is a string that suits all three cases: a message naming the content's full path
    // contains it, and so does one that names only the folder NOTES.TXT lies in.
    EXPECT_TRUE(AnyHolds(front.messages, c.content.parent_path().string()));
    EXPECT_TRUE(AnyHolds(front.logs, c.says)) << "the front end's log";
  }
  // No home folder and no examples beside the core to make one from.
  DataHome home(scratch.path / "data");
  FrontEnd front;
  EXPECT_FALSE(front.Load(nullptr));
  // The guard keeps the failure text from indexing an empty list when no message came at all.
  EXPECT_TRUE(AnyHolds(front.messages, "no examples")) << (front.messages.empty() ? "" : front.messages[0]);
}

TEST(CoreContent, AFolderThatCannotBeReadIsRefusedWithAMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  ScratchFolder folder;
  // With the execute bit alone the folder can be entered but not listed, so what fails is the
  // reading of it, not the finding.
  fs::permissions(folder.path, fs::perms::owner_exec, fs::perm_options::replace);
  FrontEnd front;
  EXPECT_FALSE(front.Load(folder.path.c_str()));
  EXPECT_TRUE(AnyHolds(front.messages, "cannot read the folder"));
}

// The configuration line has two numbers where the one above has three. Load still succeeds: the
// stop belongs to the running desktop, which keeps its screen up, and the content does not end.
TEST(CoreContent, AStartUpStopStaysOnTheScreenAndIsSaid) {
  ScratchFolder folder;
  folder.Write("KAV.CFG", "1,2\n");
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  front.Run(3);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path, "")));
  EXPECT_TRUE(AnyHolds(front.messages, "stopped at start-up"));
  EXPECT_TRUE(AnyHolds(front.messages, "Input past end of file"));
  EXPECT_FALSE(front.shutDown);
}

TEST(CoreInput, ADragWithThePointerMovesTheWindowAsTheRunnersDrag) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  front.PointAt(90, 57);  // the title bar of the first demo window
  front.Run(2);
  front.pointerPressed = true;
  front.Run(3);
  for (int x : {120, 200, 300}) {
    // Integer division gives the rows written in the script: x = 120, 200 and 300 give y = 54, 46
    // and 36.
    front.PointAt(x, 57 - (x - 90) / 10);
    front.Run(2);
  }
  front.pointerPressed = false;
  front.Run(5);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path,
                                       "move 90 57\nidle 2\npress left\nidle 3\n"
                                       "move 120 54\nidle 2\nmove 200 46\nidle 2\nmove 300 36\nidle 2\n"
                                       "release left\nidle 5\n")));
  // Both sides could agree with no drag at all. This runner picture has the pointer at the same
  // end point but no press, so it must differ.
  EXPECT_NE(front.frame, RunnerPicture(folder.path, "move 300 36\nidle 5\n")) << "the window did not move";
}

// The steps add up from column 320: 320 + 80 - 10 = 390, and later + 100 = 490. The row is 175 +
// 70 = 245. A step counts once although several frames run after it.
TEST(CoreInput, TheMouseMovesByItsStepsAndItsRightButtonOpensTheMenu) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  // From the middle of the 640 x 480 picture: 96 rows of it are 70 of the screen's.
  front.mouseDx = 80, front.mouseDy = 96;
  front.Run(2);
  front.mouseDx = -10;
  front.Run(2);
  front.mouseRight = true;
  front.Run(4);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path, "move 390 245\nidle 3\npress right\nidle 4\n")));
  front.mouseRight = false;
  front.Run(2);
  front.mouseLeft = true;  // outside the items: the menu closes and the press is swallowed
  front.mouseDx = 100;
  front.Run(3);
  front.mouseLeft = false;
  front.Run(3);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path,
                                       "move 390 245\nidle 3\npress right\nidle 4\nrelease right\nidle 2\n"
                                       "move 490 245\npress left\nidle 3\nrelease left\nidle 3\n")));
}

TEST(CoreInput, TheLoadRoadTypedThroughTheKeyboardCallbackLoadsTheProgram) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  DriveLoadRoad(front);
  Picture loaded = RunnerPicture(folder.path, kLoadRoadScript);
  EXPECT_TRUE(SamePicture(front.frame, loaded));
  EXPECT_NE(loaded, RunnerPicture(folder.path, "idle 5\n")) << "the road changed nothing";
}

TEST(CoreInput, KeysOutsideThePcSetAndCombinationsTypeNothing) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  // The click gives the field the keyboard, so a key wrongly let through would show up in the
  // picture.
  front.PointAt(100, 183);  // the demo's first text field
  front.pointerPressed = true;
  front.Run(4);
  front.pointerPressed = false;
  front.Run(2);
  front.TypeKey(RETROK_UNKNOWN, 0x263A);  // a smiling face: not in the PC's set
  front.TypeKey(RETROK_c, 'c', RETROKMOD_CTRL);
  front.TypeKey(RETROK_UNKNOWN, 0x00E9);  // é is
  // End carries no character, so it has to get through by its key code alone.
  front.TypeKey(RETROK_END, 0);
  front.Run(6);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path,
                                       "move 100 183\npress left\nidle 4\nrelease left\nidle 2\n"
                                       "type \xC3\xA9\nkey End\nidle 6\n")));
}

TEST(CoreInput, PolledKeysTypeWhileTheKeyboardCallbackNeverComes) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  front.PointAt(100, 183);
  front.pointerPressed = true;
  front.Run(4);
  front.pointerPressed = false;
  front.Run(2);
  // Keys are added and none let go, so Shift is still down for the other two: "a" types A and "1"
  // types !. Shift alone types nothing, and the held "a" types no second A.
  for (unsigned key : {unsigned{RETROK_LSHIFT}, unsigned{RETROK_a}, unsigned{RETROK_1}}) {
    front.keys[key] = true;  // held, as a movie holds them
    front.Run(2);
  }
  // The frame after the release lets the core see the keys up. Without it "a" would seem held all
  // along, and no new press would type the small letter.
  front.keys.assign(front.keys.size(), false);
  front.Run();
  front.keys[RETROK_a] = true;
  front.Run(6);
  EXPECT_TRUE(SamePicture(front.frame, RunnerPicture(folder.path,
                                       "move 100 183\npress left\nidle 4\nrelease left\nidle 2\n"
                                       "idle 2\ntype A\nidle 1\ntype !\nidle 2\ntype a\nidle 5\n")));
}

TEST(CoreEnd, ShuttingTheDesktopDownEndsTheContent) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  // The right click opens the menu here; the left press further on picks an item at a place that
  // depends on this one.
  front.PointAt(400, 100);
  front.mouseRight = true;
  front.Run(3);
  front.mouseRight = false;
  front.Run(2);
  front.PointAt(420, 122);  // "Shut down"
  front.mouseLeft = true;
  front.Run(3);
  EXPECT_TRUE(front.shutDown);
  EXPECT_TRUE(AnyHolds(front.logs, "shut down"));
}

TEST(CoreStates, AStateLoadedAgainBringsBackTheSessionItWasSavedIn) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  DriveLoadRoad(front);
  std::string state = front.Serialize();
  ASSERT_FALSE(state.empty());
  const Picture saved = front.frame;
  // On from there: the window the program made is dragged away.
  auto dragOn = [&] {
    front.PointAt(200, 150);
    front.pointerPressed = true;
    front.Run(3);
    front.PointAt(260, 200);
    front.Run(3);
    front.pointerPressed = false;
    front.Run(4);
  };
  dragOn();
  const Picture afterwards = front.frame;
  ASSERT_TRUE(front.Unserialize(state));
  // The pointer belongs to the front end and is not brought back by the state. Left at 260, 200 by
  // the drag, it would move the desktop's pointer in the next frame.
  front.PointAt(135, 128);  // the person's pointer where it was when the state was saved
  front.Run();
  EXPECT_TRUE(SamePicture(front.frame, saved));
  // An equal screen could hide a difference in what lies behind it; the same drag repeated must
  // also end in the same picture.
  dragOn();
  EXPECT_TRUE(SamePicture(front.frame, afterwards)) << "the same input after the loaded state gives the same desktop";
  // A state loaded into a desktop started afresh.
  FrontEnd::Reset(front);
  front.Run(4);
  ASSERT_TRUE(front.Unserialize(state));
  front.PointAt(135, 128);
  front.Run();
  EXPECT_TRUE(SamePicture(front.frame, saved));
}

TEST(CoreStates, BytesThatAreNoStateOfTheCoreAreRefusedAndTheSessionGoesOn) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  DriveLoadRoad(front);
  const std::string state = front.Serialize();
  const Picture before = front.frame;
  // The heading "recording" and its newline are 10 bytes, so this is the first byte of the
  // recorded input, and `recording - 10` is the start of the heading.
  const size_t recording = state.find("recording\n") + 10;
  std::string withCapture = state;
  // The state stays well formed but for a line that asks for a picture file, which tests that the
  // recording's lines are checked and not just its layout.
  withCapture.insert(recording, "snap " + (folder.path / "written.png").string() + "\n");
  const std::string cases[] = {
      "",
      "a state of another core",
      state.substr(0, state.size() / 2),                 // cut short
      state.substr(0, recording - 10) + "jump 3\n" + state.substr(recording - 10),  // a line it does not know
      withCapture,
  };
  for (const std::string& bad : cases) {
    // Cleared so that the message found below was given for this state, not for the one before.
    front.messages.clear();
    EXPECT_FALSE(front.Unserialize(bad));
    EXPECT_TRUE(AnyHolds(front.messages, "cannot load the state"));
    front.Run();
    EXPECT_TRUE(SamePicture(front.frame, before));
  }
  EXPECT_FALSE(fs::exists(folder.path / "written.png")) << "a state wrote a file";
}

}  // namespace
}  // namespace coretest
