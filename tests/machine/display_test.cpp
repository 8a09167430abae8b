// Raster operations: rounding, the colour rule, lines, boxes with a style
// mask, fills, circles and block save/restore.
//
// Sections:
//   numbers                  rounding halves to even and the colour rule
//   boxes and lines          filled boxes, lines and styled outlines, clipped
//   stacked outlines         DrawBoxes against its boxes drawn one by one
//   flood fill               borders, the fill colour, mazes and random screens
//   circles                  the midpoint offsets, clipping, radius zero
//   block save and restore   capacity, placing, clipping and damaged buffers
#include <algorithm>
#include <cmath>
#include <deque>
#include <iomanip>
#include <limits>
#include <random>
#include <vector>

#include "machine/raster.h"
#include "screen.h"

namespace machinetest {
namespace {

using namespace machine;

// ---- numbers ------------------------------------------------------------------

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  struct Case {
    double in;
    int out;
  } cases[] = {{0.5, 0},   {1.5, 2},        {2.5, 2},   {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
               {2.4999, 2}, {2.5001, 3},    {-7.6, -8}, {3.0, 3},  {1e12, 1000000000},
               {-1e12, -1000000000}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(RoundHalfEven(c.in), c.out) << c.in;
}

// The low 8 bits of the rounded whole number, however far it lies beyond the
// coordinate limit; negative numbers in two's complement. Past 2^53, where a
// double no longer holds every whole number, and at the infinities: 15.
TEST(ColourOf, LowEightBitsOfTheRoundedNumberAndAbove15As15) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double k2p53 = 9007199254740992.0;
  struct Case {
    double in;
    int out;
  } cases[] = {{0, 0},         {15, 15},     {16, 15},     {255, 15},     {256 + 3, 3},  {512 + 15, 15},
               {2.5, 2},       {3.5, 4},     {15.5, 15},   {-0.5, 0},     {-1, 15},      {-256, 0},
               {-255, 1},      {-250.5, 6},  {1000000001, 1},             {1000000000, 0},
               {999999999999, 15},           {-1000000001, 15},           {4294967296.0 + 7, 7},
               {-4294967296.0 * 4096 + 2, 2}, {k2p53 - 256 + 9, 9},       {k2p53 - 2, 15},
               {k2p53, 15},    {-k2p53, 15}, {1e300, 15},  {-1e300, 15},  {kInf, 15},    {-kInf, 15},
               {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) EXPECT_EQ(ColourOf(c.in), c.out) << std::setprecision(17) << c.in;
}

// The inline conversion gives what the general rule gives: whole numbers,
// halves and fractions of every size up to and past the coordinate limit
// and the int range, both signs.
TEST(ColourOf, InlineConversionMatchesTheGeneralRule) {
  std::mt19937_64 random(3);
  std::vector<double> values = {999999999.5, 1000000000.5, 1000000001, -1000000000.5, 2147483647.0, 2147483648.0,
                                -2147483648.0, -2147483648.5, -2147483649.0, 1e10 + 0.5};
  for (double scale : {1.0, 16.0, 300.0, 1e6, 1e9, 2e9, 1e12}) {
    std::uniform_real_distribution<double> spread(-scale, scale);
    for (int k = 0; k < 2000; ++k) {
      const double v = spread(random);
      values.insert(values.end(), {v, std::round(v), std::floor(v) + 0.5});
    }
  }
  for (double v : values) EXPECT_EQ(ColourOf(v), ColourOfFraction(v)) << std::setprecision(17) << v;
}

// ---- boxes and lines ----------------------------------------------------------

TEST_F(Screen, FractionalCornersAreRoundedHalvesToEven) {
  // 0.5 -> 0, 2.5 -> 2, 1.5 -> 2, 3.5 -> 4.
  FillBox(0.5, 1.5, 2.5, 3.5, 259);
  Points expected;
  for (int y = 2; y <= 4; ++y)
    for (int x = 0; x <= 2; ++x) expected.insert({x, y});
  EXPECT_EQ(PixelsNot(), expected);
  EXPECT_EQ(PixelAt(0, 2), 3);  // 259: low eight bits
}

TEST_F(Screen, FillBoxBeyondTheScreenFillsExactlyTheScreen) {
  FillBox(0, 0, 640, 460, 16);
  EXPECT_TRUE(PixelsNot(15).empty());
}

TEST_F(Screen, FillBoxTakesCornersInAnyOrderAndClips) {
  FillBox(5, 5, 2, 3, 4);
  Points expected;
  for (int y = 3; y <= 5; ++y)
    for (int x = 2; x <= 5; ++x) expected.insert({x, y});
  EXPECT_EQ(PixelsNot(), expected);

  FillBox(-50, -50, -1, 400, 4);  // wholly off the left edge
  FillBox(700, 0, 640, 10, 4);    // wholly off the right edge
  EXPECT_EQ(PixelsNot(), expected);
}

TEST_F(Screen, LinesIncludeBothEndsAndClip) {
  DrawLine(3, 7, 9, 7, 2);
  EXPECT_EQ(PixelsNot(), Horizontal(7, 3, 9));
  SetGraphicsMode();
  DrawLine(4, 9, 4, 2, 2);
  EXPECT_EQ(PixelsNot(), Vertical(4, 2, 9));
  SetGraphicsMode();
  DrawLine(-10, 5, 10, 5, 2);
  EXPECT_EQ(PixelsNot(), Horizontal(5, 0, 10));
  SetGraphicsMode();
  DrawLine(630, 340, 650, 360, 2);  // a diagonal: one pixel per step
  Points diagonal;
  for (int k = 0; k <= 9; ++k) diagonal.insert({630 + k, 340 + k});
  EXPECT_EQ(PixelsNot(), diagonal);
}

// A sloped line is drawn from the end with the smaller x, so naming the
// ends the other way round changes no pixel, ties included.
TEST_F(Screen, LineIsTheSameFromEitherEnd) {
  const int lines[][4] = {{0, 0, 10, 5}, {0, 5, 10, 0}, {2, 1, 5, 12}, {7, 0, 3, 14}, {0, 0, 7, 3}, {100, 50, 3, 20}};
  for (const auto& l : lines) {
    SetGraphicsMode();
    DrawLine(l[0], l[1], l[2], l[3], 1);
    Points forward = PixelsNot();
    SetGraphicsMode();
    DrawLine(l[2], l[3], l[0], l[1], 1);
    EXPECT_EQ(PixelsNot(), forward) << l[0] << "," << l[1] << " - " << l[2] << "," << l[3];
    EXPECT_TRUE(forward.count({l[0], l[1]}) && forward.count({l[2], l[3]}));
    // One pixel per step of the longer axis.
    EXPECT_EQ(forward.size(), static_cast<size_t>(std::max(std::abs(l[2] - l[0]), std::abs(l[3] - l[1])) + 1));
  }
}

// A line whose ends lie far off the screen has on the screen exactly the
// pixels of the same mathematical line drawn between on-screen points.
TEST_F(Screen, ClippedLineKeepsThePixelsOfTheWholeLine) {
  struct Case {
    double far[4], near[4];
  } cases[] = {
      {{-640, -350, 1280, 700}, {0, 0, 640, 350}},
      {{-640000, -350000, 640640, 350350}, {0, 0, 640, 350}},          // slope 35/64, x-major
      {{-350000, -640000, 350350, 640640}, {0, 0, 350, 640}},          // the steep mirror image
      {{-640000, 350349, 640640, -350001}, {0, 349, 640, -1}},         // falling to the right
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SetGraphicsMode();
    DrawLine(c.far[0], c.far[1], c.far[2], c.far[3], 1);
    Points far = PixelsNot();
    SetGraphicsMode();
    DrawLine(c.near[0], c.near[1], c.near[2], c.near[3], 1);
    EXPECT_EQ(far, PixelsNot()) << "case " << i;
    EXPECT_FALSE(far.empty());
  }
}

TEST_F(Screen, DrawBoxSolidOutlineInAnyCornerOrder) {
  Points outline = Join({Horizontal(2, 3, 9), Horizontal(6, 3, 9), Vertical(3, 2, 6), Vertical(9, 2, 6)});
  const int corners[][4] = {{3, 2, 9, 6}, {9, 6, 3, 2}, {3, 6, 9, 2}};
  for (const auto& c : corners) {
    SetGraphicsMode();
    DrawBox(c[0], c[1], c[2], c[3], 5, -1);
    EXPECT_EQ(PixelsNot(), outline);
  }
}

// Style 1 draws every 16th pixel of a count that runs bottom, top, right,
// left. (0,0)-(19,9): bottom x 0..19 counts 1..20 (16th: x 15); top counts
// 21..40 (32nd: x 11); right y 0..9 counts 41..50 (48th: y 7); left counts
// 51..60, none. With y1 > y2 the "bottom" is row y2 and the vertical sides
// run upwards from y1.
TEST_F(Screen, DrawBoxStyleCountRunsOnAcrossTheSides) {
  struct Case {
    int x1, y1, x2, y2;
    Points expected;
  } cases[] = {
      {0, 0, 19, 9, {{15, 9}, {11, 0}, {19, 7}}},
      {0, 9, 19, 0, {{15, 0}, {11, 9}, {19, 2}}},
      // Bottom at y 359 wholly off: skipped without counting. Top counts
      // 1..20 (x 15); right y 340..349 counts 21..30; left 31..40 (32nd: y 341).
      {0, 340, 19, 359, {{15, 340}, {0, 341}}},
  };
  for (const Case& c : cases) {
    SetGraphicsMode();
    DrawBox(c.x1, c.y1, c.x2, c.y2, 15, 1);
    EXPECT_EQ(PixelsNot(), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST_F(Screen, DrawBoxEachCallStartsFromTheGivenMask) {
  // 0x8000: the first pixel of the count is drawn, then every 16th.
  DrawBox(0, 0, 19, 9, 15, static_cast<int16_t>(0x8000));
  DrawBox(100, 0, 119, 9, 15, static_cast<int16_t>(0x8000));
  // Bottom counts 1..20 -> 1, 17 (x 0, 16); top 21..40 -> 33 (x 12);
  // right 41..50 -> 49 (y 8); left 51..60 -> none.
  Points one = {{0, 9}, {16, 9}, {12, 0}, {19, 8}};
  Points expected = one;
  for (const Point& p : one) expected.insert({p.first + 100, p.second});
  EXPECT_EQ(PixelsNot(), expected);
}

// ---- stacked outlines ---------------------------------------------------------

// A stack of outlines drawn by DrawBoxes leaves the screen and the frame
// count exactly as its outlines drawn one by one with DrawBox leave them. The
// screen starts as noise, so a side word that writes a pixel it should keep
// shows. Each stack is given as its first outline and the steps of the others
// from it (dl, dt, dr, db, colour).
struct Stack {
  const char* name;
  Outline first;
  std::vector<Outline> steps;
};

testing::AssertionResult DrawsAsItsBoxes(const std::vector<Outline>& outlines, std::mt19937& random) {
  for (uint8_t& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % 16);
  const auto noise = machine::machine.pixels;
  const uint64_t frame = machine::machine.frame;
  DrawBoxes(outlines);
  const auto stacked = machine::machine.pixels;
  const uint64_t stackedFrames = machine::machine.frame - frame;
  machine::machine.pixels = noise;
  for (const Outline& o : outlines) DrawBox(o.x1, o.y1, o.x2, o.y2, o.colour, -1);
  const uint64_t oneByOneFrames = machine::machine.frame - frame - stackedFrames;
  if (stackedFrames != oneByOneFrames)
    return testing::AssertionFailure() << "frames " << stackedFrames << " instead of " << oneByOneFrames;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (stacked[y * kScreenWidth + x] != PixelAt(x, y))
        return testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int{stacked[y * kScreenWidth + x]}
                                           << " instead of " << int{PixelAt(x, y)};
  return testing::AssertionSuccess();
}

TEST_F(Screen, DrawBoxesDrawsWhatItsBoxesDrawOneByOne) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const std::vector<Outline> border = {{1, 1, -1, -1, 15}, {2, 2, -2, -2, 7}};  // grey, white, grey rings
  const std::vector<Outline> etched = {{-1, -1, -1, -1, 15}};
  const Stack stacks[] = {
      {"a window border", {50, 50, 150, 130, 7}, border},
      {"a title bar border", {50, 50, 150, 65, 7}, border},
      {"an etched frame", {57, 69, 145, 126, 8}, etched},
      {"at the top-left corner", {0, 0, 100, 15, 7}, border},
      {"at the bottom-right corner", {539, 334, 639, 349, 7}, border},
      {"across the left edge", {-1, 100, 200, 200, 7}, border},
      {"across the right edge", {400, 100, 640, 200, 7}, border},
      {"across the top edge", {100, -2, 200, 200, 7}, border},
      {"across the bottom edge", {100, 100, 200, 351, 7}, border},
      {"a frame across the top-left corner", {0, 0, 100, 100, 8}, etched},
      {"wholly off the screen", {700, -50, 900, -10, 7}, border},
      {"corners given the other way round", {150, 130, 50, 50, 7}, {{-1, -1, 1, 1, 15}, {-2, -2, 2, 2, 7}}},
      {"rings crossing over in a narrow box", {10, 10, 13, 40, 7}, border},
      {"one pixel wide and high", {30, 30, 30, 30, 4}, {{0, 0, 0, 0, 5}}},
      {"one row high", {20, 30, 60, 30, 4}, {{1, 0, -1, 0, 5}, {2, 0, -2, 0, 6}}},
      {"sides seven apart", {100, 100, 107, 120, 7}, border},
      {"sides six apart", {100, 100, 106, 120, 7}, border},
      {"sides further apart than a word", {100, 100, 200, 120, 7}, {{4, 0, 0, 0, 15}}},
      {"the left sides further apart than a word", {100, 100, 200, 120, 7}, {{3, 1, -4, -1, 15}}},
      {"outlines side by side in height", {100, 100, 200, 120, 7}, {{1, 30, -1, 30, 15}}},
      {"colours out of range", {100, 100, 200, 150, -1}, {{1, 1, -1, -1, 16}, {2, 2, -2, -2, 300}, {3, 3, -3, -3, -256}}},
      {"the coordinate limits", {kMin, kMin, kMax, kMax, 7}, {{1, 1, -1, -1, 15}}},
      {"past the coordinate limits", {-1000000001, 5, 1000000001, 9, 7}, {{0, 1, 0, -1, 15}}},
  };
  std::mt19937 random(11);
  for (const Stack& s : stacks) {
    std::vector<Outline> outlines = {s.first};
    for (const Outline& d : s.steps) outlines.push_back({s.first.x1 + d.x1, s.first.y1 + d.y1, s.first.x2 + d.x2, s.first.y2 + d.y2, d.colour});
    EXPECT_TRUE(DrawsAsItsBoxes(outlines, random)) << s.name;
  }
  EXPECT_TRUE(DrawsAsItsBoxes({}, random)) << "no outlines";
  // Random stacks of up to ten outlines (more than one pass takes), each
  // within four pixels of the first on every side, most of them on the screen.
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  for (int round = 0; round < 400; ++round) {
    const int w = between(0, 40), h = between(0, 40);
    const int x = between(-8, kScreenWidth - w + 8), y = between(-8, kScreenHeight - h + 8);
    std::vector<Outline> outlines(static_cast<size_t>(between(1, 10)));
    for (Outline& o : outlines) o = {x + between(0, 3), y + between(0, 3), x + w - between(0, 3), y + h - between(0, 3), between(-2, 20)};
    EXPECT_TRUE(DrawsAsItsBoxes(outlines, random)) << "round " << round;
  }
}

// ---- flood fill ---------------------------------------------------------------

TEST_F(Screen, FloodFillAtABorderColouredPointChangesNothing) {
  FillBox(0, 0, 639, 349, 3);
  DrawLine(0, 10, 639, 10, 6);
  FloodFill(5, 10, 9, 6);   // the point has the border colour
  FloodFill(5, 20, 3, -1);  // fill colour = border colour = the point's colour
  EXPECT_EQ(PixelsNot(3), Horizontal(10, 0, 639));
  EXPECT_EQ(PixelAt(5, 10), 6);
}

TEST_F(Screen, FloodFillWithTheFillColourAsBorder) {
  DrawBox(10, 10, 30, 20, 4, -1);
  FloodFill(20, 15, 4, -1);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool inside = x >= 10 && x <= 30 && y >= 10 && y <= 20;
      ASSERT_EQ(PixelAt(x, y), inside ? 4 : 0) << x << "," << y;
    }
}

// With a separate border colour, pixels already of the fill colour are not
// a border: the fill crosses them, and pixels of other colours are filled.
TEST_F(Screen, FloodFillWithASeparateBorderCrossesTheFillColour) {
  DrawBox(10, 10, 30, 20, 2, -1);
  DrawLine(20, 11, 20, 19, 4);   // a wall of the fill colour
  FillBox(25, 12, 27, 14, 5);    // a patch of another colour
  FloodFill(12, 15, 4, 2);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) {
      bool edge = (x == 10 || x == 30) && y >= 10 && y <= 20;
      edge = edge || ((y == 10 || y == 20) && x >= 10 && x <= 30);
      bool inside = x > 10 && x < 30 && y > 10 && y < 20;
      ASSERT_EQ(PixelAt(x, y), edge ? 2 : inside ? 4 : 0) << x << "," << y;
    }
}

TEST_F(Screen, FloodFillSpreadsOnlyHorizontallyAndVertically) {
  DrawLine(0, 5, 5, 0, 1);  // a diagonal: its pixels touch only at corners
  FloodFill(0, 0, 3, 1);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(PixelAt(x, y), x + y < 5 ? 3 : x + y == 5 && x <= 5 ? 1 : 0) << x << "," << y;
}

TEST_F(Screen, FloodFillOfTheWholeScreenAndOfAMaze) {
  FloodFill(0, 0, 9, -1);
  EXPECT_TRUE(PixelsNot(9).empty());

  // A serpentine: walls on every even column from x 2, open alternately at
  // the bottom and the top, so the one corridor turns 319 times.
  SetGraphicsMode();
  for (int x = 2; x < kScreenWidth; x += 2) DrawLine(x, x % 4 == 2 ? 0 : 1, x, x % 4 == 2 ? 348 : 349, 7);
  FloodFill(0, 0, 12, 7);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      bool wall = x >= 2 && x % 2 == 0 && (x % 4 == 2 ? y <= 348 : y >= 1);
      ASSERT_EQ(PixelAt(x, y), wall ? 7 : 12) << x << "," << y;
    }
}

// Random screens of a few colours, at several densities, against a plain
// breadth-first walk of the same rule: every pixel reachable through
// horizontally and vertically adjacent pixels that are not border. The
// later rounds are open screens crossed by a few lines, so whole open rows
// are swept beside rows the fill has to search.
TEST_F(Screen, FloodFillMatchesAWalkOfTheRuleOnRandomScreens) {
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    const int colours = 2 + round % 4;
    if (round < 24) {
      for (uint8_t& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % colours);
    } else {
      machine::machine.pixels.fill(0);
      for (int line = 0; line < 1 + round % 6; ++line) {  // short ones, some of them reaching off the screen
        const int x = static_cast<int>(random() % kScreenWidth), y = static_cast<int>(random() % kScreenHeight);
        DrawLine(x, y, x + static_cast<int>(random() % 61) - 30, y + static_cast<int>(random() % 61) - 30,
                 1 + random() % (colours - 1));
      }
    }
    const int sx = static_cast<int>(random() % kScreenWidth), sy = static_cast<int>(random() % kScreenHeight);
    // On the open screens the walls are of the lines' colours, never the background.
    const int lowest = round < 24 ? 0 : 1;
    const int fill = lowest + static_cast<int>(random() % (colours - lowest));
    const int border = round % 2 ? -1 : lowest + static_cast<int>(random() % (colours - lowest));
    const uint8_t stop = static_cast<uint8_t>(border == -1 ? fill : border);

    std::vector<uint8_t> expected(machine::machine.pixels.begin(), machine::machine.pixels.end());
    std::vector<bool> seen(expected.size());
    std::deque<Point> queue;
    if (PixelAt(sx, sy) != stop) queue.push_back({sx, sy});
    while (!queue.empty()) {
      auto [x, y] = queue.front();
      queue.pop_front();
      size_t i = static_cast<size_t>(y) * kScreenWidth + x;
      if (x < 0 || x >= kScreenWidth || y < 0 || y >= kScreenHeight || seen[i] || machine::machine.pixels[i] == stop)
        continue;
      seen[i] = true;
      expected[i] = static_cast<uint8_t>(fill);
      queue.insert(queue.end(), {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}});
    }
    FloodFill(sx, sy, fill, border);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), machine::machine.pixels.begin()))
        << "round " << round << ": seed " << sx << "," << sy << " fill " << fill << " border " << border;
  }
}

