// The desktop repaint: background, slot order, the active window on top,
// the demo desktop as a whole, and the pointer around every drawing.
#include <functional>

#include "model/model.h"
#include "render/render.h"
#include "render_support.h"
#include "support/startup.h"

namespace rendertest {
namespace {

using egadesk::g;
using egadesk::RedrawActive;
using egadesk::RedrawAll;

constexpr int kDesktop = 5, kActive = 1, kInactive = 4;

class RepaintTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Clear(9);
    g.activeTitleColour = kActive;
    g.inactiveTitleColour = kInactive;
    g.desktopColour = kDesktop;
  }
  // Windows in slots 2 and 5 overlapping in (150..200, 80..100).
  void TwoOverlappingWindows() {
    egadesk::CreateWindow(2, 50, 50, 150, 50, 1, "");
    egadesk::CreateWindow(5, 150, 80, 150, 50, 1, "");
  }
};

TEST_F(RepaintTest, WithoutWindowsTheScreenIsDesktopColourOnly) {
  g.activeWindow = 1;
  RedrawAll();
  for (uint8_t pixel : machine::machine.pixels) ASSERT_EQ(pixel, kDesktop);
}

// (160, 83) lies in window 5's title bar and in window 2's body.
TEST_F(RepaintTest, HigherSlotLiesAboveAndTheActiveWindowAboveAll) {
  TwoOverlappingWindows();
  g.activeWindow = egadesk::NoWindow;
  RedrawAll();
  EXPECT_EQ(machine::PixelAt(160, 83), kInactive);
  EXPECT_EQ(machine::PixelAt(53, 53), kInactive);
  EXPECT_EQ(machine::PixelAt(10, 10), kDesktop);

  g.activeWindow = 2;
  RedrawAll();
  EXPECT_EQ(machine::PixelAt(160, 83), 7);
  EXPECT_EQ(machine::PixelAt(53, 53), kActive);
  EXPECT_EQ(machine::PixelAt(250, 83), kInactive);  // window 5's title bar beyond the overlap
}

TEST_F(RepaintTest, ClosedWindowsAreNotDrawnEvenWhenActive) {
  TwoOverlappingWindows();
  g.windowTable[5].inUse = egadesk::kRemoved;
  g.activeWindow = 5;
  RedrawAll();
  EXPECT_EQ(machine::PixelAt(160, 113), kDesktop);
  EXPECT_EQ(machine::PixelAt(160, 83), 7);  // window 2's body, no longer covered
}

TEST_F(RepaintTest, RedrawActiveDrawsOnlyTheActiveWindowOnTop) {
  TwoOverlappingWindows();
  g.activeWindow = 5;
  RedrawAll();
  const auto before = machine::machine.pixels;
  g.activeWindow = 2;
  RedrawActive();
  // Window 2 now covers the overlap; window 5's title bar keeps the active
  // colour it was drawn with, since nothing redrew it.
  EXPECT_EQ(machine::PixelAt(160, 83), 7);
  EXPECT_EQ(machine::PixelAt(53, 53), kActive);
  EXPECT_EQ(machine::PixelAt(250, 83), kActive);
  for (int y = 0; y < machine::kScreenHeight; ++y) {
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      if (x >= 50 && x <= 200 && y >= 50 && y <= 100) continue;  // window 2
      ASSERT_EQ(machine::PixelAt(x, y), before[static_cast<size_t>(y) * machine::kScreenWidth + x])
          << "at " << x << ", " << y;
    }
  }
}

TEST_F(RepaintTest, RedrawAllLeavesClampedRecords) {
  egadesk::CreateWindow(3, -40, -5, 100, 60, 1, "");
  g.activeWindow = 3;
  RedrawAll();
  const egadesk::WindowRecord& w = g.windowTable[3];
  EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2}), (std::vector<int>{0, 0, 100, 60}));
}

// The demo desktop in the colours of the example configuration (active 1,
// inactive 8, desktop 3), as start-up draws it: start-up's own run.
class DemoDesktopTest : public RenderTest {
 protected:
  void SetUp() override { testsupport::StartDesktop(); }
};

TEST_F(DemoDesktopTest, ShowsFourWindowsWithWindowOneActive) {
  struct Window {
    int left, top, right, bottom;
    int title;
  };
  for (Window w : {Window{50, 50, 150, 130, 1}, Window{200, 100, 400, 170, 8}, Window{150, 250, 450, 350, 8},
                   Window{0, 150, 300, 250, 8}}) {
    EXPECT_EQ(Art(w.left, w.top, 3, 3), (Rows{"777", "7ff", "7f7"})) << w.left << ", " << w.top;
    EXPECT_EQ(machine::PixelAt(w.left + 3, w.top + 3), w.title) << w.left << ", " << w.top;
    EXPECT_EQ(machine::PixelAt(w.right - 3, w.top + 12), w.title) << w.left << ", " << w.top;
    EXPECT_EQ(machine::PixelAt(w.left + 3, w.bottom - 3), 7) << "body " << w.left << ", " << w.top;
  }
  EXPECT_EQ(Art(148, 128, 4, 4), (Rows{"7f73", "ff73", "7773", "3333"}));  // window 1's bottom-right
  EXPECT_EQ(machine::PixelAt(300, 349), 15);  // window 3's last visible row is its white outline
  EXPECT_EQ(machine::PixelAt(639, 0), 3);
}

// Where windows 2 and 4 overlap (x 200 to 300, y 150 to 170), window 4,
// drawn later, lies on top: its title bar, and its plain body where window
// 2's frame would draw its dark bottom edge (row 166).
TEST_F(DemoDesktopTest, WindowFourLiesOverWindowTwo) {
  EXPECT_EQ(machine::PixelAt(250, 155), 8);
  EXPECT_EQ(machine::PixelAt(250, 166), 7);
  EXPECT_EQ(machine::PixelAt(350, 166), 8);  // window 2's frame edge beyond the overlap
}

TEST_F(DemoDesktopTest, MatchesTheGoldenImage) { EXPECT_TRUE(MatchesGolden("demo_desktop")); }

// Every drawing operation leaves the pointer as visible or as hidden as it
// found it; the hide and show pairs nest.
TEST_F(RepaintTest, DrawingLeavesThePointerAsItWas) {
  egadesk::BuildDemoDesktop();
  g.activeWindow = 1;
  const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"DrawText", [] { egadesk::DrawText("A!/uB/u/n/c12C", 10, 10, 0, 2); }},
      {"DrawWindowBorder", [] { egadesk::DrawWindowBorder(10, 10, 50, 50); }},
      {"DrawRaisedBevel", [] { egadesk::DrawRaisedBevel(10, 10, 50, 50); }},
      {"DrawSunkenBevel", [] { egadesk::DrawSunkenBevel(10, 10, 50, 50); }},
      {"DrawWindow", [] { egadesk::DrawWindow(3); }},
      {"RedrawAll", [] { RedrawAll(); }},
      {"RedrawActive", [] { RedrawActive(); }},
  };
  for (const auto& [name, draw] : operations) {
    ASSERT_TRUE(machine::PointerVisible());
    draw();
    EXPECT_TRUE(machine::PointerVisible()) << name;
    egadesk::HideMouse();
    draw();
    EXPECT_EQ(machine::machine.mouse.counter, -1) << name << " while hidden";
    egadesk::ShowMouse();
  }
}

}  // namespace
}  // namespace rendertest
