// The interaction through the whole system: start-up from KAV.CFG ("1 8 3")
// and input scripts played by the headless runner, checked on the final
// tables and screen. Each input entry is one poll.
#include <functional>

#include "render/render.h"
#include "support/desktop_fixture.h"

namespace {

using egadesk::g;

struct ScriptCase {
  const char* name;
  const char* script;
  std::function<void()> check;
};

class Desktop : public testsupport::DesktopFixture {
 protected:
  void RunCases(const std::vector<ScriptCase>& cases) {
    for (const ScriptCase& c : cases) {
      SCOPED_TRACE(c.name);
      headless::Result r = RunDesktop(c.script);
      ASSERT_EQ(r.exitCode, 0) << r.error;
      EXPECT_EQ(r.end, "script");
      c.check();
    }
  }
};

TEST_F(Desktop, PressesOverSeveralTurns) {
  RunCases({
      {"close box of inactive window 2: focus, pressed look, release far away closes",
       "move 392 107\npress left\nidle 1\nmove 10 340\nidle 3\nrelease left\nidle 1\n",
       [] {
         EXPECT_EQ(g.windowTable[2].inUse, -2);
         EXPECT_EQ(g.activeWindow, egadesk::NoWindow);
         EXPECT_EQ(machine::PixelAt(350, 120), 3);
       }},
      {"title bar of inactive window 4 held: focused, then dragged", "move 100 155\npress left\nidle 1\nmove 140 175\nrelease left\n",
       [] {
         EXPECT_EQ(g.activeWindow, 4);
         EXPECT_EQ(g.windowTable[4].x1, 42);  // the first outline holds x1 0 at 2; then + 40
         EXPECT_EQ(g.windowTable[4].y1, 170);
         EXPECT_EQ(g.windowTable[4].x2, 342);
         EXPECT_EQ(machine::PixelAt(45, 173), 1);  // on top, in the active colour
       }},
      {"window 4 clicked on its title without moving ends at x1 2", "move 100 155\npress left\nidle 1\nrelease left\n",
       [] {
         EXPECT_EQ(g.windowTable[4].x1, 2);
         EXPECT_EQ(g.windowTable[4].x2, 302);
       }},
      {"dragged against the left edge, then back by 10", "move 100 55\npress left\nmove 10 55\nmove 20 55\nrelease left\n",
       [] {
         EXPECT_EQ(g.windowTable[1].x1, 12);
         EXPECT_EQ(g.windowTable[1].x2, 112);
       }},
      {"push button slid off onto a radio button", "move 395 283\npress left\nidle 1\nmove 234 299\nidle 1\nrelease left\n",
       [] {
         EXPECT_EQ(g.clickedButton, 0);
         EXPECT_EQ(g.radioTable[7].selected, 1);
         EXPECT_EQ(g.radioTable[5].selected, -2);
         EXPECT_EQ(g.radioTable[1].selected, 1);
       }},
  });
}

TEST_F(Desktop, TypingIntoTheDemoFields) {
  // Window 4 at (0,150): field 1 pressed at (50,180), field 2 (the password) at (50,196).
  RunCases({
      {"password field takes two more characters", "move 50 196\npress left\nidle 1\nrelease left\ntype abcd\n",
       [] {
         EXPECT_EQ(g.textFieldTexts[2], "Quillmarab");
         EXPECT_EQ(g.fieldHasFocus, 1);
         EXPECT_EQ(g.focusField, 2);
       }},
      {"focus dropped after another window is activated",
       "move 50 180\npress left\nidle 1\nrelease left\nmove 100 100\npress left\nrelease left\ntype x\n",
       [] {
         EXPECT_EQ(g.textFieldTexts[1], "Textfield 1");
         EXPECT_EQ(g.fieldHasFocus, 0);
       }},
      {"Esc ends editing; the system goes on",
       "move 50 180\npress left\nidle 1\nrelease left\ntype ab\nkey esc\ntype cd\n",
       [] {
         EXPECT_EQ(g.textFieldTexts[1], "Textfield 1ab");
         EXPECT_EQ(g.fieldHasFocus, 0);
       }},
  });
}

TEST_F(Desktop, EscAfterEditingEndedShutsDown) {
  headless::Result r = RunDesktop("move 50 180\npress left\nidle 1\nrelease left\nkey esc\nkey esc\n");
  EXPECT_EQ(r.end, "shutdown");
  EXPECT_EQ(r.output.rfind("Email ", 0), 0u);
}

// "Show password" (hit (163,175)-(263,192)) writes "Password is " and field
// 2 on the strip (163,206)-(293,214); compared with that line drawn afresh.
class ShowPasswordDesktop : public testsupport::DesktopFixture {
 protected:
  static std::vector<uint8_t> Strip() {
    std::vector<uint8_t> out;
    for (int y = 200; y <= 230; ++y)
      for (int x = 150; x <= 299; ++x) out.push_back(machine::PixelAt(x, y));
    return out;
  }
  static void ExpectStrip(const std::string& line) {
    std::vector<uint8_t> shown = Strip();
    egadesk::FillBox(163, 206, 293, 214, 7);
    egadesk::DrawText(line, 163, 206, 0, 1);
    EXPECT_EQ(shown, Strip()) << line;
  }
};

TEST_F(ShowPasswordDesktop, TwiceWithTheFieldEditedBetween) {
  headless::Result r = RunDesktop(
      "move 200 183\npress left\nidle 1\nrelease left\n"     // focus window 4, then the click
      "move 50 196\npress left\nrelease left\n"              // field 2
      "key backspace\nkey backspace\nkey backspace\ntype AB\n"
      "move 200 183\npress left\nrelease left\nidle 1\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(g.textFieldTexts[2], "QuillAB");
  EXPECT_EQ(g.clickedButton, 0);
  ExpectStrip("Password is QuillAB");
}

TEST_F(ShowPasswordDesktop, EmptyFieldShowsTheWordsAlone) {
  headless::Result r = RunDesktop(
      "move 50 196\npress left\nidle 1\nrelease left\n"
      "key backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\nkey backspace\n"
      "key backspace\nkey backspace\n"  // one more than the eight characters
      "move 200 183\npress left\nrelease left\nidle 1\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(g.textFieldTexts[2], "");
  ExpectStrip("Password is ");
}

// Screens captured during a drag: the outline moved away and back leaves the
// screen as the first outline left it, byte for byte in the PNG files.
TEST_F(Desktop, OutlineMovedAwayAndBackGivesTheSameScreen) {
  headless::Result r = RunDesktop(
      "move 100 55\npress left\nsnap first.png\n"
      "move 130 75\nmove 131 76\nidle 1\nsnap moved.png\n"
      "move 100 55\nidle 1\nsnap back.png\nrelease left\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(ReadFile("first.png"), ReadFile("back.png"));
  EXPECT_NE(ReadFile("first.png"), ReadFile("moved.png"));
  EXPECT_EQ(g.windowTable[1].x1, 50);
}

}  // namespace