TEST_F(Screen, FloodFillFromOffTheScreenDoesNothing) {
  FloodFill(-1, 0, 9, -1);
  FloodFill(0, 350, 9, -1);
  EXPECT_TRUE(PixelsNot().empty());
}

// ---- circles ------------------------------------------------------------------

TEST_F(Screen, CircleOfRadiusFourHasTheMidpointOffsets) {
  Points offsets;
  for (int sx : {-1, 1})
    for (int sy : {-1, 1})
      for (Point p : {Point{0, 3}, Point{4, 0}, Point{1, 3}, Point{4, 1}, Point{2, 2}, Point{3, 1}, Point{3, 2}})
        offsets.insert({100 + sx * p.first, 100 + sy * p.second});
  for (double radius : {4.0, 3.5, 4.5, -4.0}) {  // 3.5 and 4.5 both round to 4
    SetGraphicsMode();
    DrawCircle(100, 100, radius, 14);
    EXPECT_EQ(PixelsNot(), offsets) << radius;
  }
  // Reaches 4 left and right, 3 up and down.
  EXPECT_TRUE(offsets.count({96, 100}) && offsets.count({104, 100}) && offsets.count({100, 97}) &&
              offsets.count({100, 103}));
}

TEST_F(Screen, CircleClipsAndRadiusZeroIsOnePixel) {
  DrawCircle(0, 0, 4, 14);
  EXPECT_EQ(PixelsNot(), (Points{{0, 3}, {4, 0}, {1, 3}, {4, 1}, {2, 2}, {3, 1}, {3, 2}}));
  SetGraphicsMode();
  DrawCircle(7, 8, 0, 14);
  EXPECT_EQ(PixelsNot(), (Points{{7, 8}}));
}

