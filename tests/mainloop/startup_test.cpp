// Start-up: the configuration file, the mouse check, the first screen and
// the two ways the system ends by itself.
#include <gtest/gtest.h>

#include <string>

#include "support/desktop_fixture.h"

namespace {

using egadesk::g;

class StartUpTest : public testsupport::DesktopFixture {};

// Pixels that no window covers (edges included), and how many of them do
// not have the colour `colour`.
int DesktopPixelsNotOfColour(int colour) {
  int wrong = 0;
  for (int y = 0; y < machine::kScreenHeight; ++y) {
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      bool covered = false;
      for (int slot = 1; slot <= egadesk::kWindowSlots && !covered; ++slot) {
        const egadesk::WindowRecord& w = g.windowTable[slot];
        covered = w.inUse == egadesk::kLive && x >= w.x1 && x <= w.x2 && y >= w.y1 && y <= w.y2;
      }
      if (!covered && machine::PixelAt(x, y) != colour) ++wrong;
    }
  }
  return wrong;
}

TEST_F(StartUpTest, ColoursReadTheSameWhateverSeparatesThem) {
  const char* files[] = {
      "4,14,2",          "4\n14\n2\n",          "4 14 2",        "  4 ,\t14 ,2",
      "4\r\n14\r\n2\r\n", "\n\n4\n\n14\n\n2",    "4,14,2,99 junk", "4 14 2\0329",  // \032: the end-of-file byte
  };
  for (const char* file : files) {
    SCOPED_TRACE(testing::Message() << "KAV.CFG \"" << file << "\"");
    WriteFile("KAV.CFG", file);
    headless::Result r = RunDesktop("");
    ASSERT_EQ(r.end, "script") << r.output;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(g.activeTitleColour, 4);
    EXPECT_EQ(g.inactiveTitleColour, 14);
    EXPECT_EQ(g.desktopColour, 2);
    EXPECT_EQ(DesktopPixelsNotOfColour(2), 0);
  }
}

TEST_F(StartUpTest, DesktopColourZeroLeavesTheDesktopBlack) {
  WriteFile("KAV.CFG", "1,8,0");
  headless::Result r = RunDesktop("");
  ASSERT_EQ(r.end, "script") << r.output;
  EXPECT_EQ(DesktopPixelsNotOfColour(0), 0);
  // The windows are still painted over the black desktop: most of window
  // 1 (x 50..150, y 50..130) is its light-grey body.
  int grey = 0;
  for (int y = 50; y <= 130; ++y)
    for (int x = 50; x <= 150; ++x) grey += machine::PixelAt(x, y) == 7;
  EXPECT_GT(grey, 101 * 81 / 2);
}

// Colours stay as read; only their use rounds them, halves to even.
TEST_F(StartUpTest, FractionalColoursAreKeptAsReadAndRoundedWhenUsed) {
  WriteFile("KAV.CFG", "2.5,8,3.5");
  headless::Result r = RunDesktop("", testsupport::RunOptions("", "state.json"));
  ASSERT_EQ(r.end, "script") << r.output;
  EXPECT_EQ(g.activeTitleColour, 2.5);
  EXPECT_EQ(g.desktopColour, 3.5);
  EXPECT_EQ(DesktopPixelsNotOfColour(4), 0);
  nlohmann::json state = nlohmann::json::parse(ReadFile("state.json"));
  EXPECT_TRUE(state["globals"]["activeTitleColour"].is_number_float());
  EXPECT_EQ(state["globals"]["activeTitleColour"], 2.5);
  EXPECT_TRUE(state["globals"]["inactiveTitleColour"].is_number_integer());
}

// Far beyond the coordinate limit a colour still takes the low 8 bits of its
// rounded number; past 2^53, where the digits are no longer held, it is 15.
TEST_F(StartUpTest, ColoursFarOutOfRangeTakeTheLowEightBitsOfTheRoundedNumber) {
  struct Case {
    const char* config;
    int active, inactive, desktop;
  };
  const Case cases[] = {
      {"1,8,1000000001", 1, 8, 1},
      {"999999999999,8,3", 15, 8, 3},
      {"1,8,-1000000001", 1, 8, 15},
      {"-4294967294.5,4294967298,&H7FFFFF02", 2, 2, 2},
      {"1e16,-1e300,1e400", 15, 15, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "KAV.CFG \"" << c.config << "\"");
    WriteFile("KAV.CFG", c.config);
    headless::Result r = RunDesktop("");
    ASSERT_EQ(r.end, "script") << r.output;
    EXPECT_EQ(DesktopPixelsNotOfColour(c.desktop), 0);
    // A point of each title bar between the title and the close box.
    auto bar = [](int slot) {
      const egadesk::WindowRecord& w = g.windowTable[slot];
      return machine::PixelAt(w.x2 - 16, w.y1 + 6);
    };
    const int inactive = g.activeWindow == 1 ? 2 : 1;
    EXPECT_EQ(bar(g.activeWindow), c.active);
    EXPECT_EQ(bar(inactive), c.inactive);
  }
}

