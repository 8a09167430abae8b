// The stroke interpreter: movement commands, counts, blanks, the B prefix,
// absolute and relative M, the scale and the colour, all persisting in the
// pen between calls.
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "screen.h"

namespace machinetest {
namespace {

using namespace machine;

class Strokes : public Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    DrawStrokes("bm100,100 s4 c15");
  }
};

struct StrokeCase {
  const char* commands;
  Points drawn;
  Point pen;
};

// Each case starts with the pen at (100, 100), colour 15, scale 4.
TEST_F(Strokes, CommandsDrawFromThePenAndLeaveItAtTheEnd) {
  const StrokeCase cases[] = {
      {"d4", Vertical(100, 100, 104), {100, 104}},
      {"U2 L3", Join({Vertical(100, 98, 100), Horizontal(98, 97, 100)}), {97, 98}},
      {"r 3", Horizontal(100, 100, 103), {103, 100}},
      {"u", Vertical(100, 99, 100), {100, 99}},
      {"u0", {{100, 100}}, {100, 100}},
      {"e2", {{100, 100}, {101, 99}, {102, 98}}, {102, 98}},
      {"f2g2h2", {{100, 100}, {101, 101}, {102, 102}, {101, 103}, {100, 104}, {99, 103}, {98, 102}}, {98, 102}},
      {"bd2r", Horizontal(102, 100, 101), {101, 102}},  // B covers only the next movement
      {"bc3 c15 r", {}, {101, 100}},                     // ... which may come after other commands
      {"bm 55,  20", {}, {55, 20}},
      {"bm 10,-5", {}, {10, -5}},                        // a signed y alone stays absolute
      {"m 103, 101", {{100, 100}, {101, 100}, {102, 101}, {103, 101}}, {103, 101}},
      {"bm+5,-3", {}, {105, 97}},
      {"BM -3 , +2", {}, {97, 102}},
      {"m+0,+2", Vertical(100, 100, 102), {100, 102}},
      {"d1 x9 ;r1", Join({Vertical(100, 100, 101), Horizontal(101, 100, 101)}), {101, 101}},
      {"", {}, {100, 100}},
  };
  for (const StrokeCase& c : cases) {
    SetUp();
    DrawStrokes(c.commands);
    EXPECT_EQ(PixelsNot(), c.drawn) << '"' << c.commands << '"';
    EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), c.pen) << '"' << c.commands << '"';
  }
}

// One unit is scale/4 pixels, truncated toward zero; absolute M positions
// are pixels whatever the scale.
TEST_F(Strokes, ScaleAppliesToDirectionsAndRelativeMoves) {
  const StrokeCase cases[] = {
      {"s8 d4", Vertical(100, 100, 108), {100, 108}},
      {"s8 e2", {{100, 100}, {101, 99}, {102, 98}, {103, 97}, {104, 96}}, {104, 96}},
      {"s8 bm+5,-3", {}, {110, 94}},
      {"s8 bm-3,+1", {}, {94, 102}},
      {"s8 bm 10,20", {}, {10, 20}},
      {"s6 r3", Horizontal(100, 100, 104), {104, 100}},  // 4.5 pixels -> 4
      {"s6 l3", Horizontal(100, 96, 100), {96, 100}},    // -4.5 -> -4, not -5
      {"s6 bm-3,-1", {}, {96, 99}},                      // -4.5 -> -4, -1.5 -> -1
      {"s3 r1", {{100, 100}}, {100, 100}},               // 0.75 -> 0
      {"s5 r1", Horizontal(100, 100, 101), {101, 100}},  // 1.25 -> 1
      {"s0 r1", Horizontal(100, 100, 101), {101, 100}},  // no scale 0: stays 4
  };
  for (const StrokeCase& c : cases) {
    SetUp();
    DrawStrokes(c.commands);
    EXPECT_EQ(PixelsNot(), c.drawn) << '"' << c.commands << '"';
    EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), c.pen) << '"' << c.commands << '"';
  }
}

