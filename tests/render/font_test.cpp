// The stroke font: glyph shapes, cell steps and kerning, every markup code,
// and what the text leaves in the stroke interpreter.
#include <limits>
#include <ostream>
#include <string>

#include "glyphs.h"
#include "render/render.h"

namespace rendertest {
namespace {

using egadesk::DrawText;

constexpr int kPaper = 7;
constexpr int kInk = 15;
// Texts are drawn at x = 19, y = 20, so the first cell's origin is (20, 20).
constexpr int kTextX = 19, kTextY = 20, kCellX = kTextX + 1;

class FontTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Clear(kPaper);
  }
};

struct GlyphCase {
  const char* text;
  const Rows* pattern;
  int firstColumn;  // the pattern's column 0, relative to the cell origin
};
void PrintTo(const GlyphCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class GlyphShapeTest : public FontTest, public ::testing::WithParamInterface<GlyphCase> {};

TEST_P(GlyphShapeTest, DrawsTheStrokesFromTheCellOrigin) {
  const GlyphCase& c = GetParam();
  DrawText(c.text, kTextX, kTextY, kInk, 1);
  EXPECT_EQ(Art(kCellX - 4, kTextY - 1, 11, 8), Compose(11, 8, kPaper, {{c.pattern, 4 + c.firstColumn, 1, kInk}}));
}

INSTANTIATE_TEST_SUITE_P(Font, GlyphShapeTest,
                         ::testing::Values(GlyphCase{"A", &kA, 0}, GlyphCase{"B", &kB, 0}, GlyphCase{"E", &kE, 0},
                                           GlyphCase{"I", &kI, 0}, GlyphCase{"Q", &kQ, 0}, GlyphCase{"V", &kV, 0},
                                           GlyphCase{"W", &kW, 0}, GlyphCase{"X", &kX, 0},
                                           GlyphCase{"?", &kQuestion, 0}, GlyphCase{"*", &kStar, 0},
                                           GlyphCase{".", &kDot, 0}, GlyphCase{"_", &kUnderscore, 0},
                                           GlyphCase{"Z", &kZ, -3}, GlyphCase{"1", &kOne, -1}));

TEST_F(FontTest, DoubleScaleDrawsTwoPixelsPerUnit) {
  DrawText("V", kTextX, kTextY, kInk, 2);
  EXPECT_EQ(Art(kCellX - 1, kTextY - 1, 7, 11), Compose(7, 11, kPaper, {{&kV2, 1, 1, kInk}}));
}

TEST_F(FontTest, BlankAndUnknownCharactersLeaveTheirCellEmpty) {
  DrawText(" -\"\xE9#", kTextX, kTextY, kInk, 1);
  DrawText("L\xE9L", kTextX, kTextY + 10, kInk, 1);
  EXPECT_EQ(Art(kCellX - 4, kTextY - 1, 40, 8), Compose(40, 8, kPaper, {}));
  EXPECT_EQ(Art(kCellX, kTextY + 10, 13, 5), Compose(13, 5, kPaper, {{&kL, 0, 0, kInk}, {&kL, 10, 0, kInk}}));
}

TEST_F(FontTest, LowerCaseIsDrawnAsCapitals) {
  DrawText("abeiqvwxz", kTextX, kTextY, kInk, 1);
  const auto lower = machine::machine.pixels;
  Clear(kPaper);
  DrawText("ABEIQVWXZ", kTextX, kTextY, kInk, 1);
  EXPECT_TRUE(machine::machine.pixels == lower);
}

// Cells are 5 + 3 * (scale - 1) pixels apart; kerning moves every later
// cell by one pixel whatever the scale.
struct SpacingCase {
  const char* text;
  int scale;
  std::vector<Placed> cells;  // dx relative to the first cell's origin
};
void PrintTo(const SpacingCase& c, std::ostream* os) { *os << '"' << c.text << "\" scale " << c.scale; }

class CellSpacingTest : public FontTest, public ::testing::WithParamInterface<SpacingCase> {};

TEST_P(CellSpacingTest, PutsEachCellWhereTheStepsAndKerningSay) {
  const SpacingCase& c = GetParam();
  DrawText(c.text, kTextX, kTextY, kInk, c.scale);
  std::vector<Placed> shifted = c.cells;
  for (Placed& p : shifted) p.dx += 4;
  EXPECT_EQ(Art(kCellX - 4, kTextY, 34, 10), Compose(34, 10, kPaper, shifted));
}

INSTANTIATE_TEST_SUITE_P(
    Font, CellSpacingTest,
    ::testing::Values(SpacingCase{"AB", 1, {{&kA, 0, 0, kInk}, {&kB, 6, 0, kInk}}},
                      SpacingCase{"VA", 1, {{&kV, 0, 0, kInk}, {&kA, 4, 0, kInk}}},
                      SpacingCase{"WE", 2, {{&kW2, 0, 0, kInk}, {&kE2, 9, 0, kInk}}},
                      SpacingCase{"LL", 2, {{&kL2, 0, 0, kInk}, {&kL2, 8, 0, kInk}}},
                      // Z reaches back over columns 2 and 3 of the B.
                      SpacingCase{"BZ", 1, {{&kB, 0, 0, kInk}, {&kZ, 2, 0, kInk}}},
                      SpacingCase{"QL", 1, {{&kQ, 0, 0, kInk}, {&kL, 6, 0, kInk}}},
                      // Any scale but 2 draws normal size with a step of 5 + 3 * (scale - 1).
                      SpacingCase{"LL", 3, {{&kL, 0, 0, kInk}, {&kL, 11, 0, kInk}}},
                      SpacingCase{"LL", 0, {{&kL, 0, 0, kInk}, {&kL, 2, 0, kInk}}}));

// Each markup code, drawn on the paper, against the cells it should leave.
struct MarkupCase {
  const char* text;
  int scale;
  std::vector<Placed> cells;  // dx, dy relative to the first cell's origin
};
void PrintTo(const MarkupCase& c, std::ostream* os) { *os << '"' << c.text << "\" scale " << c.scale; }

class MarkupTest : public FontTest, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(MarkupTest, DrawsTheCellsTheCodeLeaves) {
  const MarkupCase& c = GetParam();
  DrawText(c.text, kTextX, kTextY, kInk, c.scale);
  std::vector<Placed> shifted = c.cells;
  for (Placed& p : shifted) p.dx += 6;
  EXPECT_EQ(Art(kCellX - 6, kTextY, 40, 18), Compose(40, 18, kPaper, shifted));
}

INSTANTIATE_TEST_SUITE_P(
    Font, MarkupTest,
    ::testing::Values(
        // A colour code takes no room at scale 1 and 3 pixels at scale 2.
        MarkupCase{"/c12X", 1, {{&kX, 0, 0, 12}}},
        MarkupCase{"/C12L", 1, {{&kL, 0, 0, 12}}},
        MarkupCase{"/c 9L", 1, {{&kL, 0, 0, 9}}},
        MarkupCase{"/c12L", 2, {{&kL2, 3, 0, 12}}},
        // Reading stops at the first character that is not a digit, which is
        // swallowed all the same.
        MarkupCase{"/c1XL", 1, {{&kL, 0, 0, 1}}},
        // The slash alone is a blank cell.
        MarkupCase{"/x", 1, {{&kX, 5, 0, kInk}}},
        MarkupCase{"L/", 1, {{&kL, 0, 0, kInk}}},
        // "//" draws the slash; the next cell lies 2 pixels right of it.
        MarkupCase{"L//L", 1, {{&kL, 0, 0, kInk}, {&kSlash, 5, 0, kInk}, {&kL, 7, 0, kInk}}},
        MarkupCase{"//L", 2, {{&kSlash2, 0, 0, kInk}, {&kL2, 5, 0, kInk}}},
        // A new line: three pixels left of the first cell at scale 1, under it at scale 2.
        MarkupCase{"AB/nCD", 1, {{&kA, 0, 0, kInk}, {&kB, 6, 0, kInk}, {&kC, -3, 8, kInk}, {&kD, 2, 8, kInk}}},
        MarkupCase{"L/NE", 2, {{&kL2, 0, 0, kInk}, {&kE2, 0, 8, kInk}}},
        // "!": bar and dot in the text colour, two black pixels below.
        MarkupCase{"A!B", 1, {{&kA, 0, 0, kInk}, {&kBang, 6, 0, kInk}, {&kBangBlack, 6, 0, 0}, {&kB, 11, 0, kInk}}},
        // Colour numbers the pen cannot take are passed over: the text keeps
        // its colour, and "!" restores it.
        MarkupCase{"/c99L", 1, {{&kL, 0, 0, kInk}}},
        MarkupCase{"/c-1L", 1, {{&kL, 0, 0, kInk}}},
        MarkupCase{"/c16L", 1, {{&kL, 0, 0, kInk}}},
        MarkupCase{"/c12L/c99!L",
                   1,
                   {{&kL, 0, 0, 12}, {&kBang, 5, 0, 12}, {&kBangBlack, 5, 0, 0}, {&kL, 10, 0, 12}}}));

TEST_F(FontTest, UnderlineRunsFromFiveLeftOfTheFirstCellToTheClosingSlash) {
  DrawText("/uAB/u C", kTextX, kTextY, kInk, 1);
  // A's cell at x + 3, B's at x + 9 (A's kerning), the closing slash's at
  // x + 14, C's at x + 21; the line lies in row y + 6 from x - 2 to x + 14.
  const Rows line = {std::string(17, '#')};
  EXPECT_EQ(Art(kTextX - 5, kTextY, 32, 8),
            Compose(32, 8, kPaper, {{&kA, 8, 0, kInk}, {&kB, 14, 0, kInk}, {&kC, 26, 0, kInk}, {&line, 3, 6, kInk}}));
}

TEST_F(FontTest, ColourCodesLeaveThePenColour) {
  struct Case {
    const char* text;
    int colour;
  };
  for (Case c : {Case{"L/c5", 5}, Case{"L/c", 0}, Case{"L/cx5", 0}, Case{"L/c99", kInk}, Case{"", kInk}}) {
    machine::machine.pen.colour = 3;
    DrawText(c.text, kTextX, kTextY, kInk, 1);
    EXPECT_EQ(machine::machine.pen.colour, c.colour) << c.text;
  }
}

TEST_F(FontTest, EmptyTextDrawsNothingAndRestoresUnitScale) {
  const auto before = machine::machine.pixels;
  DrawText("", kTextX, kTextY, 9, 2);
  EXPECT_TRUE(machine::machine.pixels == before);
  EXPECT_EQ(machine::machine.pen.colour, 9);
  EXPECT_EQ(machine::machine.pen.scale, 4);
  DrawText("L", kTextX, kTextY, 9, 2);
  EXPECT_EQ(machine::machine.pen.scale, 4);
}

// A cell with a negative x is reached by "bm-n, y", which the stroke
// language reads as an offset from wherever the pen stands, scaled.
TEST_F(FontTest, NegativeCellXMovesRelativeToThePen) {
  machine::DrawStrokes("BM 100, 50");
  DrawText("L", -3, 20, kInk, 1);  // offset (-2, 20)
  EXPECT_EQ(Art(96, 68, 8, 9), Compose(8, 9, kPaper, {{&kL, 2, 2, kInk}}));

  Clear(kPaper);
  machine::DrawStrokes("BM 100, 50");
  DrawText("L", -3, 20, kInk, 2);  // offset (-2, 20) in units: (-4, 40) pixels
  EXPECT_EQ(Art(94, 88, 8, 12), Compose(8, 12, kPaper, {{&kL2, 2, 2, kInk}}));
}

TEST_F(FontTest, NegativeCellYStaysAnAbsolutePosition) {
  machine::DrawStrokes("BM 100, 50");
  DrawText("L", 9, -2, kInk, 1);  // cell (10, -2): rows -2 to 2, the top two off the screen
  EXPECT_EQ(Art(9, 0, 5, 4), Paint({".#...", ".#...", ".###.", "....."}, kInk, kPaper));
}

// Positions and scales at the ends of the int range, with a text that takes
// every step of the cell arithmetic: kerning both ways, each markup code, a
// new line. Whatever lies beyond where a pen move can reach draws nothing,
// so the screen shows only the cells that stay near it.
TEST_F(FontTest, TextAtTheEndsOfTheIntRangeShowsOnlyTheCellsWithinReach) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  constexpr const char* kEveryStep = "AV/c12W/uX/u//Y!/n/c99Q/n/xZ";
  struct Case {
    int x, y, scale;
    const char* shows;  // drawn alone at (kTextX, kTextY), the same screen; "" for none
  };
  const Case cases[] = {
      {kMax, 0, 1, ""},           {kMin, 0, 1, ""},    {0, kMax, 1, ""},    {0, kMin, 1, ""},
      {kMax, kMax, 2, ""},        {kMin, kMin, 2, ""}, {kMax, kMin, 1, ""}, {kMin, kMax, 2, ""},
      {kTextX, kTextY, kMax, "A"}, {kTextX, kTextY, kMin, "A"},
  };
  for (const Case& c : cases) {
    Clear(kPaper);
    machine::DrawStrokes("BM 100, 50");
    DrawText(c.shows, kTextX, kTextY, kInk, 1);
    const auto expected = machine::machine.pixels;
    Clear(kPaper);
    machine::DrawStrokes("BM 100, 50");
    DrawText(kEveryStep, c.x, c.y, kInk, c.scale);
    EXPECT_TRUE(machine::machine.pixels == expected) << "x " << c.x << " y " << c.y << " scale " << c.scale;
    EXPECT_EQ(machine::machine.pen.scale, 4);
  }
}

