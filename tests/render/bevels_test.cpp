// The three edge primitives: line order, corner pixels, and rectangles one
// pixel high or wide or too narrow for the inner outlines.
#include <ostream>

#include "render/render.h"
#include "render_support.h"

namespace rendertest {
namespace {

using egadesk::DrawRaisedBevel;
using egadesk::DrawSunkenBevel;
using egadesk::DrawWindowBorder;

constexpr int kPaper = 4;  // a colour none of the primitives uses

class BevelTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Clear(kPaper);
  }
};

enum class Primitive { Raised, Sunken, Border };

struct BevelCase {
  const char* name;
  Primitive primitive;
  int x1, y1, x2, y2;
  Rows expected;  // from (9, 9)
};
void PrintTo(const BevelCase& c, std::ostream* os) { *os << c.name; }

class BevelShapeTest : public BevelTest, public ::testing::WithParamInterface<BevelCase> {};

TEST_P(BevelShapeTest, DrawsTheEdgesInOrder) {
  const BevelCase& c = GetParam();
  switch (c.primitive) {
    case Primitive::Raised: DrawRaisedBevel(c.x1, c.y1, c.x2, c.y2); break;
    case Primitive::Sunken: DrawSunkenBevel(c.x1, c.y1, c.x2, c.y2); break;
    case Primitive::Border: DrawWindowBorder(c.x1, c.y1, c.x2, c.y2); break;
  }
  int w = static_cast<int>(c.expected[0].size()), h = static_cast<int>(c.expected.size());
  EXPECT_EQ(Art(9, 9, w, h), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Bevels, BevelShapeTest,
    ::testing::Values(
        // Top-left, top-right and bottom-left white; bottom-right dark grey.
        BevelCase{"raised", Primitive::Raised, 10, 10, 15, 13,
                  {"44444444", "4ffffff4", "4f444484", "4f444484", "4f888884", "44444444"}},
        // The right edge, drawn last over the full height, whitens the top-right corner.
        BevelCase{"sunken", Primitive::Sunken, 10, 10, 15, 13,
                  {"44444444", "488888f4", "484444f4", "484444f4", "48fffff4", "44444444"}},
        // One row high: the raised right edge still starts one row lower, so
        // it paints the pixel below the right end too.
        BevelCase{"raised one row", Primitive::Raised, 10, 10, 15, 10, {"44444444", "4f888884", "44444484"}},
        BevelCase{"sunken one row", Primitive::Sunken, 10, 10, 15, 10, {"44444444", "48fffff4", "44444444"}},
        // One column wide: the bottom edge from x1 + 1 back to x2 covers two pixels.
        BevelCase{"raised one column", Primitive::Raised, 10, 10, 10, 13,
                  {"4444", "4f44", "4844", "4844", "4884", "4444"}},
        BevelCase{"sunken one column", Primitive::Sunken, 10, 10, 10, 13,
                  {"4444", "4f44", "4f44", "4f44", "4ff4", "4444"}},
        BevelCase{"border", Primitive::Border, 10, 10, 18, 16,
                  {"44444444444", "47777777774", "47fffffff74", "47f77777f74", "47f74447f74", "47f77777f74",
                   "47fffffff74", "47777777774", "44444444444"}},
        // Four pixels wide: the innermost outline's corners cross and it
        // covers the two middle columns.
        BevelCase{"border four wide", Primitive::Border, 10, 10, 13, 20,
                  {"444444", "477774", "47ff74", "477774", "477774", "477774", "477774", "477774", "477774",
                   "477774", "47ff74", "477774", "444444"}},
        BevelCase{"border three wide", Primitive::Border, 10, 10, 12, 14,
                  {"44444", "47774", "47f74", "47774", "47f74", "47774", "44444"}}));

// Each bevel redraws all four edges, so drawing one over the other leaves
// exactly what it draws alone.
TEST_F(BevelTest, SunkenOverRaisedAndBackSwapTheLookCompletely) {
  DrawSunkenBevel(20, 20, 40, 30);
  const auto sunkenAlone = machine::machine.pixels;
  Clear(kPaper);
  DrawRaisedBevel(20, 20, 40, 30);
  const auto raisedAlone = machine::machine.pixels;

  DrawSunkenBevel(20, 20, 40, 30);
  EXPECT_TRUE(machine::machine.pixels == sunkenAlone);
  DrawRaisedBevel(20, 20, 40, 30);
  EXPECT_TRUE(machine::machine.pixels == raisedAlone);
}

}  // namespace
}  // namespace rendertest
