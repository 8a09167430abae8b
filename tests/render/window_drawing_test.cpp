// One window: its frame and title bar, the clamping of its left and top
// edges, and each widget kind with its geometry, colours and flag tests.
//
// Sections:
//   the window         frame, title bar, close box and clamping of the edges
//   text fields        box, bevel and the text shown, not cut to the box
//   radio buttons      disc, dot and caption
//   group frames       the caption in a gap of the top edge, or none
//   push buttons       the caption centred, style two's inner bevel
//   checkboxes         square, cross and caption
//   labels             colour and scale from the label's record
//   the passes         kind painted over kind, only this window's live widgets
//   the boxes          the boxes drawing and hit-testing share
#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "glyphs.h"
#include "model/model.h"
#include "render/render.h"

namespace rendertest {
namespace {

using egadesk::DrawWindow;
using egadesk::g;

constexpr int kDesktop = 3, kActive = 1, kInactive = 4;
// The window used by most tests: slot 1 at (100, 50)-(220, 140); its client
// origin is (103, 66).
constexpr int kLeft = 100, kTop = 50, kRight = 220, kBottom = 140;
constexpr int kCx = kLeft + 3, kCy = kTop + 16;

class WindowDrawingTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Clear(kDesktop);
    g.activeTitleColour = kActive;
    g.inactiveTitleColour = kInactive;
    g.desktopColour = kDesktop;
    g.activeWindow = 1;
    egadesk::CreateWindow(1, kLeft, kTop, kRight - kLeft, kBottom - kTop, 1, "L");
  }
};

// The close box: light-grey face, raised bevel, black cross.
const Rows kCloseBox = {"fffffffff", "f77777778", "f70777078", "f77070778",
                        "f77707778", "f77070778", "f70777078", "f88888888"};

// ---- the window --------------------------------------------------------------

TEST_F(WindowDrawingTest, DrawsBodyBorderTitleBarTitleAndCloseBox) {
  DrawWindow(1);
  // Top-left corner: the three-pixel border, the title bar's own border, its
  // inside in the active colour from (L+3, T+3), and the title's first cell
  // at (L+5, T+5) in white.
  EXPECT_EQ(Art(kLeft, kTop, 8, 18), (Rows{"77777777", "7fffffff", "7f777777", "7f711111", "7f711111", "7f711f11",
                                      "7f711f11", "7f711f11", "7f711f11", "7f711fff", "7f711111", "7f711111",
                                      "7f711111", "7f777777", "7fffffff", "77777777", "7f777777", "7f777777"}));
  // Bottom-right corner, with the desktop beyond it untouched.
  EXPECT_EQ(Art(kRight - 6, kBottom - 6, 8, 8), (Rows{"77777f73", "77777f73", "77777f73", "77777f73", "77777f73",
                                             "ffffff73", "77777773", "33333333"}));
  EXPECT_EQ(Art(kRight - 12, kTop + 4, 9, 8), kCloseBox);
  EXPECT_EQ(machine::PixelAt(160, 100), 7);  // body
  EXPECT_EQ(machine::PixelAt(kRight - 13, kTop + 12), kActive);
}

// The title is not cut: it runs under the close box, which covers it, and
// on past the window's edge.
TEST_F(WindowDrawingTest, LongTitleRunsUnderTheCloseBoxAndPastTheEdge) {
  g.windowTitles[1] = std::string(30, 'L');  // cells from L+5, five apart: the last at L+150
  DrawWindow(1);
  EXPECT_EQ(Art(kRight - 12, kTop + 4, 9, 8), kCloseBox);
  EXPECT_EQ(machine::PixelAt(kLeft + 150, kTop + 5), 15);  // beyond R = L + 120, on the desktop
  EXPECT_EQ(machine::PixelAt(kLeft + 151, kTop + 5), kDesktop);
}