// A glyph as the font writes it ("L": d4r2), at one and two pixels a unit.
TEST_F(Strokes, GlyphAtScalesFourAndEight) {
  DrawStrokes("d4r2");
  EXPECT_EQ(PixelsNot(), Join({Vertical(100, 100, 104), Horizontal(104, 100, 102)}));
  SetUp();
  DrawStrokes("S8");
  DrawStrokes("d4r2");
  EXPECT_EQ(PixelsNot(), Join({Vertical(100, 100, 108), Horizontal(108, 100, 104)}));
}

TEST_F(Strokes, PenScaleAndColourPersistBetweenCalls) {
  DrawStrokes("c4");
  DrawStrokes("s8");
  DrawStrokes("r1");
  DrawStrokes("d1");
  EXPECT_EQ(PixelsNot(), Join({Horizontal(100, 100, 102), Vertical(102, 100, 102)}));
  EXPECT_EQ(PixelAt(101, 100), 4);
  EXPECT_EQ(machine::machine.pen.scale, 8);
}

TEST_F(Strokes, ColourCommandAcceptsOnly0To15) {
  struct Case {
    const char* commands;
    int colour;
  } cases[] = {{"c3", 3}, {"C 12", 12}, {"c0", 0}, {"c15", 15}, {"c3 c99", 3}, {"c3c16", 3}, {"c3 c-1", 3}, {"c3 c 100000000", 3}};
  for (const Case& c : cases) {
    SetUp();
    FillBox(0, 0, 639, 349, 7);
    DrawStrokes(std::string(c.commands) + " r1");
    EXPECT_EQ(machine::machine.pen.colour, c.colour) << c.commands;
    EXPECT_EQ(PixelAt(101, 100), c.colour) << c.commands;
  }
}

// The "!" glyph with the colour appended after a blank: bar rows 0..2 and
// dot row 4 in the colour, rows 5 and 6 black, then the colour back.
TEST_F(Strokes, ExclamationGlyphSwitchesToBlackAndBack) {
  FillBox(0, 0, 639, 349, 7);
  DrawStrokes("c 13");
  DrawStrokes("brd2bd2 d2c0uc 13");
  const int column[] = {13, 13, 13, 7, 13, 0, 0, 7};  // rows 0..7 of column 1
  for (int row = 0; row < 8; ++row) EXPECT_EQ(PixelAt(101, 100 + row), column[row]) << "row " << row;
  EXPECT_EQ(PixelsNot(7).size(), 6u);
  EXPECT_EQ(machine::machine.pen.colour, 13);
  EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), (Point{101, 105}));
}

TEST_F(Strokes, MovesOffTheScreenClipAndKeepThePen) {
  DrawStrokes("bm 636,0 r10 bm 5,-3 d5");
  EXPECT_EQ(PixelsNot(), Join({Horizontal(0, 636, 639), Vertical(5, 0, 2)}));
  EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), (Point{5, 2}));
  DrawStrokes("bm 0,0 s255 u999999999 l999999999");  // huge counts are held, nothing overflows
  EXPECT_LT(machine::machine.pen.y, 0);
  EXPECT_LT(machine::machine.pen.x, 0);
}

