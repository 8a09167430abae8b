// DrawText's faster paths against the reference, which reaches every cell by
// its formatted "bm" move through the stroke interpreter: the same pixels,
// pen, frame count and pointer hide/show calls for seeded random texts, and
// for the repaint of the demo desktop. Each case runs several times over
// different screens, so a text seen again is drawn as it is the first time.
#include <climits>
#include <random>
#include <string>

#include "model/model.h"
#include "render/render.h"
#include "render_support.h"
#include "support/startup.h"

namespace rendertest {
namespace {

// What a drawing leaves that anyone can see.
struct Outcome {
  std::array<uint8_t, machine::kScreenWidth * machine::kScreenHeight> pixels;
  machine::StrokePen pen;
  uint64_t frames;
  int pointerCounter;
};

// A pointer counter this high loses one for each hide-and-show pair, as a show
// raises it only below 0, so the pairs made show in what is left.
constexpr int kCounterForPairs = 1000;

class TextPathsTest : public RenderTest {
 protected:
  void TearDown() override { egadesk::textByFormattedMoves = false; }

  // Runs `draw` from `start` on the reference path or the fast one.
  template <typename Draw>
  Outcome Run(const machine::Machine& start, bool reference, Draw draw) {
    machine::machine = start;
    machine::machine.mouse.counter = kCounterForPairs;
    egadesk::textByFormattedMoves = reference;
    draw();
    egadesk::textByFormattedMoves = false;
    return {machine::machine.pixels, machine::machine.pen, machine::machine.frame - start.frame,
            machine::machine.mouse.counter};
  }

