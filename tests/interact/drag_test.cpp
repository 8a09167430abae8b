// Dragging: where the window ends up, and the outline that follows the
// pointer and gives back exactly the screen it covered.
#include <array>
#include <random>

#include "desk.h"

namespace desk {
namespace {

using egadesk::g;

struct Rect {
  int left, top, right, bottom;
};

bool OnBorder(int x, int y, Rect r) {
  bool across = x >= r.left && x <= r.right, down = y >= r.top && y <= r.bottom;
  return ((y == r.top || y == r.bottom) && across) || ((x == r.left || x == r.right) && down);
}

// Every pixel in which `after` differs from `before` is an outline pixel:
// white and on the border of `box`. Returns how many differ.
int ExpectOnlyOutline(const Screen& before, const Screen& after, Rect box) {
  int changed = 0;
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      size_t i = static_cast<size_t>(y) * machine::kScreenWidth + x;
      if (before[i] == after[i]) continue;
      ++changed;
      EXPECT_TRUE(OnBorder(x, y, box) && after[i] == 15) << "pixel " << x << "," << y;
    }
  return changed;
}

struct DragCase {
  const char* name;
  std::vector<Input> inputs;
  int window;
  Rect place;  // x1, y1, x2, y2 after the release
};

class Drag : public Desk {};

TEST_F(Drag, WindowTakesTheClampedPlaceOnRelease) {
  // Window 1 at (50,50), 100 x 80, active; window 4 at (0,150), 300 x 100.
  const std::vector<DragCase> cases = {
      {"released without moving, window 4 at x1 0", Click(100, 155, 2), 4, {2, 150, 302, 250}},
      {"moved by the pointer's movement", {{100, 55, kLeft}, {130, 75, kLeft}, {130, 75, kUp}}, 1, {80, 70, 180, 150}},
      {"held at the left edge, the excess is lost",
       {{100, 55, kLeft}, {10, 55, kLeft}, {20, 55, kLeft}, {20, 55, kUp}}, 1, {12, 50, 112, 130}},
      {"far right: x1 635, x2 beyond the screen", {{51, 55, kLeft}, {639, 55, kLeft}, {639, 55, kUp}}, 1,
       {635, 50, 735, 130}},
      {"top edge", {{100, 51, kLeft}, {100, 0, kLeft}, {100, 0, kUp}}, 1, {50, 2, 150, 82}},
      {"bottom: y1 344", {{100, 51, kLeft}, {100, 349, kLeft}, {100, 349, kUp}}, 1, {50, 344, 150, 424}},
  };
  for (const DragCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Play(c.inputs);
    const egadesk::WindowRecord& w = g.windowTable[c.window];
    EXPECT_EQ(w.x1, c.place.left);
    EXPECT_EQ(w.y1, c.place.top);
    EXPECT_EQ(w.x2, c.place.right);
    EXPECT_EQ(w.y2, c.place.bottom);
    EXPECT_EQ(w.width, c.place.right - c.place.left);
    EXPECT_EQ(g.activeWindow, c.window);
    // Repainted once with the window on top at its new place.
    EXPECT_EQ(Pixel(c.place.left + 3, c.place.top + 3), kActiveTitle);
  }
}

TEST_F(Drag, FixedWindowDoesNotMove) {
  g.windowTable[1].movable = -2;
  Play({{100, 55, kLeft, "", "before"}, {130, 75, kLeft, "", "held"}, {130, 75, kUp}});
  EXPECT_EQ(g.windowTable[1].x1, 50);
  EXPECT_EQ(g.windowTable[1].y1, 50);
  EXPECT_EQ(Differences(Snap("before"), Snap("held")).size(), 0u);  // no outline
}

TEST_F(Drag, OutlineFollowsEveryMoveAndGivesTheScreenBack) {
  Play({{100, 55, kLeft, "", "before"},
        {100, 55, kLeft, "", "first"},
        {130, 75, kLeft},
        {130, 75, kLeft, "", "moved"},
        {131, 75, kLeft},
        {131, 75, kLeft, "", "one pixel"},
        {100, 55, kLeft},
        {100, 55, kLeft, "", "back"},
        {100, 55, kUp}});
  // The first outline lies on the window's own border; with the style mask 1
  // every sixteenth pixel is drawn, the first of them the 16th of the bottom side.
  EXPECT_GT(ExpectOnlyOutline(Snap("before"), Snap("first"), {50, 50, 150, 130}), 0);
  EXPECT_EQ(Snap("first")[130 * 640 + 65], 15);
  EXPECT_EQ(Snap("before")[130 * 640 + 65], 7);
  EXPECT_GT(ExpectOnlyOutline(Snap("before"), Snap("moved"), {80, 70, 180, 150}), 0);
  EXPECT_EQ(Snap("moved")[150 * 640 + 95], 15);
  EXPECT_GT(ExpectOnlyOutline(Snap("before"), Snap("one pixel"), {81, 70, 181, 150}), 0);
  EXPECT_EQ(Snap("one pixel")[150 * 640 + 96], 15);
  EXPECT_EQ(Differences(Snap("first"), Snap("back")), std::vector<std::string>{});
}

TEST_F(Drag, OutlineNarrowsByTheOvershootForOneStep) {
  // Window 1 (x1 50, width 100) taken at x 100 and moved to x 10: newLeft
  // would be -40 and is held at 2, but the right side comes from -40 + 100.
  Play({{100, 55, kLeft, "", "before"},
        {10, 55, kLeft},
        {10, 55, kLeft, "", "overshoot"},
        {20, 55, kLeft},
        {20, 55, kLeft, "", "next"},
        {20, 55, kUp}});
  EXPECT_GT(ExpectOnlyOutline(Snap("before"), Snap("overshoot"), {2, 50, 60, 130}), 0);
  EXPECT_GT(ExpectOnlyOutline(Snap("before"), Snap("next"), {12, 50, 112, 130}), 0);
}

TEST_F(Drag, WindowLargerThanAScreenQuarterRestoresExactly) {
  // 600 x 300: its top edge is wider and its sides taller than small strip
  // buffers would hold.
  egadesk::CreateWindow(5, 20, 20, 600, 300, 1, "Big");
  egadesk::RedrawAll();
  Play({{300, 25, kLeft},                      // focuses window 5
        {300, 25, kLeft, "", "focused"},       // takes hold of its title bar
        {300, 25, kLeft, "", "first"},
        {330, 40, kLeft},
        {330, 40, kLeft, "", "moved"},
        {300, 25, kLeft},
        {300, 25, kLeft, "", "back"},
        {0, 0, kLeft},
        {639, 349, kLeft},
        {639, 349, kLeft, "", "far"},
        {639, 349, kUp}});
  EXPECT_GT(ExpectOnlyOutline(Snap("focused"), Snap("first"), {20, 20, 620, 320}), 0);
  EXPECT_GT(ExpectOnlyOutline(Snap("focused"), Snap("moved"), {50, 35, 635, 335}), 0);
  EXPECT_EQ(Differences(Snap("first"), Snap("back")), std::vector<std::string>{});
  // From (0,0) to (639,349) the window is held at the bottom-right limits:
  // the outline shrinks to the one point (635, 344).
  ExpectOnlyOutline(Snap("focused"), Snap("far"), {635, 344, 635, 344});
  EXPECT_EQ(g.windowTable[5].x1, 635);
  EXPECT_EQ(g.windowTable[5].y1, 344);
  EXPECT_EQ(g.windowTable[5].x2, 1235);
  EXPECT_EQ(g.windowTable[5].y2, 644);
}

// A window reaching the end of the 16-bit range cannot move its far edge
// past it: the edge stays at 32767 and the width shrinks to match.
TEST_F(Drag, WindowAtTheFieldRangesEndKeepsItsCornersMatchingItsSize) {
  egadesk::CreateWindow(5, 0, 20, 32767, 100, 1, "WIDE");
  egadesk::RedrawAll();
  Play({{100, 25, kLeft}, {100, 25, kLeft}, {200, 25, kLeft}, {200, 25, kUp}});
  const egadesk::WindowRecord& w = g.windowTable[5];
  EXPECT_EQ(w.x1, 102);  // the outline's left edge held at 2 first, then moved by 100
  EXPECT_EQ(w.x2, 32767);
  EXPECT_EQ(w.width, 32665);
  EXPECT_EQ(w.y2, w.y1 + w.height);
}

// A window whose far edge a one-pixel drag puts one past 32767: the edge
// is held there and the size is the far edge less the near one, exactly,
// on either axis. (A drag cannot take a far edge to -32768: the outline
// keeps the near edge at 2 or more, and no size is below -32768.)
TEST_F(Drag, WindowDraggedOnePastTheSixteenBitEdgeTakesTheExactSize) {
  struct Case {
    const char* name;
    double x, y, width, height;
    int pressX, pressY, dx, dy;  // on its title bar, then moved by (dx, dy)
    std::array<int16_t, 6> place;  // x1, width, x2, y1, height, y2 after the release
  };
  const Case cases[] = {
      // The outline's near edge is held at 2 first, then moved by one.
      {"across", 0, 20, 32765, 100, 100, 25, 1, 0, {3, 32764, 32767, 20, 100, 120}},
      {"down", 20, 0, 100, 32765, 60, 5, 0, 1, {20, 100, 120, 3, 32764, 32767}},
      {"across, two short of the edge", 10, 20, 32756, 100, 100, 25, 1, 0, {11, 32756, 32767, 20, 100, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    egadesk::CreateWindow(5, c.x, c.y, c.width, c.height, 1, "WIDE");
    egadesk::RedrawAll();
    const int toX = c.pressX + c.dx, toY = c.pressY + c.dy;
    Play({{c.pressX, c.pressY, kLeft}, {c.pressX, c.pressY, kLeft}, {c.pressX, c.pressY, kLeft},
          {toX, toY, kLeft}, {toX, toY, kLeft}, {toX, toY, kUp}});
    const egadesk::WindowRecord& w = g.windowTable[5];
    EXPECT_EQ((std::array{w.x1, w.width, w.x2, w.y1, w.height, w.y2}), c.place);
  }
}

TEST_F(Drag, TinyWindowJumpingFromTheFarCornerRestoresExactly) {
  // A 2 x 2 window held at the right and bottom limits with the pointer
  // beyond it; the jump to (0, 0) puts the outline's right and bottom sides
  // at -2, off the screen, while its left and top are held at 2.
  egadesk::CreateWindow(5, 500, 20, 2, 2, 1, "");
  egadesk::RedrawAll();
  Play({{501, 21, kLeft},
        {501, 21, kLeft, "", "focused"},
        {639, 349, kLeft},
        {0, 0, kLeft},
        {0, 0, kLeft, "", "jumped"},
        {101, 101, kLeft},
        {101, 101, kLeft, "", "after"},
        {101, 101, kUp}});
  ExpectOnlyOutline(Snap("focused"), Snap("jumped"), {-2, -2, 2, 2});
  // From the held 2 the move by 101 gives 103.
  ExpectOnlyOutline(Snap("focused"), Snap("after"), {103, 103, 105, 105});
  EXPECT_EQ(g.windowTable[5].x1, 103);
  EXPECT_EQ(g.windowTable[5].y1, 103);
}

// DragOutline on its own, solid and over a screen of random colours, so that
// any pixel put back at the wrong place or not at all shows.
struct OutlineCase {
  const char* name;
  double x1, y1, x2, y2;  // as passed
  Rect clamped;           // as written back
};

TEST(DragOutline, ClampsInOrderAndRestoresEveryPlaceExactly) {
  const std::vector<OutlineCase> cases = {
      {"ordinary", 300, 200, 400, 260, {300, 200, 400, 260}},
      {"beyond every edge", -50, -50, 900, 700, {2, 2, 635, 344}},
      {"wider and taller than 525 x 197", 20, 20, 620, 320, {20, 20, 620, 320}},
      {"all past the bottom right: x1 follows the clamped x2", 700, 400, 800, 500, {635, 344, 635, 344}},
      {"right and bottom sides just off the screen", -4, -4, -2, -2, {2, 2, -2, -2}},
      {"right and bottom sides far off the screen", 2, 2, -300, -200, {2, 2, -300, -200}},
      {"strips longer than a screen edge unless clipped", 2, 2, -2000, -1000, {2, 2, -2000, -1000}},
      {"corners the wrong way round", 400, 300, 100, 50, {400, 300, 100, 50}},
  };
  std::mt19937 random(7);
  for (auto& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % 16);
  const Screen start = machine::machine.pixels;
  double ax1 = 100, ay1 = 100, ax2 = 200, ay2 = 150;
  egadesk::DragOutline(ax1, ay1, ax2, ay2, -1, 0, 15);
  const Screen atA = machine::machine.pixels;

  for (const OutlineCase& c : cases) {
    SCOPED_TRACE(c.name);
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    egadesk::DragOutline(x1, y1, x2, y2, -1, 1, 15);
    EXPECT_EQ(x1, c.clamped.left);
    EXPECT_EQ(y1, c.clamped.top);
    EXPECT_EQ(x2, c.clamped.right);
    EXPECT_EQ(y2, c.clamped.bottom);
    Rect drawn = {std::min(c.clamped.left, c.clamped.right), std::min(c.clamped.top, c.clamped.bottom),
                  std::max(c.clamped.left, c.clamped.right), std::max(c.clamped.top, c.clamped.bottom)};
    ExpectOnlyOutline(start, machine::machine.pixels, drawn);
    ax1 = 100, ay1 = 100, ax2 = 200, ay2 = 150;
    egadesk::DragOutline(ax1, ay1, ax2, ay2, -1, 1, 15);
    EXPECT_EQ(Differences(atA, machine::machine.pixels), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace desk
