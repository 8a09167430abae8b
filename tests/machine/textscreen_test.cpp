// PrintLine and the text cursor on the 80 x 25 text screen and, in
// graphics mode, with the 8 x 14 bitmap font; and the font itself.
#include <array>
#include <set>
#include <string>

#include "machine/font8x14.h"
#include "screen.h"

namespace machinetest {
namespace {

using namespace machine;

using Cell = std::array<uint8_t, kGlyphWidth * kGlyphHeight>;

Cell CellPixels(int row, int column) {
  Cell cell{};
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < kGlyphWidth; ++x)
      cell[static_cast<size_t>(y * kGlyphWidth + x)] = PixelAt(column * kGlyphWidth + x, row * kGlyphHeight + y);
  return cell;
}

TEST(BitmapFont, PrintableCharactersHaveDistinctGlyphsOthersAreBlank) {
  auto picture = [](int c) {
    const uint8_t* g = BitmapGlyph(static_cast<uint8_t>(c));
    return std::string(g, g + kGlyphHeight);
  };
  const std::string blank(kGlyphHeight, '\0');
  std::set<std::string> seen;
  for (int c = 33; c <= 126; ++c) {
    EXPECT_NE(picture(c), blank) << "character " << c;
    EXPECT_TRUE(seen.insert(picture(c)).second) << "character " << c << " looks like another";
  }
  for (int c : {0, 10, 31, 32, 127, 128, 200, 255}) EXPECT_EQ(picture(c), blank) << "character " << c;
}

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    SetTextMode();
  }
};

TEST_F(TextScreen, EachLineStartsTheNextAndTheBottomScrolls) {
  PrintLine("Email a@b.c for suggestions");
  PrintLine("");
  PrintLine("third");
  EXPECT_EQ(TextLine(0), "Email a@b.c for suggestions");
  EXPECT_EQ(TextLine(1), "");
  EXPECT_EQ(TextLine(2), "third");
  EXPECT_EQ(machine::machine.cursorRow, 3);

  SetTextMode();
  for (int i = 0; i < 25; ++i) {
    std::string line = "L";
    line += std::to_string(i);
    PrintLine(line);
  }
  EXPECT_EQ(TextLine(0), "L1");  // the 25th line's end scrolled L0 away
  EXPECT_EQ(TextLine(23), "L24");
  EXPECT_EQ(TextLine(24), "");
  EXPECT_EQ(machine::machine.cursorRow, 24);
}

TEST_F(TextScreen, LongLinesWrapAtEightyColumns) {
  PrintLine(std::string(80, 'x'));
  PrintLine("next");
  EXPECT_EQ(TextLine(0), std::string(80, 'x'));
  EXPECT_EQ(TextLine(1), "next");  // a full line leaves no blank line after it

  SetTextMode();
  PrintLine(std::string(80, 'a') + "bcd");
  EXPECT_EQ(TextLine(0), std::string(80, 'a'));
  EXPECT_EQ(TextLine(1), "bcd");
  EXPECT_EQ(machine::machine.cursorRow, 2);
}

TEST_F(TextScreen, ModeSwitchesClearTheScreenAndHomeTheCursor) {
  PrintLine("gone");
  SetGraphicsMode();
  EXPECT_EQ(TextLine(0), "");
  FillBox(0, 0, 639, 349, 5);
  PrintLine("Mouse not found");
  PrintLine("second");
  SetGraphicsMode();
  EXPECT_TRUE(machinetest::PixelsNot(0).empty());
  PrintLine("Mouse not found");
  EXPECT_EQ(TextLine(0), "Mouse not found");
  EXPECT_EQ(TextLine(1), "");

  SetTextMode();
  EXPECT_TRUE(machinetest::PixelsNot(0).empty());
  EXPECT_EQ(TextLine(0), "");
  PrintLine("Email");
  EXPECT_EQ(TextLine(0), "Email");
}

class GraphicsText : public Screen {};

// White glyphs on black cells, one 8 x 14 cell per character from the
// top-left; nothing outside the cells printed.
TEST_F(GraphicsText, PrintLineDrawsTheFontWhiteOnBlack) {
  FillBox(0, 0, 639, 349, 7);
  PrintLine("Hi !");
  for (int column = 0; column < 4; ++column) {
    const uint8_t* glyph = BitmapGlyph(static_cast<uint8_t>("Hi !"[column]));
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        ASSERT_EQ(PixelAt(column * 8 + x, y), (glyph[y] << x & 0x80) ? 15 : 0) << column << ": " << x << "," << y;
  }
  Points printed;
  for (int y = 0; y < kGlyphHeight; ++y)
    for (int x = 0; x < 4 * kGlyphWidth; ++x) printed.insert({x, y});
  Points grey = PixelsNot(7);
  EXPECT_EQ(grey, printed);  // the blank cell was painted black too
}

TEST_F(GraphicsText, TheScreenScrollsByOneTextRow) {
  PrintLine("A");
  const Cell a = CellPixels(0, 0);
  SetGraphicsMode();
  for (int i = 0; i < 24; ++i) PrintLine("");
  PrintLine("A");  // on row 24; its line end scrolls it up to row 23
  EXPECT_EQ(CellPixels(23, 0), a);
  EXPECT_FALSE(PixelsNot().empty());
  for (const Point& p : PixelsNot()) EXPECT_TRUE(p.second >= 23 * 14 && p.second < 24 * 14 && p.first < 8);
}

}  // namespace
}  // namespace machinetest