  // The fast path matches the reference from each screen, seen three times;
  // both hide and show the pointer `pairs` times.
  template <typename Draw>
  void ExpectSameOutcome(const std::vector<machine::Machine>& starts, int pairs, Draw draw, const std::string& what) {
    for (int round = 0; round < 3; ++round)
      for (size_t k = 0; k < starts.size(); ++k) {
        const Outcome expected = Run(starts[k], true, draw), actual = Run(starts[k], false, draw);
        const std::string where = what + ", screen " + std::to_string(k) + ", round " + std::to_string(round);
        ASSERT_TRUE(actual.pixels == expected.pixels) << where;
        ASSERT_EQ(actual.pen.x, expected.pen.x) << where;
        ASSERT_EQ(actual.pen.y, expected.pen.y) << where;
        ASSERT_EQ(actual.pen.colour, expected.pen.colour) << where;
        ASSERT_EQ(actual.pen.scale, expected.pen.scale) << where;
        ASSERT_EQ(actual.frames, expected.frames) << where;
        ASSERT_EQ(actual.pointerCounter, expected.pointerCounter) << where;
        ASSERT_EQ(expected.pointerCounter, kCounterForPairs - pairs) << where;
      }
  }
};

// Screens a text is drawn over: random pixels; one colour that is also the
// text's, where ink that changes nothing must still be drawn; and bytes that
// are no colour at all (a check that marks what a drawing reaches fills the
// screen with one), which a text must leave as they are where it draws nothing.
std::vector<machine::Machine> Screens(std::mt19937& random, int textColour) {
  std::vector<machine::Machine> screens(3, machine::machine);
  for (uint8_t& p : screens[0].pixels) p = static_cast<uint8_t>(random() % 16);
  screens[1].pixels.fill(static_cast<uint8_t>(textColour >= 0 && textColour <= 15 ? textColour : 15));
  for (uint8_t& p : screens[2].pixels) p = static_cast<uint8_t>(random() % 256);
  return screens;
}

// A random text: glyphs, lower case, blanks and characters without a glyph,
// and every markup code, colour codes with numbers in and out of 0..15.
std::string RandomText(std::mt19937& random) {
  static const std::string kPlain = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!.,:()*_?abcxyz #-~\x01\xE9\xFF";
  static const char* const kMarkup[] = {"/c12", "/c-1", "/c99", "/c 7", "/c+3", "/c0",  "/C15", "/c16", "/cx",
                                        "/c",   "//",   "/n",   "/N",   "/u",   "/U",   "/z",   "/",    "/c1"};
  std::string text;
  const int length = static_cast<int>(random() % 24);
  for (int i = 0; i < length; ++i) {
    if (random() % 4 == 0) {
      text += kMarkup[random() % std::size(kMarkup)];
    } else {
      text += kPlain[random() % kPlain.size()];
    }
  }
  return text;
}

// Positions on the screen, just off it, far off, about the interpreter's
// count limit, about the coordinate limits and at the ends of the int range.
int RandomPosition(std::mt19937& random) {
  auto near = [&](long long centre, int spread) {
    long long v = centre + static_cast<long long>(random() % (2 * spread + 1)) - spread;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
  };
  switch (random() % 9) {
    case 0: case 1: case 2: return near(300, 340);
    case 3: return near(-20, 20);
    case 4: return near(random() % 2 ? 2000 : -2000, 1500);
    case 5: return near(random() % 2 ? machine::kCountLimit : -machine::kCountLimit, 200);
    case 6: return near(random() % 2 ? machine::kCoordinateLimit : -machine::kCoordinateLimit, 300);
    case 7: return near(random() % 2 ? INT_MAX : INT_MIN, 300);
    default: return near(640, 30);
  }
}

TEST_F(TextPathsTest, RandomTextsDrawAsTheReferenceDoes) {
  std::mt19937 random(20261224);
  for (int round = 0; round < 300; ++round) {
    const std::string text = RandomText(random);
    const int x = RandomPosition(random), y = RandomPosition(random);
    const int colours[] = {static_cast<int>(random() % 16), static_cast<int>(random() % 40) - 12, INT_MIN, 255, 271};
    const int colour = colours[random() % 8 < 5 ? 0 : 1 + random() % 4];
    const int scales[] = {1, 2, 0, 3, -2, INT_MAX};
    const int scale = scales[random() % 5 < 4 ? random() % 2 : 2 + random() % 4];
    // The pen as earlier drawing left it: any place, colour and scale.
    machine::machine.pen = {RandomPosition(random), RandomPosition(random), static_cast<int>(random() % 16),
                            random() % 3 ? 4 : 1 + static_cast<int>(random() % 255)};
    const std::vector<machine::Machine> starts = Screens(random, colour);
    ExpectSameOutcome(starts, 1, [&] { egadesk::DrawText(text, x, y, colour, scale); },
                      "\"" + text + "\" at " + std::to_string(x) + ", " + std::to_string(y) + " colour " +
                          std::to_string(colour) + " scale " + std::to_string(scale));
    if (HasFatalFailure()) return;
  }
}

// Where a cell move stops being an ordinary absolute one: a cell x of 0
// against -1, and numbers at the interpreter's count limit against one
// beyond it, where the interpreter holds them.
TEST_F(TextPathsTest, CellsAtTheEdgesOfAnOrdinaryMoveDrawAsTheReferenceDoes) {
  const int limit = static_cast<int>(machine::kCountLimit);
  const int xs[] = {-1, -2, 3, limit - 1, limit - 6, limit - 5, limit, limit + 1};
  const int ys[] = {20, -3, limit, limit + 1, -limit, -limit - 1};
  machine::machine.pen = {50, 40, 15, 4};
  std::mt19937 random(3);
  const std::vector<machine::Machine> starts = Screens(random, 15);
  for (int x : xs)
    for (int y : ys)
      for (const char* text : {"AB", "A/nB"}) {
        ExpectSameOutcome(starts, 1, [&] { egadesk::DrawText(text, x, y, 15, 1); },
                          std::string(text) + " at " + std::to_string(x) + ", " + std::to_string(y));
        if (HasFatalFailure()) return;
      }
}

// The same text from pens left elsewhere, in other colours and scales: what
// of the pen the text can see (its colour under a colour code outside
// 0..15, its scale under any scale but 2, its place under a first move that
// is relative) draws alike on both paths.
TEST_F(TextPathsTest, TheSameTextFromOtherPensDrawsAsTheReferenceDoes) {
  struct Case {
    const char* text;
    int x, y, colour, scale;
  };
  const Case cases[] = {{"A!B", 100, 100, 99, 1}, {"AB/c77C", 100, 100, -1, 2}, {"AB", 100, 100, 15, 1},
                        {"AB", 100, 100, 15, 3},  {"AB", -2, 100, 15, 1},     {"A/nB", -1, 100, 15, 1},
                        {"AB", -7, 100, 15, 2}};
  const machine::StrokePen pens[] = {{50, 40, 3, 4}, {300, 200, 12, 4}, {50, 40, 3, 8}, {300, 200, 9, 1}, {-3, 5, 0, 4}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    std::vector<machine::Machine> starts;
    for (const machine::StrokePen& pen : pens) {
      machine::machine.pen = pen;
      starts.push_back(Screens(random, c.colour)[0]);
    }
    ExpectSameOutcome(starts, 1, [&] { egadesk::DrawText(c.text, c.x, c.y, c.colour, c.scale); },
                      std::string(c.text) + " at " + std::to_string(c.x));
    if (HasFatalFailure()) return;
  }
}

// Texts one after the other, each starting from the pen the last one left:
// a negative x reads its first move relative to that pen.
TEST_F(TextPathsTest, TextsInARowDrawAsTheReferenceDoes) {
  std::mt19937 random(7);
  std::vector<std::string> texts;
  std::vector<std::array<int, 4>> places;  // x, y, colour, scale
  for (int i = 0; i < 40; ++i) {
    texts.push_back(RandomText(random));
    places.push_back({random() % 3 ? static_cast<int>(random() % 640) : -static_cast<int>(random() % 30),
                      static_cast<int>(random() % 350), static_cast<int>(random() % 20) - 2,
                      1 + static_cast<int>(random() % 2)});
  }
  const std::vector<machine::Machine> starts = Screens(random, 15);
  ExpectSameOutcome(starts, 40, [&] {
    for (size_t i = 0; i < texts.size(); ++i)
      egadesk::DrawText(texts[i], places[i][0], places[i][1], places[i][2], places[i][3]);
  }, "forty texts");
}

// A text is kept the second time it is drawn; what is kept stays within its
// bounds however many texts come, and a text too large to keep is drawn
// without being kept.
TEST_F(TextPathsTest, KeptTextsStayWithinTheirBounds) {
  egadesk::ForgetDrawnTexts();
  egadesk::DrawText("ONCE", 10, 10, 15, 1);
  EXPECT_EQ(egadesk::KeptTexts().texts, 0u);
  egadesk::DrawText("ONCE", 10, 10, 15, 1);
  EXPECT_EQ(egadesk::KeptTexts().texts, 1u);
  size_t most = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string text = "TEXT " + std::to_string(i) + std::string(static_cast<size_t>(i % 60), 'W');
    for (int twice = 0; twice < 2; ++twice) egadesk::DrawText(text, i % 50, 2 * (i % 170), i % 16, 1 + i % 2);
    const egadesk::KeptTextsUse use = egadesk::KeptTexts();
    EXPECT_LE(use.texts, 64u);
    EXPECT_LE(use.inkBytes, 256u * 1024);
    most = std::max(most, use.texts);
  }
  EXPECT_EQ(most, 64u);
  egadesk::ForgetDrawnTexts();
  std::string tall;
  for (int line = 0; line < 22; ++line) tall += std::string(78, 'M') + "/n";
  for (int twice = 0; twice < 2; ++twice) egadesk::DrawText(tall, 0, 0, 15, 2);
  EXPECT_EQ(egadesk::KeptTexts().texts, 0u);
}

TEST_F(TextPathsTest, DemoDesktopRepaintsAsTheReferenceDoes) {
  testsupport::StartDesktop();
  const std::vector<machine::Machine> starts(1, machine::machine);
  // The repaint's texts and bevels hide and show the pointer 49 times.
  ExpectSameOutcome(starts, 49, [] { egadesk::RedrawAll(); }, "demo desktop");
}

}  // namespace
}  // namespace rendertest