TEST_F(WindowDrawingTest, TitleBarColourFollowsTheActiveWindow) {
  egadesk::CreateWindow(2, 300, 50, 100, 60, 1, "L");
  struct Case {
    int active, colour1, colour2;
  };
  for (Case c : {Case{1, kActive, kInactive}, Case{2, kInactive, kActive},
                 Case{egadesk::NoWindow, kInactive, kInactive}}) {
    g.activeWindow = c.active;
    DrawWindow(1);
    DrawWindow(2);
    EXPECT_EQ(machine::PixelAt(kLeft + 3, kTop + 3), c.colour1) << "active " << c.active;
    EXPECT_EQ(machine::PixelAt(303, 53), c.colour2) << "active " << c.active;
    EXPECT_EQ(machine::PixelAt(kLeft + 5, kTop + 5), 15);  // the title is white in both
    EXPECT_EQ(machine::PixelAt(305, 55), 15);
  }
}

struct ClampCase {
  int x, y, width, height;
  int x1, y1, x2, y2;  // the record afterwards
};
void PrintTo(const ClampCase& c, std::ostream* os) { *os << "window at " << c.x << ", " << c.y; }

class ClampTest : public WindowDrawingTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(ClampTest, KeepsTheLeftAndTopEdgesOnTheScreen) {
  const ClampCase& c = GetParam();
  egadesk::CreateWindow(2, c.x, c.y, c.width, c.height, 1, "");
  g.activeWindow = 2;
  DrawWindow(2);
  const egadesk::WindowRecord& w = g.windowTable[2];
  EXPECT_EQ((std::vector<int>{w.x1, w.y1, w.x2, w.y2, w.width, w.height}),
            (std::vector<int>{c.x1, c.y1, c.x2, c.y2, c.width, c.height}));
  // The border and title bar start at the (clamped) corner; a part past the
  // right or bottom edge is simply clipped.
  EXPECT_EQ(Art(c.x1, c.y1, 4, 4), (Rows{"7777", "7fff", "7f77", "7f71"}));
  EXPECT_EQ(machine::PixelAt(std::min(c.x2 - 3, 639), c.y1 + 3), kActive);
}

INSTANTIATE_TEST_SUITE_P(Window, ClampTest,
                         ::testing::Values(ClampCase{-40, 200, 100, 60, 0, 200, 100, 260},
                                           ClampCase{300, -5, 100, 60, 300, 0, 400, 60},
                                           ClampCase{-40, -5, 100, 60, 0, 0, 100, 60},
                                           ClampCase{600, 300, 100, 100, 600, 300, 700, 400}));

// A window paints every pixel of its rectangle and of its title bar, which
// is 16 rows deep however short the window is; one wide and high enough for
// its close box and border paints nothing else (its title is one letter,
// well inside). Drawn over noise, it looks as it does over its
// own rectangle filled beforehand, and the noise around it stays.
TEST_F(WindowDrawingTest, NothingUnderTheWindowShowsThroughOrAroundIt) {
  struct Case {
    int x, y, width, height;
  } cases[] = {{100, 50, 120, 90}, {100, 50, 120, 17}, {100, 50, 120, 16}, {100, 50, 120, 15}, {100, 50, 120, 14},
               {100, 50, 120, 0}, {100, 50, 120, -5}, {100, 50, 120, -40}, {100, 50, -60, 90}, {600, 300, 100, 100},
               {-40, -5, 100, 60}, {0, 340, 50, 30}};
  std::mt19937 random(5);
  for (const Case& c : cases) {
    egadesk::CreateWindow(1, c.x, c.y, c.width, c.height, 1, "L");
    for (uint8_t& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % 16);
    const auto noise = machine::machine.pixels;
    DrawWindow(1);  // clamps the record's corner onto the screen first
    const auto over = machine::machine.pixels;
    const egadesk::WindowRecord& w = g.windowTable[1];
    machine::machine.pixels = noise;
    machine::FillBox(w.x1, w.y1, w.x2, w.y2, 7);
    DrawWindow(1);
    EXPECT_TRUE(over == machine::machine.pixels) << "window " << c.x << ", " << c.y << ", " << c.width << " x " << c.height;
    int changed = 0, outside = 0;
    for (int y = 0; y < machine::kScreenHeight; ++y)
      for (int x = 0; x < machine::kScreenWidth; ++x) {
        const bool inRows = (y >= std::min(w.y1, w.y2) && y <= std::max(w.y1, w.y2)) || (y >= w.y1 && y < w.y1 + 16);
        const bool inside = x >= std::min(w.x1, w.x2) && x <= std::max(w.x1, w.x2) && inRows;
        const size_t i = static_cast<size_t>(y) * machine::kScreenWidth + x;
        changed += over[i] != noise[i];
        outside += !inside && over[i] != noise[i];
      }
    // Narrower or shorter, the inner outlines turn inside out past the edges.
    if (w.x2 - w.x1 >= 12 && w.y2 - w.y1 >= 4) {
      EXPECT_EQ(outside, 0) << "window " << c.x << ", " << c.y << ", " << c.width << " x " << c.height;
    }
    EXPECT_GT(changed, 0);
  }
}

