// The context menu: what it covers and puts back, which rows choose which
// item, and what happens to the press that closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "interact/interact.h"
#include "shell/shell.h"
#include "support.h"

namespace {

using egadesk::g;
using machine::kScreenHeight;
using machine::kScreenWidth;
using programs_test::kLeft;
using programs_test::kRight;
using programs_test::MouseStep;
using programs_test::Screen;
using programs_test::ScriptedMouse;

constexpr int kMenuSize = 60;  // the menu spans menuX..menuX + 60, menuY..menuY + 30
constexpr int kMenuRows = 30;

inline uint8_t At(const Screen& s, int x, int y) { return s[static_cast<size_t>(y) * kScreenWidth + x]; }

struct MenuRun {
  std::optional<machine::EndReason> end;  // set when the program ended inside the menu
  std::vector<Screen> screens;            // the screen as each poll found it
  bool allStepsPlayed = false;
};

// One main-loop poll whose first mouse step is the press that opens the menu.
MenuRun PollWith(std::vector<MouseStep> steps) {
  ScriptedMouse mouse(std::move(steps));
  MenuRun run;
  try {
    egadesk::PollInput();
  } catch (const machine::ProgramEnd& end) {
    run.end = end.reason;
  }
  run.screens = mouse.screens;
  run.allStepsPlayed = mouse.finished();
  return run;
}

class Menu : public testing::Test {
 protected:
  void SetUp() override { programs_test::FreshDesktop(true); }
};

// The menu drawn at (x, y) and closed by a press on its own corner pixel,
// which selects nothing: while it is open only its on-screen part differs
// from the desktop, and afterwards the screen is exactly as before. Near the
// right and bottom edges the menu keeps its place and is cut off.
TEST_F(Menu, RestoresTheScreenExactly) {
  struct Origin {
    int x, y;
  } origins[] = {{100, 100}, {300, 200}, {0, 0}, {600, 60}, {40, 330}, {639, 349}, {579, 319}};
  for (Origin o : origins) {
    SCOPED_TRACE(testing::Message() << "menu at " << o.x << "," << o.y);
    SetUp();
    Screen before = machine::machine.pixels;
    MenuRun run = PollWith({{o.x, o.y, kRight}, {o.x, o.y, 0}, {o.x, o.y, kLeft}, {o.x, o.y, 0}});
    ASSERT_FALSE(run.end);
    ASSERT_TRUE(run.allStepsPlayed);
    EXPECT_TRUE(machine::machine.pixels == before) << "the covered block put back";

    const Screen& open = run.screens[1];  // waiting for the right button's release
    int right = std::min(o.x + kMenuSize, kScreenWidth - 1), bottom = std::min(o.y + kMenuRows, kScreenHeight - 1);
    int changedOutside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((x < o.x || x > right || y < o.y || y > bottom) && At(open, x, y) != At(before, x, y)) ++changedOutside;
    EXPECT_EQ(changedOutside, 0) << "nothing drawn outside the menu, nothing wrapped";
    for (int x = o.x; x <= right; ++x) EXPECT_EQ(At(open, x, o.y), 15) << "top edge at x " << x;
    for (int y = o.y; y <= bottom; ++y) EXPECT_EQ(At(open, o.x, y), 15) << "left edge at y " << y;
    if (o.y + 1 <= bottom) {
      for (int x = o.x + 1; x <= std::min(right, o.x + kMenuSize - 1); ++x)
        EXPECT_EQ(At(open, x, o.y + 1), 7) << "face at x " << x;
    }
    if (o.x + kMenuSize <= right) {
      for (int y = o.y + 1; y <= bottom; ++y) EXPECT_EQ(At(open, o.x + kMenuSize, y), 8) << "right edge at y " << y;
    }
    if (o.y + kMenuRows <= bottom) {
      for (int x = o.x + 1; x <= right; ++x) EXPECT_EQ(At(open, x, o.y + kMenuRows), 8) << "bottom edge at x " << x;
    }
  }
}

enum class Outcome { None, Refresh, Load, ShutDown };

// Pixels that the first glyph of each item always paints, relative to the
// menu origin: the item text starts at (5, 5 + 8(n - 1)) and its first cell
// one pixel further right; R and L begin with a line down from the cell
// origin, S with a line one pixel right of it.
struct Probe {
  int dx, dy;
};
constexpr Probe kItemProbes[4] = {{}, {6, 5}, {6, 13}, {7, 21}};

// With the menu at (450, 20) over the bare desktop: the pointer moves to
// (450 + dx, 20 + dy), the item under it is highlighted, and a press there
// chooses it.
TEST_F(Menu, RowsAndColumnsThatChoose) {
  constexpr int kX = 450, kY = 20;
  struct Case {
    int dx, dy, button;
    Outcome outcome;
  } cases[] = {
      {30, 2, kLeft, Outcome::None},      {30, 3, kLeft, Outcome::Refresh},  {30, 9, kLeft, Outcome::Refresh},
      {30, 10, kLeft, Outcome::None},     {30, 11, kLeft, Outcome::Load},    {30, 17, kLeft, Outcome::Load},
      {30, 18, kLeft, Outcome::None},     {30, 19, kLeft, Outcome::ShutDown}, {30, 25, kLeft, Outcome::ShutDown},
      {30, 26, kLeft, Outcome::None},     {30, 29, kLeft, Outcome::None},    {0, 13, kLeft, Outcome::None},
      {1, 13, kLeft, Outcome::Load},      {59, 13, kLeft, Outcome::Load},    {60, 13, kLeft, Outcome::None},
      {30, 5, kRight, Outcome::Refresh},  {30, 13, kRight, Outcome::Load},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer at menu + (" << c.dx << ", " << c.dy << "), button " << c.button);
    SetUp();
    machine::machine.pixels[0] = 13;  // only a repaint puts the desktop colour back here
    int x = kX + c.dx, y = kY + c.dy;
    MenuRun run = PollWith({{kX, kY, kRight}, {kX, kY, 0}, {x, y, 0}, {x, y, c.button}, {x, y, 0}});
    ASSERT_TRUE(run.allStepsPlayed);

    const Screen& tracked = run.screens[3];  // after one tracking turn at the pointer's place
    int highlighted = c.dx > 0 && c.dx < kMenuSize && c.dy > 0 && c.dy < kMenuRows ? static_cast<int>(c.outcome) : 0;
    for (int item = 1; item <= 3; ++item)
      EXPECT_EQ(At(tracked, kX + kItemProbes[item].dx, kY + kItemProbes[item].dy), item == highlighted ? 15 : 0)
          << "item " << item;

    Outcome outcome = Outcome::None;
    if (run.end) {
      EXPECT_EQ(*run.end, machine::EndReason::Exit);
      EXPECT_EQ(machine::TextLine(0).rfind("Email ", 0), 0u);
      outcome = Outcome::ShutDown;
    } else if (g.loadWindow != 0) {
      outcome = Outcome::Load;
    } else if (machine::machine.pixels[0] == programs_test::kDesktop) {
      outcome = Outcome::Refresh;
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

// An item left highlighted after the pointer moved out chooses nothing: the
// press closes the menu and is swallowed until the button comes up.
TEST_F(Menu, PressOutsideAfterHighlightDoesNothing) {
  Screen before = machine::machine.pixels;
  const int onLoad = 20 + 13, outsideX = 450 + 70;
  MenuRun run = PollWith({{450, 20, kRight},
                          {450, 20, 0},
                          {480, onLoad, 0},
                          {outsideX, onLoad, 0},
                          {outsideX, onLoad, kLeft},
                          {outsideX, onLoad, kLeft},
                          {outsideX, onLoad, kLeft},
                          {outsideX, onLoad, 0}});
  ASSERT_FALSE(run.end);
  EXPECT_TRUE(run.allStepsPlayed) << "the menu waited for the closing press to end";
  EXPECT_EQ(At(run.screens[4], 450 + kItemProbes[2].dx, 20 + kItemProbes[2].dy), 15) << "still drawn white";
  EXPECT_EQ(g.leftDown, 0);
  EXPECT_EQ(g.loadWindow, 0);
  EXPECT_TRUE(machine::machine.pixels == before);
}

// "Refresh..." acts on the press and returns without waiting for the
// release; the next poll of the main loop sees the button still down.
TEST_F(Menu, RefreshDoesNotWaitForTheRelease) {
  MenuRun run = PollWith({{450, 20, kRight}, {450, 20, 0}, {480, 25, kLeft}, {480, 25, kLeft}});
  EXPECT_FALSE(run.end);
  EXPECT_TRUE(run.allStepsPlayed);
  EXPECT_EQ(run.screens.size(), 4u) << "no poll after the one that follows the restore";
  EXPECT_EQ(g.leftDown, -1);
}

// A right press over an inactive window opens the menu over it and does not
// focus it, and the left press that closes the menu reaches no window.
TEST_F(Menu, RightPressOverAWindowDoesNotFocusIt) {
  ASSERT_EQ(g.activeWindow, 1);
  Screen before = machine::machine.pixels;
  // On window 2's title bar, past its title; the closing press lands on its body.
  MenuRun run = PollWith({{330, 108, kRight}, {330, 108, 0}, {370, 150, kLeft}, {370, 150, kLeft}, {370, 150, 0}});
  ASSERT_FALSE(run.end);
  EXPECT_TRUE(run.allStepsPlayed);
  EXPECT_EQ(g.activeWindow, 1);
  EXPECT_TRUE(machine::machine.pixels == before);
  EXPECT_EQ(At(before, 330, 108), programs_test::kInactiveTitle);
  EXPECT_EQ(At(run.screens[1], 330, 108), 15) << "the menu lay over window 2";
}

}  // namespace
