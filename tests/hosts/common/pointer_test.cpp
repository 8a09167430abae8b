// The driver's arrow laid over a copy of the screen.
#include "hosts/common/pointer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "machine/machine.h"

namespace hosts {
namespace {

constexpr uint32_t kBackground = 0xFF123456;

std::vector<uint32_t> Picture() { return std::vector<uint32_t>(640 * 350, kBackground); }
uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[static_cast<size_t>(y) * 640 + x]; }

TEST(Pointer, ShapeHasItsHotSpotAtTheTopLeft) {
  for (const char* row : kPointerShape) EXPECT_LE(std::strlen(row), static_cast<size_t>(kPointerWidth));
  EXPECT_EQ(kPointerShape[0][0], 'X');
  std::vector<uint32_t> p = Picture();
  DrawPointer(p, 100, 50);
  EXPECT_EQ(At(p, 100, 50), kPointerOutline);
  EXPECT_EQ(At(p, 101, 53), kPointerBody);  // inside the arrow's head
  EXPECT_EQ(At(p, 99, 50), kBackground);    // nothing left of or above the tip
  EXPECT_EQ(At(p, 100, 49), kBackground);
  EXPECT_EQ(At(p, 105, 50), kBackground);   // clear cells leave the screen showing
}

TEST(Pointer, ClippedAtEveryEdge) {
  struct Case {
    int x, y;
    int visibleCells;  // cells of the shape that land on the screen
  };
  auto cellsFrom = [](int firstRow, int firstColumn, int rows, int columns) {
    int n = 0;
    for (int r = firstRow; r < rows; ++r)
      for (int c = firstColumn; c < columns && kPointerShape[r][c] != '\0'; ++c) n += kPointerShape[r][c] != ' ';
    return n;
  };
  const Case cases[] = {
      {639, 349, 1},                                   // only the tip
      {635, 340, cellsFrom(0, 0, 10, 5)},              // right and bottom cut
      {-4, -6, cellsFrom(6, 4, kPointerHeight, kPointerWidth)},  // left and top cut
      {-20, 100, 0},                                   // wholly off the screen
      {300, 400, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> p = Picture();
    DrawPointer(p, c.x, c.y);
    int changed = 0;
    for (uint32_t v : p) changed += v != kBackground;
    EXPECT_EQ(changed, c.visibleCells) << c.x << "," << c.y;
  }
}

}  // namespace
}  // namespace hosts