// ---- text fields --------------------------------------------------------

struct FieldCase {
  int16_t enabled, password;
  const char* content;
  int background;
  std::vector<Placed> shown;  // relative to the first cell, (x+3, y+3) inside the box
};
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << "enabled " << c.enabled << ", password " << c.password << ", \"" << c.content << '"';
}

class TextFieldTest : public WindowDrawingTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(TextFieldTest, DrawsBoxBevelAndShownText) {
  const FieldCase& c = GetParam();
  egadesk::AddTextField(10, 10, 60, 10, 1, c.enabled, c.password, 1, 25, c.content, -2);
  DrawWindow(1);
  // The box (113, 76)-(163, 86): white top and left, dark bottom and right,
  // the shown text in black from the cell at (116, 79).
  const int x1 = kCx + 10, y1 = kCy + 10, x2 = kCx + 60, y2 = kCy + 20;
  std::vector<Placed> shown = c.shown;
  for (Placed& p : shown) p.dx += 2, p.dy += 2;
  Rows expected = Compose(x2 - x1 - 1, y2 - y1 - 1, c.background, shown);
  for (auto& row : expected) row = "f" + row + "8";
  expected.insert(expected.begin(), std::string(static_cast<size_t>(x2 - x1 + 1), 'f'));
  expected.push_back("f" + std::string(static_cast<size_t>(x2 - x1), '8'));
  EXPECT_EQ(Art(x1, y1, x2 - x1 + 1, y2 - y1 + 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Window, TextFieldTest,
    ::testing::Values(
        FieldCase{1, 1, "LLL", 15, {{&kStar, 0, 0, 0}, {&kStar, 5, 0, 0}, {&kStar, 10, 0, 0}}},
        FieldCase{1, -2, "LLL", 15, {{&kL, 0, 0, 0}, {&kL, 5, 0, 0}, {&kL, 10, 0, 0}}},
        // Only 1 masks and only 1 enables.
        FieldCase{-2, 0, "LLL", 7, {{&kL, 0, 0, 0}, {&kL, 5, 0, 0}, {&kL, 10, 0, 0}}},
        FieldCase{0, 1, "", 7, {}}));

TEST_F(WindowDrawingTest, TextFieldContentIsNotCutToTheBox) {
  egadesk::AddTextField(10, 10, 20, 10, 1, 1, -2, 1, 25, "LLLL", -2);  // box to x 123; cells 116 .. 131
  DrawWindow(1);
  EXPECT_EQ(machine::PixelAt(131, kCy + 10 + 3), 0);
}

// ---- radio buttons ------------------------------------------------------

struct RadioCase {
  int16_t selected, enabled;
  char fill, dot;
  int caption;
};
void PrintTo(const RadioCase& c, std::ostream* os) { *os << "selected " << c.selected << ", enabled " << c.enabled; }

class RadioTest : public WindowDrawingTest, public ::testing::WithParamInterface<RadioCase> {};

TEST_P(RadioTest, DrawsDiscDotAndCaption) {
  const RadioCase& c = GetParam();
  egadesk::AddRadio(10, 10, 1, c.selected, 1, 1, "L", c.enabled);
  DrawWindow(1);
  // Centre (cx+12, cy+14) = (115, 80); the radius-4 circle is 3 rows high
  // each way, filled; the radius-1 dot a plus with its centre filled.
  Rows expected = {"777888777", "788FFF887", "88FFDFF88", "8FFDDDFF8", "88FFDFF88", "788FFF887", "777888777"};
  for (auto& row : expected)
    for (char& ch : row) ch = ch == 'F' ? c.fill : ch == 'D' ? c.dot : ch;
  EXPECT_EQ(Art(111, 77, 9, 7), expected);
  // Caption cell at (cx+x+10, cy+y+2).
  EXPECT_EQ(Art(kCx + 20, kCy + 12, 3, 5), Paint(kL, c.caption, 7));
}

INSTANTIATE_TEST_SUITE_P(Window, RadioTest,
                         ::testing::Values(RadioCase{1, 1, 'f', '0', 0}, RadioCase{-2, 1, 'f', 'f', 0},
                                           RadioCase{1, -2, '7', '0', 0}, RadioCase{-2, -2, '7', '7', 8},
                                           // Neither 1 nor -2: enabled counts as yes, selected as no.
                                           RadioCase{0, 0, 'f', 'f', 0}, RadioCase{1, 0, 'f', '0', 0}));

// ---- group frames -------------------------------------------------------

TEST_F(WindowDrawingTest, FrameCaptionSitsInAGapOfTheTopEdge) {
  egadesk::AddFrame(4, 10, 80, 40, 1, "AB", 1);
  DrawWindow(1);
  // Dark outline (107, 76)-(183, 106), white one a pixel up and left; the gap
  // (111, 75)-(122, 77) for two characters; A's cell at 113, B's at 119.
  EXPECT_EQ(Art(106, 75, 19, 2), (Rows{"fffff770770770007ff", "f888877070077077088"}));
  EXPECT_EQ(Art(106, 73, 19, 2), Compose(19, 2, 7, {{&kA, 7, 0, 0}, {&kB, 13, 0, 0}}));
  EXPECT_EQ(Art(182, 104, 3, 4), (Rows{"f87", "f87", "887", "777"}));  // bottom-right: white inside dark
}

TEST_F(WindowDrawingTest, FrameWithoutCaptionKeepsItsTopEdgeWhole) {
  egadesk::AddFrame(4, 10, 80, 40, 1, "", 1);
  DrawWindow(1);
  EXPECT_EQ(Art(106, 75, 77, 1)[0], std::string(77, 'f'));
  EXPECT_EQ(Art(107, 76, 75, 1)[0], std::string(75, '8'));
}

// ---- push buttons -------------------------------------------------------

struct ButtonCase {
  int x1, x2;
  const char* caption;
  int16_t enabled;
  int firstCell;  // relative to cx + x1: d + 1
  int colour;
};
void PrintTo(const ButtonCase& c, std::ostream* os) {
  *os << "x1 " << c.x1 << ", x2 " << c.x2 << ", \"" << c.caption << "\", enabled " << c.enabled;
}

class ButtonCaptionTest : public WindowDrawingTest, public ::testing::WithParamInterface<ButtonCase> {};

// Each "I" has its stem one pixel right of its cell origin; the second row
// of the caption shows nothing else.
TEST_P(ButtonCaptionTest, CentresTheCaptionAtFivePixelsPerCharacter) {
  const ButtonCase& c = GetParam();
  egadesk::AddButton(c.x1, 10, c.x2, 26, 1, 1, c.enabled, 1, c.caption);
  DrawWindow(1);
  std::set<int> expected, stems;
  for (size_t k = 0; k < std::string(c.caption).size(); ++k)
    expected.insert(kCx + c.x1 + c.firstCell + 1 + 5 * static_cast<int>(k));
  const int row = kCy + 10 + 5 + 1;
  for (int x = kCx + c.x1 - 20; x < kCx + c.x2; ++x)
    if (machine::PixelAt(x, row) == c.colour) stems.insert(x);
  EXPECT_EQ(stems, expected);
}

INSTANTIATE_TEST_SUITE_P(Window, ButtonCaptionTest,
                         ::testing::Values(ButtonCase{10, 30, "IIIII", 1, -4, 0},   // d = (20 - 30) / 2 = -5
                                           ButtonCase{10, 33, "IIIII", 1, -2, 0},   // d = -7 / 2 = -3
                                           ButtonCase{10, 75, "IIIIII", 1, 16, 0},  // d = (65 - 35) / 2 = 15
                                           ButtonCase{10, 46, "II", 1, 11, 0},      // d = 21 / 2 = 10
                                           ButtonCase{10, 75, "IIIIII", 0, 16, 8},
                                           ButtonCase{10, 75, "IIIIII", -2, 16, 8}));

TEST_F(WindowDrawingTest, ButtonStyleTwoAddsAnInnerBevel) {
  struct Case {
    int16_t style;
    int innerTopLeft, innerBottomRight;
  };
  for (Case c : {Case{1, 7, 7}, Case{2, 15, 8}, Case{0, 7, 7}, Case{3, 7, 7}}) {
    g.buttonTable = {};
    egadesk::AddButton(10, 10, 60, 26, 1, c.style, 1, 1, "");
    DrawWindow(1);
    EXPECT_EQ(machine::PixelAt(kCx + 10, kCy + 10), 15) << "style " << c.style;
    EXPECT_EQ(machine::PixelAt(kCx + 60, kCy + 26), 8) << "style " << c.style;
    EXPECT_EQ(machine::PixelAt(kCx + 11, kCy + 11), c.innerTopLeft) << "style " << c.style;
    EXPECT_EQ(machine::PixelAt(kCx + 59, kCy + 25), c.innerBottomRight) << "style " << c.style;
  }
}

// ---- checkboxes ---------------------------------------------------------

struct CheckboxCase {
  int16_t checked, enabled;
  char square;
  bool cross;
};
void PrintTo(const CheckboxCase& c, std::ostream* os) { *os << "checked " << c.checked << ", enabled " << c.enabled; }

class CheckboxTest : public WindowDrawingTest, public ::testing::WithParamInterface<CheckboxCase> {};

TEST_P(CheckboxTest, DrawsSquareCrossAndBlackCaption) {
  const CheckboxCase& c = GetParam();
  egadesk::AddCheckbox(1, 10, 10, c.checked, c.enabled, "L", 1);
  DrawWindow(1);
  // The square (113, 74)-(120, 81), two rows above the caption's top.
  Rows expected = {"ffffffff", "fXSSSSX8", "fSXSSXS8", "fSSXXSS8", "fSSXXSS8", "fSXSSXS8", "fXSSSSX8", "f8888888"};
  for (auto& row : expected)
    for (char& ch : row) ch = ch == 'S' || (ch == 'X' && !c.cross) ? c.square : ch == 'X' ? '0' : ch;
  EXPECT_EQ(Art(kCx + 10, kCy + 8, 8, 8), expected);
  EXPECT_EQ(Art(kCx + 20, kCy + 10, 3, 5), Paint(kL, 0, 7));
}

INSTANTIATE_TEST_SUITE_P(Window, CheckboxTest,
                         ::testing::Values(CheckboxCase{-2, 1, 'f', false}, CheckboxCase{1, 1, 'f', true},
                                           CheckboxCase{0, 1, 'f', false},  // only 1 ticks
                                           CheckboxCase{1, -2, '7', true},
                                           CheckboxCase{-2, 0, 'f', false}));  // only -2 disables

// ---- labels -------------------------------------------------------------

TEST_F(WindowDrawingTest, LabelTakesColourAndScaleFromItsRecord) {
  egadesk::AddLabel(1, "L", 10, 10, 4, 1, 2);
  egadesk::AddLabel(1, "/c12L", 40, 10, 0, 2, 1);
  DrawWindow(1);
  EXPECT_EQ(Art(kCx + 11, kCy + 10, 5, 9), Paint(kL2, 4, 7));
  EXPECT_EQ(Art(kCx + 41, kCy + 10, 3, 5), Paint(kL, 12, 7));
}

// ---- the passes ---------------------------------------------------------

// Created in the reverse of the pass order, so only the passes can put them
// in the right order: text field, radio, frame, button, checkbox, label.
TEST_F(WindowDrawingTest, PassesPaintKindOverKind) {
  egadesk::AddLabel(1, "L", 24, 30, 4, 1, 1);             // cell (cx+25, cy+30)
  egadesk::AddCheckbox(1, 20, 30, -2, 1, "", 1);           // square (cx+20, cy+28)-(cx+27, cy+35)
  egadesk::AddButton(20, 20, 60, 32, 1, 1, 1, 1, "");      // bottom edge in row cy+32
  egadesk::AddFrame(4, 4, 90, 50, 1, "", 1);               // dark left edge in column cx+4
  egadesk::AddRadio(2, 16, 1, 1, 1, 1, "", -2);            // grey disc, black dot at (cx+4, cy+20)
  egadesk::AddTextField(0, 0, 100, 60, 1, 1, -2, 1, 5, "", -2);  // white box over all of it
  DrawWindow(1);
  EXPECT_EQ(machine::PixelAt(kCx + 6, kCy + 20), 7);   // radio over text field
  EXPECT_EQ(machine::PixelAt(kCx + 4, kCy + 20), 8);   // frame over the radio's dot
  EXPECT_EQ(machine::PixelAt(kCx + 23, kCy + 32), 15); // checkbox over the button's edge
  EXPECT_EQ(machine::PixelAt(kCx + 25, kCy + 30), 4);  // label over the checkbox
}

// Which slots of which tables the passes draw. Each widget, when drawn,
// puts a pixel other than the body's grey at (cx+20, cy+20).
enum class Kind { TextField, Radio, Frame, Button, Checkbox, Label };

struct SlotCase {
  const char* name;
  Kind kind;
  int slot;
  int16_t inUse, window;
  bool drawn;
};

class SlotTest : public WindowDrawingTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotTest, DrawsOnlyLiveWidgetsOfThisWindow) {
  const SlotCase& c = GetParam();
  const int16_t s = static_cast<int16_t>(c.slot);
  switch (c.kind) {
    case Kind::TextField:
      g.textFieldTable[s] = {.x = 20, .y = 20, .x2 = 40, .password = -2, .window = c.window, .enabled = 1,
                             .maxLength = 5, .inUse = c.inUse, .multiLine = -2, .height = 10};
      break;
    case Kind::Radio:  // the circle's top row runs through (mx, my - 3)
      g.radioTable[s] = {.x = 18, .y = 19, .enabled = 1, .inUse = c.inUse, .selected = -2, .window = c.window, .group = 1};
      break;
    case Kind::Frame:
      g.frameTable[s] = {.x1 = 20, .y1 = 20, .x2 = 50, .y2 = 40, .window = c.window, .inUse = c.inUse};
      break;
    case Kind::Button:
      g.buttonTable[s] = {.x1 = 20, .y1 = 20, .x2 = 50, .y2 = 35, .style = 1, .window = c.window, .inUse = c.inUse,
                          .enabled = 1};
      break;
    case Kind::Checkbox:
      g.checkboxTable[s] = {.x = 20, .y = 22, .checked = -2, .enabled = 1, .window = c.window, .inUse = c.inUse};
      break;
    case Kind::Label:
      g.labelTable[s] = {.x = 19, .y = 20, .colour = 4, .window = c.window, .inUse = c.inUse, .scale = 1};
      g.labelTexts[s] = "L";
      break;
  }
  DrawWindow(1);
  EXPECT_EQ(machine::PixelAt(kCx + 20, kCy + 20) != 7, c.drawn);
}

INSTANTIATE_TEST_SUITE_P(
    Window, SlotTest,
    ::testing::Values(SlotCase{"field", Kind::TextField, 1, 1, 1, true},
                      SlotCase{"field removed", Kind::TextField, 1, -2, 1, false},
                      SlotCase{"field other window", Kind::TextField, 1, 1, 2, false},
                      SlotCase{"field slot 11", Kind::TextField, 11, 1, 1, true},
                      SlotCase{"radio", Kind::Radio, 10, 1, 1, true},
                      SlotCase{"radio removed", Kind::Radio, 10, -2, 1, false},
                      SlotCase{"radio never used", Kind::Radio, 10, 0, 1, false},
                      SlotCase{"frame", Kind::Frame, 10, 1, 1, true},
                      SlotCase{"frame removed", Kind::Frame, 10, -2, 1, false},
                      SlotCase{"button", Kind::Button, 1, 1, 1, true},
                      SlotCase{"button removed", Kind::Button, 1, -2, 1, false},
                      SlotCase{"button slot 11", Kind::Button, 11, 1, 1, true},
                      SlotCase{"checkbox", Kind::Checkbox, 10, 1, 1, true},
                      SlotCase{"checkbox removed", Kind::Checkbox, 10, -2, 1, false},
                      SlotCase{"checkbox other window", Kind::Checkbox, 10, 1, 3, false},
                      SlotCase{"label slot 10", Kind::Label, 10, 1, 1, true},
                      SlotCase{"label removed", Kind::Label, 10, -2, 1, false},
                      SlotCase{"label slot 11", Kind::Label, 11, 1, 1, false}),
    [](const ::testing::TestParamInfo<SlotCase>& info) {
      std::string name = info.param.name;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

// ---- the boxes drawing and hit-testing share ----------------------------

// The smallest box holding every pixel that differs between two screens and
// (ink >= 0) reads `ink` on the second; {0, 0, -1, -1} when none does.
using Screen = decltype(machine::machine.pixels);
egadesk::ScreenBox ChangedBox(const Screen& before, int ink) {
  egadesk::ScreenBox box{machine::kScreenWidth, machine::kScreenHeight, -1, -1};
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x) {
      const int now = machine::PixelAt(x, y);
      if (now == before[y * machine::kScreenWidth + x] || (ink >= 0 && now != ink)) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
    }
  return box.right < 0 ? egadesk::ScreenBox{0, 0, -1, -1} : box;
}

struct DrawnBoxCase {
  const char* kind;
  std::function<void()> before, add;  // the window is drawn after each
  std::function<egadesk::ScreenBox()> box;
  int ink = -1;  // only pixels drawn in this colour count; -1 any
};

// Each widget added to a drawn window changes the screen exactly within the
// box its function names (captions and contents empty, so that only the
// box itself is drawn). The window stands at (100, 50): L and T below.
TEST_F(WindowDrawingTest, EachWidgetIsDrawnWithinTheBoxItsFunctionNames) {
  const auto& w = g.windowTable[1];
  const std::vector<DrawnBoxCase> cases = {
      {"text field", [] {}, [] { egadesk::AddTextField(5, 31, 77, 13, 1, 1, -2, 1, 5, "", -2); },
       [&] { return egadesk::TextFieldBoxOf(g.textFieldTable[1], w.x1, w.y1); }},
      {"push button", [] {}, [] { egadesk::AddButton(20, 11, 70, 30, 1, 1, 1, 1, ""); },
       [&] { return egadesk::ButtonFrameOf(g.buttonTable[1], w.x1, w.y1); }},
      {"double button's inner frame", [] { egadesk::AddButton(20, 11, 70, 30, 1, 1, 1, 1, ""); },
       [] { g.buttonTable[1].style = 2; },
       [&] { return egadesk::InnerFrameOf(egadesk::ButtonFrameOf(g.buttonTable[1], w.x1, w.y1)); }},
      {"checkbox", [] {}, [] { egadesk::AddCheckbox(1, 13, 27, 1, 1, "", 1); },
       [&] { return egadesk::CheckboxSquareOf(g.checkboxTable[1], w.x1, w.y1); }},
      {"radio button", [] {}, [] { egadesk::AddRadio(41, 9, 1, -2, 1, 1, "", 1); },
       [&] { return egadesk::RadioDiscOf(g.radioTable[1], w.x1, w.y1); }},
      // Its white outline lies a pixel outside, to the left and above.
      {"group frame's dark outline", [] {}, [] { egadesk::AddFrame(7, 12, 90, 60, 1, "", 1); },
       [&] { return egadesk::GroupFrameOf(g.frameTable[1], w.x1, w.y1); }, 8},
  };
  for (const DrawnBoxCase& c : cases) {
    SCOPED_TRACE(c.kind);
    SetUp();
    c.before();
    DrawWindow(1);
    const Screen before = machine::machine.pixels;
    c.add();
    DrawWindow(1);
    const egadesk::ScreenBox drawn = ChangedBox(before, c.ink), named = c.box();
    EXPECT_EQ(std::vector<int>({drawn.left, drawn.top, drawn.right, drawn.bottom}),
              std::vector<int>({named.left, named.top, named.right, named.bottom}));
  }
}

}  // namespace
}  // namespace rendertest