// ---- block save and restore ---------------------------------------------

class Blocks : public Screen {
 protected:
  static uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 5) % 16); }
  void SetUp() override {
    Screen::SetUp();
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) machine::machine.pixels[static_cast<size_t>(y) * kScreenWidth + x] = Pattern(x, y);
  }
  static bool ScreenIsPattern() {
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (PixelAt(x, y) != Pattern(x, y)) return false;
    return true;
  }
  std::vector<uint32_t> outline = std::vector<uint32_t>(201);  // 804 bytes
};

// An 804-byte buffer holds 4 + 4*h*ceil(w/8) bytes at most.
TEST_F(Blocks, CapacityOfAnOutlineBuffer) {
  struct Case {
    int w, h;
    bool fits;
  } cases[] = {{8, 200, true}, {528, 3, true}, {9, 200, false}, {529, 3, false}, {1, 200, true}, {8, 201, false}};
  for (const Case& c : cases) {
    SetUp();
    SaveBlock(0, 0, c.w - 1, c.h - 1, outline);
    FillBox(0, 0, 639, 349, 0);
    RestoreBlock(0, 0, outline);
    Points expected;
    if (c.fits)
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x)
          if (Pattern(x, y) != 0) expected.insert({x, y});
    EXPECT_EQ(PixelsNot(), expected) << c.w << " x " << c.h;
  }
}