struct StopCase {
  const char* name;
  const char* config;  // nullptr: no KAV.CFG at all
  bool noMouse;
  const char* message;
};

class StartUpStopTest : public StartUpTest, public testing::WithParamInterface<StopCase> {};

// Every stop ends at once, before the first poll, with its message at the
// text cursor's home on the graphics screen and exit code 1.
TEST_P(StartUpStopTest, StopsWithItsMessage) {
  const StopCase& c = GetParam();
  if (c.config) {
    WriteFile("KAV.CFG", c.config);
  } else {
    std::filesystem::remove(Dir() / "KAV.CFG");
  }
  headless::Result r = RunDesktop("move 10 10\n", testsupport::RunOptions("", "", c.noMouse));
  EXPECT_EQ(r.end, "stop");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.ticks, 0u);
  EXPECT_EQ(r.output, std::string(c.message) + "\n");
  EXPECT_EQ(machine::TextLine(0), c.message);
  EXPECT_EQ(machine::machine.mode, machine::ScreenMode::Graphics);
  // The message is drawn: the first cell holds lit pixels, the desktop was never painted.
  int lit = 0;
  for (int y = 0; y < machine::kGlyphHeight; ++y)
    for (int x = 0; x < machine::kGlyphWidth; ++x) lit += machine::PixelAt(x, y) != 0;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(machine::PixelAt(639, 349), 0);
  EXPECT_EQ(g.windowTable[1].inUse, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, StartUpStopTest,
    testing::Values(StopCase{"Missing", nullptr, false, "File not found"},
                    // The file is read before the mouse is looked for.
                    StopCase{"MissingWithoutMouse", nullptr, true, "File not found"},
                    StopCase{"Empty", "", false, "Input past end of file"},
                    StopCase{"TwoValues", "1,8", false, "Input past end of file"},
                    StopCase{"TwoLinesThenBlanks", "1\n8\n\n  \n", false, "Input past end of file"},
                    StopCase{"EndOfFileMark", "1,8\x1a" "3", false, "Input past end of file"},
                    StopCase{"NotANumber", "1,blue,3", false, "KAV.CFG: \"blue\" is not a number"},
                    StopCase{"TrailingLetters", "1,8,3x", false, "KAV.CFG: \"3x\" is not a number"},
                    StopCase{"NoMouse", "1,8,3", true, "Mouse not found"}),
    [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

TEST_F(StartUpTest, NoMouseStopHappensAfterTheColoursAreRead) {
  WriteFile("KAV.CFG", "5 6 7");
  headless::Result r = RunDesktop("", testsupport::RunOptions("", "", true));
  EXPECT_EQ(r.output, "Mouse not found\n");
  EXPECT_EQ(g.activeTitleColour, 5);
  EXPECT_EQ(g.desktopColour, 7);
  EXPECT_EQ(g.activeWindow, 0);  // start-up stopped before making window 1 active
}

TEST_F(StartUpTest, StartLeavesWindowOneActiveAndThePointerShownInRange) {
  headless::Result r = RunDesktop("move 9999 -50\n");
  ASSERT_EQ(r.end, "script");
  EXPECT_EQ(g.activeWindow, 1);
  EXPECT_EQ(g.lastCreatedWindow, 4);
  EXPECT_TRUE(machine::PointerVisible());
  EXPECT_EQ(g.mouseX, 639);
  EXPECT_EQ(g.mouseY, 0);
}

TEST_F(StartUpTest, EscWithoutAFocusedFieldShutsDownToTheTextScreen) {
  headless::Result r = RunDesktop("move 600 20\nkey Esc\nmove 10 10\n");
  EXPECT_EQ(r.end, "shutdown");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.ticks, 2u);  // the move after Esc is never reached
  EXPECT_EQ(machine::machine.mode, machine::ScreenMode::Text);
  std::string first = std::string("Email ") + egadesk::kContactEmail +
                      " for suggestions and comments. Or visit our web page!";
  EXPECT_EQ(r.output, first + "\n" + egadesk::kWebAddress + "\n");
  EXPECT_EQ(machine::TextLine(0), first);
  EXPECT_EQ(machine::TextLine(1), egadesk::kWebAddress);
  EXPECT_EQ(machine::TextLine(2), "");
}

}  // namespace
