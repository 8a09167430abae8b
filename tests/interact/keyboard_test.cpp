// Keys into the focused text field, Esc, and the field's own redraw.
#include "desk.h"

namespace desk {
namespace {

using egadesk::g;

class KeyboardEditing : public Desk {};

struct KeyCase {
  const char* name;
  int field;            // of window 4; 1 at y 10 (press at 50,180), 2 at y 25 (press at 50,196)
  std::string text;     // before
  // For multiLine, 1 makes Enter add a line break and -2 makes it end editing; 0 is neither, so
  // Enter is ignored.
  int maxLength, multiLine;
  std::vector<std::string> keys;
  std::string expected;
  int focus;            // fieldHasFocus afterwards
};

TEST_F(KeyboardEditing, EditsTheFocusedField) {
  // "Quillmar" has 8 characters, so a limit of 10 admits a and b and drops c and d. In the
  // multi-line case Enter stores the two characters "/n", taking "ab" to length 4 despite the
  // limit of 3. The first c is then refused, two Backspaces remove the break one character at a
  // time, and the last c fits.
  const std::vector<KeyCase> cases = {
      {"password field takes two more", 2, "Quillmar", 10, -2, {"a", "b", "c", "d"}, "Quillmarab", 1},
      {"accepted characters", 1, "", 25, -2, {" ", "!", "'", ":", ";", "0", "9", "@", "A", "[", "`", "z"},
       " !':;09@A[`z", 1},
      {"ignored characters and extended keys", 1, "", 25, -2,
       {"/", "#", "{", "~", "\"", ",", ")", Key(9), Key(127), Key(static_cast<char>(200)),
        Extended(machine::kScanLeft), Extended(machine::kScanF1)},
       "", 1},
      {"Backspace, also on empty", 1, "ab", 25, -2, {Key(8), Key(8), Key(8), "c"}, "c", 1},
      {"Enter ends a single-line field", 1, "ab", 25, -2, {Key(13), "x"}, "ab", 0},
      {"Enter in a multi-line field passes maxLength", 1, "ab", 3, 1, {Key(13), "c", Key(8), Key(8), "c"}, "abc", 1},
      {"Enter with any other multi-line value does nothing", 1, "ab", 25, 0, {Key(13), "x"}, "abx", 1},
      {"Esc ends editing instead of the system", 1, "ab", 25, -2, {Key(27), "x"}, "ab", 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh desktop for each case, so that focus, text and field settings don't carry over from
    // the one before.
    SetUp();
    egadesk::TextFieldRecord& f = g.textFieldTable[c.field];
    g.textFieldTexts[c.field] = c.text;
    f.maxLength = static_cast<int16_t>(c.maxLength);
    f.multiLine = static_cast<int16_t>(c.multiLine);
    // HostEnd also in the Esc case: with a field focused, Esc must not end the run as Exit.
    EXPECT_EQ(Play(Then(Click(50, c.field == 1 ? 180 : 196), Type(c.keys))), machine::EndReason::HostEnd);
    EXPECT_EQ(g.textFieldTexts[c.field], c.expected);
    EXPECT_EQ(g.fieldHasFocus, c.focus);
  }
}

TEST_F(KeyboardEditing, CaretComesWithTheFirstChangeAndGoesWithEnter) {
  const std::vector<uint8_t> start = Region(13, 176, 153, 190);
  Play(Then(Click(50, 180), {{639, 0, kUp, "", "focused"}, {639, 0, kUp, "x", ""}, {639, 0, kUp, "", "typed"},
                             {639, 0, kUp, Key(13)}}));
  // Cuts from a saved screen the same 141 x 15 pixels, in the same row order, as the Region calls
  // here, so the vectors compare directly.
  auto region = [](const Screen& s) {
    std::vector<uint8_t> out;
    for (int y = 176; y <= 190; ++y)
      for (int x = 13; x <= 153; ++x) out.push_back(s[static_cast<size_t>(y) * 640 + x]);
    return out;
  };
  // Taking the focus alone draws no caret.
  EXPECT_EQ(region(Snap("focused")), start);
  std::vector<uint8_t> ended = Region(13, 176, 153, 190);
  egadesk::RedrawActive();  // draws "Textfield 1x", never with a caret
  EXPECT_EQ(ended, Region(13, 176, 153, 190));
  // Both pictures hold the text "Textfield 1x", so the difference is the caret; without this check
  // the test would pass if no caret were ever drawn.
  EXPECT_NE(region(Snap("typed")), ended);
}

TEST_F(KeyboardEditing, BackspaceOnAnEmptyFieldDrawsNothing) {
  g.textFieldTexts[1].clear();
  // The snapshot is taken before its step's key acts. A redraw with the caret would add "_" even
  // to an empty field and so show up.
  Play(Then(Click(50, 180), {{639, 0, kUp, Key(8), "before"}}));
  EXPECT_EQ(Differences(Snap("before"), Now()), std::vector<std::string>{});
}

TEST_F(KeyboardEditing, FocusDropsSilentlyOnceItsWindowIsNoLongerActive) {
  // Field 1 of window 4 takes the focus, then window 1 is pressed.
  Play(Then(Then(Click(50, 180), Click(100, 100, 1)), {{639, 0, kUp, "x", "before"}}));
  EXPECT_EQ(g.activeWindow, 1);
  EXPECT_EQ(g.fieldHasFocus, 0);
  // The x typed after window 1 came to the front is dropped, not kept for the field.
  EXPECT_EQ(g.textFieldTexts[1], "Textfield 1");
  EXPECT_EQ(Differences(Snap("before"), Now()), std::vector<std::string>{});
}

TEST_F(KeyboardEditing, ClosedWindowReceivesNoKeys) {
  // Window 4's close box: R 300, T 150; inside x 289..295, y 155..160.
  Play(Then(Then(Click(50, 180), Type({"x"})), Then(Click(292, 157, 1), Type({"y", "z"}))));
  // The x typed before the close stays in the slot's text; y and z don't reach it.
  EXPECT_EQ(g.textFieldTexts[1], "Textfield 1x");
  EXPECT_EQ(g.fieldHasFocus, 0);
  EXPECT_EQ(g.windowTable[4].inUse, -2);
}

TEST_F(KeyboardEditing, EscWithoutFocusShutsDown) {
  EXPECT_EQ(Play(Type({Key(27)})), machine::EndReason::Exit);
  EXPECT_EQ(machine::machine.mode, machine::ScreenMode::Text);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(machine::TextLine(0).rfind("Email ", 0), 0u);
}

TEST_F(KeyboardEditing, EscAfterEnterEndedEditingShutsDown) {
  // Enter has already cleared the focus, so this Esc acts as it does with no field focused.
  EXPECT_EQ(Play(Then(Click(50, 180), Type({Key(13), Key(27)}))), machine::EndReason::Exit);
}

// DrawTextField on its own, over a red background so that its box shows.
class FieldDrawing : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    // Set directly, as no click activates the window here. The red fill comes last so that it
    // covers what SetUp painted.
    g.activeWindow = 4;
    egadesk::FillBox(0, 160, 300, 240, 4);
  }
  // Text is drawn in colour 0, which neither the box's edges (15 and 8) nor its faces (15 and 7)
  // use.
  static bool HasInk(int x1, int y1, int x2, int y2) {
    for (uint8_t p : Region(x1, y1, x2, y2))
      if (p == 0) return true;
    return false;
  }
};

// Field coordinates are relative to the window, plus 3 across and 16 down: left 0 + 10 + 3 = 13,
// top 150 + 10 + 16 = 176, right 0 + 150 + 3 = 153, bottom 176 + 10 = 186.
TEST_F(FieldDrawing, BoxOfTheDemoFieldAndItsBackground) {
  // Field 1 (x 10, x2 150, height 10) in window 4 at (0,150): (13,176)-(153,186).
  g.textFieldTexts[1].clear();
  egadesk::DrawTextField(1, 0);
  EXPECT_EQ(Pixel(13, 176), 15);   // raised: white top and left
  EXPECT_EQ(Pixel(153, 176), 15);
  EXPECT_EQ(Pixel(13, 186), 15);
  EXPECT_EQ(Pixel(80, 186), 8);    // dark-grey bottom and right
  EXPECT_EQ(Pixel(153, 186), 8);
  EXPECT_EQ(Pixel(153, 180), 8);
  EXPECT_EQ(Pixel(100, 181), 15);  // white face
  // One pixel beyond each side must still be red.
  for (auto [x, y] : {std::pair{12, 181}, {154, 181}, {80, 175}, {80, 187}}) EXPECT_EQ(Pixel(x, y), 4) << x << "," << y;
  EXPECT_FALSE(HasInk(14, 177, 152, 185));  // empty without caret: nothing

  egadesk::DrawTextField(1, 1);
  EXPECT_TRUE(HasInk(14, 177, 152, 185));  // only "_"

  g.textFieldTexts[3].clear();
  egadesk::DrawTextField(3, 0);  // disabled: light grey
  EXPECT_EQ(Pixel(100, 211), 7);
}

TEST_F(FieldDrawing, PasswordShowsOneStarPerCharacterThenTheCaret) {
  // Stars typed as plain text serve as the expected picture, so the test needs no knowledge of the
  // font. "a/n" must give three stars: in a password the break is not acted on.
  auto drawn = [](const std::string& text, int password, int caret) {
    g.textFieldTexts[2] = text;
    g.textFieldTable[2].password = static_cast<int16_t>(password);
    egadesk::DrawTextField(2, caret);
    return Region(13, 191, 160, 204);
  };
  EXPECT_EQ(drawn("a/n", 1, 1), drawn("***_", -2, 0));
  EXPECT_EQ(drawn("a/n", 1, 0), drawn("***", -2, 0));
  // Guards the two checks above, which would also pass if the field's text were never drawn.
  EXPECT_NE(drawn("abc", -2, 0), drawn("***", -2, 0));
}

TEST_F(FieldDrawing, LineBreakRunsBelowTheFixedBox) {
  g.textFieldTexts[1] = "A";
  egadesk::DrawTextField(1, 0);
  // With one line there is no ink below the box's bottom at 186, so ink found there later comes
  // from the B after the break.
  EXPECT_FALSE(HasInk(13, 188, 40, 205));
  g.textFieldTexts[1] = "A/nB";
  egadesk::DrawTextField(1, 0);
  EXPECT_TRUE(HasInk(13, 188, 40, 205));
  EXPECT_EQ(Pixel(80, 187), 4);  // the box keeps its height
}

}  // namespace
}  // namespace desk
