// Widgets under the mouse: checkboxes, radio groups, push buttons with the
// demo's "Show password", and text-field focus.
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "desk.h"
#include "render/render.h"

namespace desk {
namespace {

using egadesk::g;

class Widgets : public Desk {};

TEST_F(Widgets, CheckboxToggleAreaLiesLeftOfItsSquare) {
  // "Checkbox 1" of window 1 (at 50,50) at x 10, y 10: hit for x 61..67,
  // y 74..80; its square is drawn at (63,74)-(70,81), the cross from (64,75).
  struct Case {
    int x, y;
    bool toggles;
  };
  const std::vector<Case> cases = {{61, 74, true},  {67, 80, true},  {64, 77, true},  {60, 77, false},
                                   {68, 77, false}, {64, 73, false}, {64, 81, false}, {70, 77, false},
                                   {85, 77, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    SetUp();
    Play(Click(c.x, c.y));
    EXPECT_EQ(g.checkboxTable[1].checked, c.toggles ? 1 : -2);
    EXPECT_EQ(Pixel(64, 75), c.toggles ? 0 : 15);
  }
}

TEST_F(Widgets, CheckboxAlternatesAndAnyOtherValueBecomesTicked) {
  Play(Then(Click(64, 77), Click(64, 77)));
  EXPECT_EQ(g.checkboxTable[1].checked, -2);
  g.checkboxTable[1].checked = 0;
  Play(Click(64, 77));
  EXPECT_EQ(g.checkboxTable[1].checked, 1);
}

TEST_F(Widgets, DisabledWidgetsDoNotReact) {
  // Window 3 at (150,250) is focused by the first turn of each press.
  // Disabled checkbox 3 of window 1: hit area x 61..67, y 94..100.
  Play({{64, 97, kLeft, "", "before"}, {64, 97, kLeft, "", "held"}, {64, 97, kUp}});
  EXPECT_EQ(g.checkboxTable[3].checked, -2);
  EXPECT_EQ(Differences(Snap("before"), Snap("held")), std::vector<std::string>{});

  // Disabled radio 4 (x 10, y 40): hit x 161..167, y 306..312.
  Play(Click(164, 309));
  EXPECT_EQ(g.activeWindow, 3);
  EXPECT_EQ(g.radioTable[4].selected, -2);
  EXPECT_EQ(g.radioTable[1].selected, 1);

  // Disabled push button 3 (210,55)-(275,70): hit x 364..427, y 321..336.
  Play({{395, 328, kLeft, "", "before"}, {395, 328, kLeft, "", "held"}, {395, 328, kUp}});
  EXPECT_EQ(g.clickedButton, 0);
  EXPECT_EQ(Differences(Snap("before"), Snap("held")), std::vector<std::string>{});
}

TEST_F(Widgets, RadioSelectsWithinItsGroupNumberAcrossWindows) {
  // A radio button in window 1 that shares group 2 with "Yes", "No", "Perhaps".
  egadesk::AddRadio(10, 40, 1, 1, 2, 8, "Elsewhere", 1);
  // "No" (x 80, y 20) of window 3: hit x 231..237, y 286..292; dot centre (235, 290).
  Play(Click(234, 289));
  EXPECT_EQ(g.activeWindow, 3);
  EXPECT_EQ(g.radioTable[6].selected, 1);
  EXPECT_EQ(g.radioTable[5].selected, -2);
  EXPECT_EQ(g.radioTable[7].selected, -2);
  EXPECT_EQ(g.radioTable[8].selected, -2);  // the other window's, shown when it is next drawn
  for (int slot : {1, 2, 3}) EXPECT_EQ(g.radioTable[slot].selected, slot == 1 ? 1 : -2);  // group 1 alone
  EXPECT_EQ(Pixel(235, 290), 0);
  EXPECT_EQ(Pixel(235, 280), 15);  // "Yes" cleared on the screen

  // Pressing it again keeps it selected.
  Play(Click(234, 289));
  EXPECT_EQ(g.radioTable[6].selected, 1);
  EXPECT_EQ(Pixel(235, 290), 0);
}

// Window 3's push buttons: "Single" (210,10)-(275,25), hit rectangle
// (363,275)-(428,292), frame (363,276)-(428,291); "Double" (210,33)-(275,47),
// hit (363,298)-(428,314), frames (363,299)-(428,313) and (364,300)-(427,312).
TEST_F(Widgets, PushButtonLooksPressedWhileHeldAndClicksOnRelease) {
  struct Case {
    const char* name;
    int x, y, button;
    std::vector<int> edgeRows;  // top rows of its frames; the bottom rows mirror them
    std::vector<int> bottomRows;
  };
  const std::vector<Case> cases = {{"single", 395, 283, 1, {276}, {291}}, {"double", 395, 306, 2, {299, 300}, {313, 312}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Play({{c.x, c.y, kLeft}, {c.x, c.y, kLeft}, {c.x, c.y, kLeft, "", "pressed"}, {c.x, c.y, kUp}});
    for (int row : c.edgeRows) {
      EXPECT_EQ(Snap("pressed")[row * 640 + 395], 8);
      EXPECT_EQ(Pixel(395, row), 15);
    }
    for (int row : c.bottomRows) {
      EXPECT_EQ(Snap("pressed")[row * 640 + 395], 15);
      EXPECT_EQ(Pixel(395, row), 8);
    }
    EXPECT_EQ(g.clickedButton, c.button);
  }
}

TEST_F(Widgets, PushButtonLimitsAndSlidingOff) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;  // window 3 is focused first
    int clicked;
  };
  const std::vector<Case> cases = {
      {"press on the left limit starts nothing", Click(363, 283), 0},
      {"press on the bottom limit starts nothing", Click(395, 292), 0},
      {"once pressed the limit counts as on it", {{395, 283, kLeft}, {395, 283, kLeft}, {363, 292, kLeft}, {363, 292, kUp}}, 1},
      {"released off the button", {{395, 283, kLeft}, {395, 283, kLeft}, {395, 293, kLeft}, {395, 293, kUp}}, 0},
      {"moved off and released in the same poll", {{395, 283, kLeft}, {395, 283, kLeft}, {429, 283, kUp}}, 0},
      {"slid back on: a new press", {{395, 283, kLeft}, {395, 283, kLeft}, {395, 293, kLeft}, {395, 283, kLeft},
                                     {395, 283, kUp}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Play(Then(Click(300, 340, 1), c.inputs));
    EXPECT_EQ(g.clickedButton, c.clicked);
    EXPECT_EQ(Pixel(395, 276), 15);  // raised again
    EXPECT_EQ(Pixel(395, 291), 8);
  }
}

TEST_F(Widgets, SlidingOffAButtonOntoARadioButtonSelectsIt) {
  // "Perhaps" (x 80, y 30): hit x 231..237, y 296..302.
  // Turns: focus window 3; press the button, which ends at the move off it;
  // the button still down, the next turn dispatches at the radio button.
  Play({{395, 283, kLeft}, {395, 283, kLeft}, {234, 299, kLeft}, {234, 299, kLeft}, {234, 299, kUp}});
  EXPECT_EQ(g.clickedButton, 0);
  EXPECT_EQ(g.radioTable[7].selected, 1);
  EXPECT_EQ(g.radioTable[5].selected, -2);
}

// Each kind in a window of its own at (437, 23): presses at the corners of
// its hit area, as the desktop has always placed it against the box the
// window draws (render.h; the drawing tests hold those boxes to the pixels),
// and one pixel outside each corner across and down.
struct HitCase {
  const char* kind;
  std::function<void()> add;                                   // into window 5
  std::function<egadesk::ScreenBox(int left, int top)> drawn;  // the box the window draws
  std::function<egadesk::ScreenBox(const egadesk::ScreenBox&)> hit;  // the pixels hit, both corners included
  std::function<bool()> reacted;
};

TEST_F(Widgets, EachKindIsHitWhereItsAreaLiesAgainstItsDrawnBox) {
  using egadesk::ScreenBox;
  const std::vector<HitCase> cases = {
      // Columns two left of the square's, but for its last; its rows but the bottom one.
      {"checkbox", [] { egadesk::AddCheckbox(5, 40, 30, -2, 1, "", 5); },
       [](int l, int t) { return egadesk::CheckboxSquareOf(g.checkboxTable[5], l, t); },
       [](const ScreenBox& b) { return ScreenBox{b.left - 2, b.top, b.right - 3, b.bottom - 1}; },
       [] { return g.checkboxTable[5].checked == 1; }},
      // The disc's columns but its last two; from the row above it to the row above its bottom.
      {"radio button", [] { egadesk::AddRadio(40, 30, 5, -2, 9, 9, "", 1); },
       [](int l, int t) { return egadesk::RadioDiscOf(g.radioTable[9], l, t); },
       [](const ScreenBox& b) { return ScreenBox{b.left, b.top - 1, b.right - 2, b.bottom - 1}; },
       [] { return g.radioTable[9].selected == 1; }},
      // Inside the frame across, and on its top and bottom rows too.
      {"push button", [] { egadesk::AddButton(40, 30, 100, 48, 5, 2, 1, 5, ""); },
       [](int l, int t) { return egadesk::ButtonFrameOf(g.buttonTable[5], l, t); },
       [](const ScreenBox& b) { return ScreenBox{b.left + 1, b.top, b.right - 1, b.bottom}; },
       [] { return g.clickedButton == 5; }},
      // Inside the box across, and nine rows below its top whatever its height.
      {"text field", [] { egadesk::AddTextField(40, 30, 140, 20, 5, 1, -2, 5, 10, "", -2); },
       [](int l, int t) { return egadesk::TextFieldBoxOf(g.textFieldTable[5], l, t); },
       [](const ScreenBox& b) { return ScreenBox{b.left + 1, b.top + 1, b.right - 1, b.top + 9}; },
       [] { return g.fieldHasFocus == 1 && g.focusField == 5; }},
  };
  for (const HitCase& c : cases) {
    // The demo desktop with the widget's own window; the area hit there.
    const auto prepare = [&] {
      SetUp();
      egadesk::CreateWindow(5, 437, 23, 190, 120, 1, "Five");
      c.add();
      return c.hit(c.drawn(437, 23));
    };
    const ScreenBox area = prepare();
    for (int x : {area.left, area.right})
      for (int y : {area.top, area.bottom}) {
        const int outX = x == area.left ? x - 1 : x + 1, outY = y == area.top ? y - 1 : y + 1;
        for (auto [px, py, hits] : {std::tuple{x, y, true}, std::tuple{outX, y, false}, std::tuple{x, outY, false}}) {
          SCOPED_TRACE(std::string(c.kind) + " at " + std::to_string(px) + "," + std::to_string(py));
          prepare();
          Play(Click(px, py));
          EXPECT_EQ(g.activeWindow, 5);
          EXPECT_EQ(c.reacted(), hits);
        }
      }
  }
}

// "Show password", button 4 of window 4 (at 0,150): hit (163,175)-(263,192).
// The main loop then writes "Password is " and text field 2 on the strip
// (163,206)-(293,214), and keeps the line it wrote, and how many it has
// written, in the state.
class ShowPassword : public Desk {
 protected:
  // The strip as it must read: cleared, then the line drawn once; the
  // state's record holds that line as the `written`th.
  void ExpectStrip(const std::string& line, int written) {
    std::vector<uint8_t> shown = Region(150, 200, 299, 230);
    egadesk::FillBox(163, 206, 293, 214, 7);
    egadesk::DrawText(line, 163, 206, 0, 1);
    EXPECT_EQ(shown, Region(150, 200, 299, 230)) << line;
    EXPECT_EQ(g.writtenLine, line);
    EXPECT_EQ(g.linesWritten, written);
  }
};

TEST_F(ShowPassword, ShowsTheFieldUnmasked) {
  Play(Click(200, 183));
  EXPECT_EQ(g.clickedButton, 0);  // the main loop acted on it
  ExpectStrip("Password is Quillmar", 1);
}

TEST_F(ShowPassword, EmptyFieldShowsTheWordsAlone) {
  g.textFieldTexts[2].clear();
  Play(Click(200, 183));
  ExpectStrip("Password is ", 1);
}

TEST_F(ShowPassword, SecondPressAfterEditingShowsOnlyTheNewContent) {
  // Field 2 (x 10, y 25): hit x 14..152, y 192..200.
  Play(Then(Then(Click(200, 183), Click(50, 196, 1)),
            Then(Type({Key(8), Key(8), Key(8), "A", "B"}), Click(200, 183))));
  EXPECT_EQ(g.textFieldTexts[2], "QuillAB");
  ExpectStrip("Password is QuillAB", 2);
}

TEST_F(ShowPassword, ReleaseOffTheButtonShowsNothing) {
  Play({{200, 183, kLeft}, {200, 183, kLeft}, {200, 183, kLeft, "", "pressed"}, {200, 194, kLeft}, {200, 194, kUp}});
  EXPECT_EQ(g.clickedButton, 0);
  EXPECT_EQ(Region(163, 206, 293, 214), std::vector<uint8_t>(131 * 9, 7));  // the frame's inside, untouched
  EXPECT_EQ(g.linesWritten, 0);
  EXPECT_EQ(g.writtenLine, "");
}

// Window 4's fields: 1 at y 10 (hit x 14..152, y 177..185, box (13,176)-(153,186)),
// 2 at y 25 (hit y 192..200), 3 disabled at y 40 (hit y 207..215).
class FieldFocus : public Desk {
 protected:
  static std::vector<uint8_t> FieldOne() { return Region(13, 176, 153, 190); }
  // Field 1 as a window drawing shows it: never with a caret.
  static std::vector<uint8_t> FieldOneAsDrawn() {
    egadesk::RedrawActive();
    return FieldOne();
  }
};

TEST_F(FieldFocus, PressGivesFocusWithoutDrawing) {
  Play({{50, 180, kLeft}, {50, 180, kLeft, "", "focused"}, {50, 180, kUp}});
  EXPECT_EQ(g.fieldHasFocus, 1);
  EXPECT_EQ(g.focusField, 1);
  EXPECT_EQ(Differences(Snap("focused"), Now()), std::vector<std::string>{});
}

TEST_F(FieldFocus, CaretGoesWhenThePressMovesOrRepeats) {
  Play(Then(Click(50, 180), Type({"A"})));
  std::vector<uint8_t> shown = FieldOne();
  EXPECT_NE(shown, FieldOneAsDrawn());
  egadesk::DrawTextField(1, 1);

  Play(Click(50, 180, 1));  // the field that has the focus
  shown = FieldOne();
  EXPECT_EQ(shown, FieldOneAsDrawn());
  EXPECT_EQ(g.focusField, 1);

  egadesk::DrawTextField(1, 1);
  Play(Click(50, 196, 1));  // field 2 takes the focus
  shown = FieldOne();
  EXPECT_EQ(shown, FieldOneAsDrawn());
  EXPECT_EQ(g.focusField, 2);

  Play(Click(50, 211, 1));  // the disabled field
  EXPECT_EQ(g.focusField, 2);
  EXPECT_EQ(g.fieldHasFocus, 1);
}

TEST_F(FieldFocus, OverlappingBandsGoToTheHigherSlot) {
  egadesk::AddTextField(20, 12, 140, 10, 4, 1, -2, 5, 25, "", -2);  // band y 179..187
  Play(Click(50, 180));
  EXPECT_EQ(g.focusField, 5);
}

}  // namespace
}  // namespace desk
