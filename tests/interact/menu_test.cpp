// The context menu: what it covers and puts back, which rows choose which
// item, and what happens to the press that closes it.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "interact/interact.h"
#include "mainloop/mainloop.h"
#include "support/scripted_mouse.h"

namespace {

using egadesk::g;
using machine::kScreenHeight;
using machine::kScreenWidth;
using testsupport::kLeft;
using testsupport::kRight;
using testsupport::MouseStep;
using testsupport::Screen;
using testsupport::ScriptedMouse;

constexpr int kMenuSize = 60;  // the menu spans menuX..menuX + 60, menuY..menuY + 30
constexpr int kMenuRows = 30;
constexpr size_t kHeld = 6;  // polls a choosing press lasts

inline uint8_t At(const Screen& s, int x, int y) { return s[static_cast<size_t>(y) * kScreenWidth + x]; }

// What the state says of the menu: open (1) or not, and its corner.
struct MenuFlag {
  int open, x, y;
  bool operator==(const MenuFlag&) const = default;
};

struct MenuRun {
  std::optional<machine::EndReason> end;  // set when the program ended inside the menu
  std::vector<Screen> screens;            // the screen as each poll found it
  std::vector<MenuFlag> flags;            // the state's menu as each poll found it
  bool allStepsPlayed = false;
};

// One main-loop poll whose first mouse step is the press that opens the menu.
MenuRun PollWith(std::vector<MouseStep> steps) {
  ScriptedMouse mouse(std::move(steps));
  MenuRun run;
  // Each poll notes the state's menu, then plays the mouse's step.
  struct Noting {
    machine::PollHook mouseHook;
    void* mouse;
    MenuRun& run;
  } noting{machine::machine.pollHook, machine::machine.pollUser, run};
  machine::machine.pollUser = &noting;
  machine::machine.pollHook = [](void* user) {
    auto* n = static_cast<Noting*>(user);
    n->run.flags.push_back({g.menuOpen, g.menuX, g.menuY});
    n->mouseHook(n->mouse);
  };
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
  void SetUp() override { testsupport::StartDesktop(); }
};

// The menu opened at the pointer (x, y) lies at (menuX, menuY): where the
// pointer is, moved left and up as little as needed to lie wholly on the
// screen. It is closed by a press on its own corner pixel, which selects
// nothing: while it is open only its rectangle differs from the desktop, its
// whole frame is drawn, and afterwards the screen is exactly as before.
TEST_F(Menu, LiesWhollyOnTheScreenAndRestoresItExactly) {
  struct Origin {
    int x, y, menuX, menuY;
  } origins[] = {{100, 100, 100, 100}, {300, 200, 300, 200}, {0, 0, 0, 0},       {579, 319, 579, 319},
                 {580, 60, 579, 60},   {600, 60, 579, 60},   {40, 320, 40, 319}, {40, 330, 40, 319},
                 {600, 335, 579, 319}, {639, 349, 579, 319}, {639, 0, 579, 0},   {0, 349, 0, 319}};
  for (Origin o : origins) {
    SCOPED_TRACE(testing::Message() << "pointer at " << o.x << "," << o.y);
    SetUp();
    Screen before = machine::machine.pixels;
    MenuRun run =
        PollWith({{o.x, o.y, kRight}, {o.x, o.y, 0}, {o.menuX, o.menuY, kLeft}, {o.menuX, o.menuY, 0}});
    ASSERT_FALSE(run.end);
    ASSERT_TRUE(run.allStepsPlayed);
    EXPECT_TRUE(machine::machine.pixels == before) << "the covered block put back";
    EXPECT_EQ(g.loadWindow, 0);

    const Screen& open = run.screens[1];  // waiting for the right button's release
    const int right = o.menuX + kMenuSize, bottom = o.menuY + kMenuRows;
    int changedOutside = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if ((x < o.menuX || x > right || y < o.menuY || y > bottom) && At(open, x, y) != At(before, x, y))
          ++changedOutside;
    EXPECT_EQ(changedOutside, 0) << "nothing drawn outside the menu";
    for (int x = o.menuX; x <= right; ++x) {
      EXPECT_EQ(At(open, x, o.menuY), 15) << "top edge at x " << x;
      if (x > o.menuX) {
        EXPECT_EQ(At(open, x, bottom), 8) << "bottom edge at x " << x;
      }
    }
    for (int y = o.menuY; y <= bottom; ++y) {
      EXPECT_EQ(At(open, o.menuX, y), 15) << "left edge at y " << y;
      if (y > o.menuY) {
        EXPECT_EQ(At(open, right, y), 8) << "right edge at y " << y;
      }
    }
    for (int x = o.menuX + 1; x < right; ++x) EXPECT_EQ(At(open, x, o.menuY + 1), 7) << "face at x " << x;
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

// With the menu at (450, 20) over the bare desktop, or moved onto the screen
// from a pointer near an edge: the pointer moves to (menuX + dx, menuY + dy),
// the item under it is highlighted, and a press there chooses it.
TEST_F(Menu, RowsAndColumnsThatChoose) {
  struct Case {
    int dx, dy, button;
    Outcome outcome;
  };
  const Case middle[] = {
      {30, 2, kLeft, Outcome::None},      {30, 3, kLeft, Outcome::Refresh},  {30, 9, kLeft, Outcome::Refresh},
      {30, 10, kLeft, Outcome::None},     {30, 11, kLeft, Outcome::Load},    {30, 17, kLeft, Outcome::Load},
      {30, 18, kLeft, Outcome::None},     {30, 19, kLeft, Outcome::ShutDown}, {30, 25, kLeft, Outcome::ShutDown},
      {30, 26, kLeft, Outcome::None},     {30, 29, kLeft, Outcome::None},    {0, 13, kLeft, Outcome::None},
      {1, 13, kLeft, Outcome::Load},      {59, 13, kLeft, Outcome::Load},    {60, 13, kLeft, Outcome::None},
      {30, 5, kRight, Outcome::Refresh},  {30, 13, kRight, Outcome::Load},
  };
  // Near the edges the last rows and columns of the menu lie on the screen's.
  const Case edge[] = {
      {30, 5, kLeft, Outcome::Refresh}, {30, 13, kLeft, Outcome::Load},     {30, 21, kLeft, Outcome::ShutDown},
      {30, 25, kLeft, Outcome::ShutDown}, {30, 26, kLeft, Outcome::None},   {30, 30, kLeft, Outcome::None},
      {59, 21, kLeft, Outcome::ShutDown}, {60, 21, kLeft, Outcome::None},
  };
  struct Opening {
    int x, y, menuX, menuY;
    std::vector<Case> cases;
  };
  const std::vector<Opening> openings = {
      {450, 20, 450, 20, {std::begin(middle), std::end(middle)}},
      {600, 335, 579, 319, {std::begin(edge), std::end(edge)}},
      {639, 349, 579, 319, {std::begin(edge), std::end(edge)}},
      {10, 340, 10, 319, {std::begin(edge), std::end(edge)}},
  };
  for (const Opening& o : openings)
    for (const Case& c : o.cases) {
      SCOPED_TRACE(testing::Message() << "opened at " << o.x << "," << o.y << ", pointer at menu + (" << c.dx << ", "
                                      << c.dy << "), button " << c.button);
      SetUp();
      machine::machine.pixels[0] = 13;  // only a repaint puts the desktop colour back here
      int x = o.menuX + c.dx, y = o.menuY + c.dy;
      // The choosing press is held for kHeld polls, as a person's click is.
      std::vector<MouseStep> steps = {{o.x, o.y, kRight}, {o.x, o.y, 0}, {x, y, 0}};
      steps.insert(steps.end(), kHeld, {x, y, c.button});
      steps.push_back({x, y, 0});
      MenuRun run = PollWith(steps);
      ASSERT_GE(run.screens.size(), 4u);

      // The state says the menu is open, at its corner, at the polls while
      // it is drawn (the release, the move, the choosing press) and closed
      // from the poll after it is put back, whatever was chosen.
      const MenuFlag before{0, 0, 0}, open{1, o.menuX, o.menuY}, after{0, o.menuX, o.menuY};
      for (size_t poll = 0; poll < run.flags.size(); ++poll) {
        const MenuFlag& flag = run.flags[poll];
        const MenuFlag& expected = poll == 0 ? before : poll <= 3 ? open : after;
        EXPECT_TRUE(flag == expected) << "poll " << poll << ": open " << flag.open << " at " << flag.x << "," << flag.y;
      }
      EXPECT_EQ(g.menuOpen, 0);

      const Screen& tracked = run.screens[3];  // after one tracking turn at the pointer's place
      int highlighted =
          c.dx > 0 && c.dx < kMenuSize && c.dy > 0 && c.dy < kMenuRows ? static_cast<int>(c.outcome) : 0;
      for (int item = 1; item <= 3; ++item)
        EXPECT_EQ(At(tracked, o.menuX + kItemProbes[item].dx, o.menuY + kItemProbes[item].dy),
                  item == highlighted ? 15 : 0)
            << "item " << item;

      Outcome outcome = Outcome::None;
      if (run.end) {
        EXPECT_EQ(*run.end, machine::EndReason::Exit);
        EXPECT_EQ(machine::TextLine(0).rfind("Email ", 0), 0u);
        outcome = Outcome::ShutDown;
      } else if (g.loadWindow != 0) {
        outcome = Outcome::Load;
      } else if (machine::machine.pixels[0] == testsupport::kDesktop) {
        outcome = Outcome::Refresh;
      }
      EXPECT_EQ(outcome, c.outcome);

      // What becomes of the choosing press: "Refresh..." and "Shut down" act
      // at once, at the poll after the restore; "Load" and no choice swallow
      // it until the button is up, so it reaches nothing under the menu.
      const size_t pollsToAct = 5;  // opening press, release, move, choosing press, the poll after the restore
      if (c.outcome == Outcome::Refresh || c.outcome == Outcome::ShutDown) {
        EXPECT_EQ(run.screens.size(), pollsToAct);
        if (!run.end) {
          EXPECT_TRUE(c.button == kLeft ? g.leftDown == -1 : g.rightDown == -1) << "still held";
        }
      } else {
        EXPECT_TRUE(run.allStepsPlayed) << "the press was not waited out";
        EXPECT_EQ(g.leftDown, 0);
        EXPECT_EQ(g.rightDown, 0);
      }
      if (c.outcome == Outcome::Load) {
        // Drawn as soon as "Load" is chosen: in front, the caret in its field.
        ASSERT_GT(run.screens.size(), pollsToAct + 1);
        const Screen& held = run.screens[pollsToAct + 1];
        EXPECT_EQ(At(held, 120, 83), testsupport::kActiveTitle) << "the dialog's title bar";
        EXPECT_EQ(At(held, 97, 113), 0) << "the caret";
        EXPECT_EQ(g.activeWindow, g.loadWindow);
        EXPECT_EQ(g.fieldHasFocus, 1);
      }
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
  EXPECT_EQ(At(before, 330, 108), testsupport::kInactiveTitle);
  EXPECT_EQ(At(run.screens[1], 330, 108), 15) << "the menu lay over window 2";
}

}  // namespace