TEST_F(Blocks, ABlockThatDoesNotFitEmptiesTheBuffer) {
  SaveBlock(0, 0, 7, 7, outline);
  SaveBlock(0, 0, 8, 199, outline);  // 9 wide: refused
  FillBox(0, 0, 639, 349, 0);
  RestoreBlock(0, 0, outline);
  EXPECT_TRUE(PixelsNot().empty());
}

TEST_F(Blocks, RestoreReplacesPixelsAtTheNewPlace) {
  SaveBlock(3, 4, 12, 6, outline);  // corners included: 10 x 3
  FillBox(0, 0, 639, 349, 15);
  RestoreBlock(200, 100, outline);
  for (int y = 98; y < 106; ++y)
    for (int x = 198; x < 214; ++x) {
      bool inBlock = x >= 200 && x < 210 && y >= 100 && y < 103;
      ASSERT_EQ(PixelAt(x, y), inBlock ? Pattern(x - 200 + 3, y - 100 + 4) : 15) << x << "," << y;
    }
}

// Blocks partly off the screen: put back where they were saved, their
// on-screen part returns exactly and nothing else changes; put back at a
// place where part of them falls off, nothing wraps to another row.
TEST_F(Blocks, PartlyOffScreenBlocksRestoreTheirOnScreenPart) {
  // The last three lie wholly on the screen: in its bottom-right corner, and
  // full-height side strips at both edges.
  const int blocks[][4] = {{-5, -3, 10, 6},     {630, 340, 645, 355}, {-20, 100, 4, 101}, {600, -10, 660, 0},
                           {633, 347, 639, 349}, {637, 0, 639, 349},   {0, 0, 2, 349}};
  std::vector<uint32_t> buffer(BlockElements(3, 350));
  for (const auto& b : blocks) {
    SetUp();
    SaveBlock(b[0], b[1], b[2], b[3], buffer);
    FillBox(b[0], b[1], b[2], b[3], 0);
    RestoreBlock(b[0], b[1], buffer);
    EXPECT_TRUE(ScreenIsPattern()) << b[0] << "," << b[1];
  }

  SetUp();
  SaveBlock(0, 0, 15, 1, outline);  // 16 x 2
  RestoreBlock(630, 0, outline);    // columns 630..639 on screen, 6 off
  for (int x = 630; x < 640; ++x) EXPECT_EQ(PixelAt(x, 1), Pattern(x - 630, 1));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(x, 1), Pattern(x, 1)) << "wrapped onto row 1 at " << x;
  for (int x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(x, 2), Pattern(x, 2)) << "wrapped onto row 2 at " << x;
}