// Strings of movements only are parsed once and stamped at the pen; a blind
// relative move by zero appended to the same string changes nothing but
// sends it through the interpreter. Both ways must leave the same screen and
// the same pen, wherever the pen stands and whatever the scale.
TEST_F(Strokes, StampedStringsDrawWhatTheInterpreterDraws) {
  const char* const strings[] = {
      // the font's glyphs, the underline and the "//" mark
      "bd1d3u3erfd3u1l", "d4rrehleh", "bdd2frlhu2er", "d4reu2hl", "d4r2l2u2r2l2u2r2", "d4u2r2l2u2r2",
      "brrlgd2fe", "d4u2r2u2d4", "r2l1d4l1r2", "r2l1d3g", "d4u2f2h2e2", "d4r2", "bdd3u3efefd3", "d4u4fffdu4",
      "bdd2freu2hl", "d4u2reh", "bdd2fruf2heu2hl2", "d4u4rfg2efd", "brrlgfrfgl2", "r2ld4", "d3freu3", "d3feu3",
      "d3fefeu3", "f4h2e2g4", "F2E2G2d2", "bderFGd2", "l3r3g3dr3", "blbded4", "blr3d2l3d2r3", "brr2d2l2r2d2l2",
      "d2r3u2d4", "r3l3d2r3dgl2", "d4r3u2l3d2", "r3d4", "r3d4l3u4d2r3", "d2r3u2l3r3d4", "r3d4l3u4", "brbd3d",
      "brbd3g", "brdbd2d", "brgd2f", "brfd2g", "br2d4u2l2r4lud2l2u2", "bd4r3", "bd6l5r5bu6", "br3dg3",
      // blanks, tabs, long counts, doubled B, zero counts, nothing drawn, too big to keep
      " r 12\td 3 ", "B u10 e 7", "bbr3d0", "f15g15h15e15", "R0U0", "bu20bl20", "", "d99r99u99", "e30f30g30h30",
  };
  const int scales[] = {1, 3, 4, 5, 8, 16, 17};
  const Point pens[] = {{320, 175}, {1, 175}, {636, 175}, {320, 1}, {320, 347}, {-3, -2},
                        {638, 348}, {-40, 175}, {320, 400}, {999999997, 175}, {175, -999999998}};
  for (const char* s : strings)
    for (int scale : scales)
      for (Point pen : pens) {
        auto drawFrom = [&](const std::string& commands) {
          SetUp();
          machine::machine.pen = StrokePen{pen.first, pen.second, 13, scale};
          DrawStrokes(commands);
        };
        drawFrom(s);  // the same literal each time, as the font passes its glyphs
        const auto stamped = machine::machine.pixels;
        const StrokePen stampedPen = machine::machine.pen;
        drawFrom(std::string(s) + "BM+0,0");
        const auto interpreted = machine::machine.pixels;
        const StrokePen interpretedPen = machine::machine.pen;
        const std::string where = '"' + std::string(s) + "\" at scale " + std::to_string(scale) + " from (" +
                                  std::to_string(pen.first) + ", " + std::to_string(pen.second) + ")";
        EXPECT_TRUE(stamped == interpreted) << where;
        EXPECT_EQ((Point{stampedPen.x, stampedPen.y}), (Point{interpretedPen.x, interpretedPen.y})) << where;
      }
}

// A blind absolute move, the font's way to each character cell, is read by
// a short path of its own; with a blank in front the general loop reads it.
// Both must move the pen alike, whatever the blanks, signs and counts.
TEST_F(Strokes, BlindMovesReadAsTheGeneralLoopReadsThem) {
  const char* const moves[] = {
      "bm 55, 20", "BM 0,0", "bm\t7 ,\t-3", "bM  12 ,  +4", "Bm 639, 349 ", "bm 5,-0", "bm 99999999999, -99999999999",
      "bm 5", "bm 5,", "bm ,5", "bm 5,5r3", "bm -5, 3", "bm+5,+3", "bm 5 5", "bm 5,- 3", "b m 5,5", "bm", "bmr2",
  };
  for (const char* move : moves) {
    SetUp();
    DrawStrokes(move);
    const Point direct{machine::machine.pen.x, machine::machine.pen.y};
    const Points drawn = PixelsNot();
    SetUp();
    DrawStrokes(std::string(" ") + move);
    EXPECT_EQ(direct, (Point{machine::machine.pen.x, machine::machine.pen.y})) << '"' << move << '"';
    EXPECT_EQ(drawn, PixelsNot()) << '"' << move << '"';
  }
}

