// Focus, the close box and closing, through presses fed to the main loop.
#include "desk.h"

namespace desk {
namespace {

using egadesk::g;
using egadesk::NoWindow;

// A title-bar pixel inside the coloured band and clear of the title text.
int TitleColour(int window) { return machine::PixelAt(g.windowTable[window].x1 + 3, g.windowTable[window].y1 + 3); }

struct FocusCase {
  const char* name;
  std::vector<Input> inputs;
  int active;
};

class Focus : public Desk {};

TEST_F(Focus, FollowsTheEdgeAndStrictTests) {
  // Demo windows: 1 at (50,50)-(150,130) active, 2 at (200,100)-(400,170),
  // 3 at (150,250)-(450,350), 4 at (0,150)-(300,250).
  const std::vector<FocusCase> cases = {
      {"inside the active window", Click(100, 100, 1), 1},
      {"desktop", Click(500, 30, 1), NoWindow},
      {"desktop twice", Then(Click(500, 30, 1), Click(520, 40, 1)), NoWindow},
      {"inside inactive window 2", Click(300, 120, 1), 2},
      {"border of window 2 over the desktop", Click(200, 130, 1), NoWindow},
      {"border of window 2 over window 4", Click(250, 170, 1), 4},
      {"windows 2 and 4 overlap: the higher slot", Click(250, 168, 1), 4},
      {"overlap shown by window 2 after it lost the focus", Then(Then(Click(300, 120, 1), Click(100, 100, 1)),
                                                               Click(250, 168, 1)), 4},
      {"held while moving onto the desktop", {{100, 100, kLeft}, {100, 131, kLeft}, {100, 131, kUp}}, NoWindow},
  };
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Play(c.inputs);
    EXPECT_EQ(g.activeWindow, c.active);
    if (c.active != NoWindow) {
      EXPECT_EQ(TitleColour(c.active), kActiveTitle);
    }
    if (c.active != 1) {
      EXPECT_EQ(TitleColour(1), kInactiveTitle) << "window 1 lost the focus";
    }
    for (int w = 1; w <= 4; ++w) EXPECT_EQ(g.windowTable[w].inUse, 1);
  }
}

TEST_F(Focus, TopEdgeKeepsTheFocusAndStartsNoDrag) {
  // Held on row 50, window 1's top edge, while sliding along it: every turn
  // dispatches there again and none of them takes hold of the title bar.
  Play({{100, 50, kLeft}, {120, 50, kLeft}, {140, 50, kLeft}, {140, 50, kUp}});
  EXPECT_EQ(g.activeWindow, 1);
  EXPECT_EQ(g.windowTable[1].x1, 50);
  EXPECT_EQ(g.windowTable[1].y1, 50);
}

class Closing : public Desk {};

TEST_F(Closing, InactiveWindowOverTwoTurnsClosesWhereverTheButtonComesUp) {
  // Window 2's close box: R 400, T 100; inside x 389..395, y 105..110.
  EXPECT_EQ(Pixel(392, 104), 15);  // at rest: raised, white top edge
  Play({{392, 107, kLeft}, {392, 107, kLeft}, {10, 340, kLeft, "", "pressed"}, {10, 340, kUp}});
  const Screen& pressed = Snap("pressed");
  EXPECT_EQ(pressed[104 * 640 + 392], 8);   // sunken: dark-grey top edge
  EXPECT_EQ(pressed[111 * 640 + 392], 15);  // and white bottom edge

  EXPECT_EQ(g.windowTable[2].inUse, -2);
  EXPECT_EQ(g.windowTitles[2], "");
  EXPECT_EQ(g.windowTable[2].x1, 200);  // the place is kept
  EXPECT_EQ(g.activeWindow, NoWindow);
  EXPECT_EQ(g.frameTable[2].inUse, -2);
  EXPECT_EQ(g.labelTable[1].inUse, -2);
  EXPECT_EQ(g.labelTable[3].inUse, -2);  // the demo puts its second label in slot 3
  EXPECT_EQ(g.frameTable[1].inUse, 1);  // window 1's
  EXPECT_EQ(g.buttonTable[4].inUse, 1);  // window 4's
  EXPECT_EQ(Pixel(350, 120), kDesktop);  // repainted where window 2 was
  for (int w : {1, 3, 4}) EXPECT_EQ(TitleColour(w), kInactiveTitle) << "window " << w;
}

TEST_F(Closing, APressReleasedAtOnceOnlyFocuses) {
  Play(Click(392, 107, 1));
  EXPECT_EQ(g.windowTable[2].inUse, 1);
  EXPECT_EQ(g.activeWindow, 2);
}

TEST_F(Closing, RemovesTheDialogSlotWidgetsOfItsWindow) {
  egadesk::AddButton(10, 10, 60, 25, 2, 1, 1, 11, "RUN");
  egadesk::AddTextField(10, 30, 100, 10, 2, 1, -2, 11, 8, "NAME", -2);
  Play(Click(392, 107, 2));
  EXPECT_EQ(g.buttonTable[11].inUse, -2);
  EXPECT_EQ(g.textFieldTable[11].inUse, -2);
  EXPECT_EQ(g.textFieldTable[1].inUse, 1);  // window 4's

  // A new window in the same slot shows none of them: the button's top edge
  // would be white at (233, 126), the field's face white at (250, 150).
  egadesk::CreateWindow(2, 200, 100, 200, 70, 1, "New");
  egadesk::RedrawAll();
  EXPECT_EQ(Pixel(233, 126), 7);
  EXPECT_EQ(Pixel(250, 150), 7);
}

}  // namespace
}  // namespace desk