// Random blocks of every width (strips up to four wide, short ones, and
// runs long enough for the vector path), saved anywhere, partly off the screen too, and put back at
// another place: every pixel that lands on the screen is the saved one
// (colour 0 where the saved place was off the screen), nothing else changes.
TEST_F(Blocks, RandomBlocksLandPixelForPixel) {
  std::mt19937 random(7);
  auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<uint32_t> buffer(BlockElements(640, 40));
  const bool wide = machine::wideVectors;
  for (int round = 0; round < 150; ++round) {
    SetUp();
    machine::wideVectors = wide && round % 2 == 0;  // half the rounds on 16-byte vectors alone
    const int w = round % 3 == 0 ? between(1, 4) : between(1, 130), h = between(1, 12);  // narrow ones often
    const int sx = between(-60, 620), sy = between(-10, 345), dx = between(-60, 620), dy = between(-10, 345);
    SaveBlock(sx, sy, sx + w - 1, sy + h - 1, buffer);
    FillBox(0, 0, 639, 349, 0);
    RestoreBlock(dx, dy, buffer);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const int i = x - dx, j = y - dy;
        const bool inBlock = i >= 0 && i < w && j >= 0 && j < h;
        const int ox = sx + i, oy = sy + j;
        const bool savedOnScreen = ox >= 0 && ox < kScreenWidth && oy >= 0 && oy < kScreenHeight;
        const int expected = inBlock && savedOnScreen ? Pattern(ox, oy) : 0;
        ASSERT_EQ(PixelAt(x, y), expected) << "block " << w << " x " << h << " from " << sx << "," << sy << " to "
                                           << dx << "," << dy << " at " << x << "," << y;
      }
  }
  machine::wideVectors = wide;
}

TEST_F(Blocks, EmptyOrDamagedBuffersRestoreNothing) {
  std::vector<uint32_t> none;
  SaveBlock(0, 0, 3, 3, none);
  RestoreBlock(0, 0, none);
  std::vector<uint32_t> damaged = {4u | 100u << 16, 0, 0};  // claims 100 rows, holds 2
  RestoreBlock(0, 0, damaged);
  EXPECT_TRUE(ScreenIsPattern());
}

}  // namespace
}  // namespace machinetest