// A sheet of texts at ordinary positions: every glyph and markup code at
// several scales and colours, cells cut by every screen edge, a negative x
// read relative to the pen. The golden picture was drawn before the cell
// arithmetic was widened, so it holds that no pixel moved.
TEST_F(FontTest, SheetOfTextsMatchesTheGoldenPicture) {
  struct Case {
    const char* text;
    int x, y, colour, scale;
  };
  const Case sheet[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 10, 10, 15, 1},
      {"abcdefghijklmnopqrstuvwxyz 0123456789", 10, 20, 14, 1},
      {"!.,:()*_?/ #-\"=+", 10, 30, 13, 1},
      {"ABCDEFGHIJKLM", 10, 45, 12, 2},
      {"NOPQRSTUVWXYZ 0123456789", 10, 60, 11, 2},
      {"!.,:()*_? /c04RED/c15 //", 10, 75, 10, 2},
      {"/uUNDER/u LINE /c02GREEN! A/nSECOND/nTHIRD", 10, 95, 9, 1},
      {"/U/C14BIG/U/NLINE//TWO/c99!", 10, 130, 15, 2},
      {"SCALE ZERO", 300, 10, 15, 0},
      {"SCALE THREE", 300, 20, 15, 3},
      {"SCALE MINUS", 600, 30, 15, -1},
      {"RIGHT EDGE", 610, 200, 15, 1},
      {"BOTTOM EDGE", 300, 346, 15, 2},
      {"TOP EDGE", 300, -3, 14, 1},
      {"LEFT", -3, 0, 13, 1},  // relative to where the pen stands
      {"/n/n/nLOW", 300, 320, 12, 1},
      {"/c1", 300, 300, 15, 1},
      {"/c-5X/c 7Y/cZZ", 300, 280, 15, 1},
  };
  Clear(1);
  for (const Case& c : sheet) DrawText(c.text, c.x, c.y, c.colour, c.scale);
  EXPECT_TRUE(MatchesGolden("font_sheet"));
}

}  // namespace
}  // namespace rendertest