// A buffer reused with other movements at the same address draws what it
// holds now, not what was stamped from it before.
TEST_F(Strokes, AReusedBufferIsReadAfresh) {
  char buffer[] = "d4r2";
  DrawStrokes(buffer);
  std::memcpy(buffer, "r2d4", 4);
  SetUp();
  DrawStrokes(buffer);
  EXPECT_EQ(PixelsNot(), Join({Horizontal(100, 100, 102), Vertical(102, 100, 104)}));
  std::memcpy(buffer, "u1c4", 4);  // no longer movements only: interpreted, colour 4 taken
  DrawStrokes(buffer);
  EXPECT_EQ(machine::machine.pen.colour, 4);
  EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), (Point{102, 103}));
}

// Counts are held at 1000000, however many digits (leading zeros too) they
// have; the short path for cell moves and the general loop (a blank in
// front) read them alike.
TEST_F(Strokes, LongCountsAreHeldAtAMillion) {
  struct Case {
    const char* move;
    Point pen;
  } cases[] = {
      {"bm 0000000000012, 000000000034", {12, 34}},
      {"bm 999999, -1000000", {999999, -1000000}},
      {"bm 1000001, 123456789", {1000000, 1000000}},
      {"bm 123456789012345678901234567890, -00000000000000000000000000000000000000007", {1000000, -7}},
  };
  for (const Case& c : cases)
    for (const std::string& move : {std::string(c.move), " " + std::string(c.move)}) {
      SetUp();
      DrawStrokes(move);
      EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), c.pen) << '"' << move << '"';
    }
  DrawStrokes("bm 0,0 r00000000000000003 d1234567890");  // a drawn count is held the same way
  EXPECT_EQ((Point{machine::machine.pen.x, machine::machine.pen.y}), (Point{3, 1000000}));
  EXPECT_EQ(PixelsNot(), Join({Horizontal(0, 0, 3), Vertical(3, 0, 349)}));
}

// Many strings in use at once, more than the stamps kept at a time, drawn
// twice over from pens anywhere on, near and off the screen: every draw must
// leave the screen and the pen as the interpreter does (the string with a
// blind relative move by zero appended).
TEST_F(Strokes, ManyRandomStringsDrawWhatTheInterpreterDraws) {
  std::mt19937 random(20261224);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<std::string> strings(700);
  for (std::string& s : strings) {
    const int commands = pick(0, 9);
    for (int k = 0; k < commands; ++k) {
      s += "udlrefghbUDLREFGHB \t"[pick(0, 19)];
      if (pick(0, 2) != 0) s += std::to_string(pick(0, 12));
    }
  }
  const int edges[] = {-30, -1, 0, 1, 5, 600, 634, 635, 639, 640, 670};
  auto coordinate = [&](int limit) {
    switch (pick(0, 3)) {
      case 0: return pick(-40, limit + 40);
      case 1: return edges[pick(0, 10)] * limit / 640;
      case 2: return pick(0, 1) != 0 ? 999999950 : -999999950;
      default: return pick(0, limit - 1);
    }
  };
  for (int round = 0; round < 2; ++round)
    for (const std::string& s : strings) {
      const StrokePen start{coordinate(kScreenWidth), coordinate(kScreenHeight), pick(0, 15), pick(1, 18)};
      auto drawFrom = [&](const std::string& commands) {
        SetUp();
        machine::machine.pen = start;
        DrawStrokes(commands);
      };
      drawFrom(s);  // the same string object each round: found again by its address
      const auto fast = machine::machine.pixels;
      const StrokePen fastPen = machine::machine.pen;
      drawFrom(s + "BM+0,0");
      const std::string where = '"' + s + "\" at scale " + std::to_string(start.scale) + " from (" +
                                std::to_string(start.x) + ", " + std::to_string(start.y) + ")";
      ASSERT_TRUE(fast == machine::machine.pixels) << where;
      ASSERT_EQ((Point{fastPen.x, fastPen.y}), (Point{machine::machine.pen.x, machine::machine.pen.y})) << where;
    }
}

}  // namespace
}  // namespace machinetest
