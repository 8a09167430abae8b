// The enlarged picture redrawn only where each change reaches equals the
// whole picture enlarged again, at sizes that shrink, keep and grow the
// whole-factor copy; and a change reaches no further than its neighbours.
#include "hosts/common/enlarge.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "hosts/common/showing.h"

namespace hosts {
namespace {

TEST(Enlargement, RedrawnWhereChangesReachItEqualsTheWholeRedrawn) {
  std::mt19937 random(3);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const SpreadPalette palette = Spread(kArgbColours);
  for (const Size size : {Size{1280, 960}, Size{1440, 1080}, Size{1001, 751}, Size{320, 240}, Size{2000, 1500}}) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    const Enlargement e = MakeEnlargement(size, PrescaleSize({0, 0, size.w, size.h}, 0));
    std::vector<uint8_t> screen(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight, 3);
    std::vector<uint32_t> shown(static_cast<size_t>(size.w) * size.h), whole(shown.size());
    Enlarge(e, screen, palette, {0, 0, size.w, size.h}, shown.data(), size.w);
    for (int change = 0; change < 300; ++change) {
      // Mostly small changes (a dot, a highlight), some at the edges.
      machine::ScreenRect r{below(650) - 5, below(360) - 5, 1 + below(below(8) == 0 ? 200 : 6), 1 + below(6)};
      r.w = std::min(r.x + r.w, machine::kScreenWidth) - std::max(r.x, 0), r.x = std::max(r.x, 0);
      r.h = std::min(r.y + r.h, machine::kScreenHeight) - std::max(r.y, 0), r.y = std::max(r.y, 0);
      if (r.w <= 0 || r.h <= 0) continue;
      const uint8_t colour = static_cast<uint8_t>(below(16));
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) screen[static_cast<size_t>(y) * machine::kScreenWidth + x] = colour;
      const Rect reach = Reach(e, r);
      // A change of one pixel shows on the pixels it covers and one more around.
      const double across = double(size.w) / machine::kScreenWidth, down = double(size.h) / machine::kScreenHeight;
      EXPECT_LE(reach.w, (r.w + 2) * across + 2);
      EXPECT_LE(reach.h, (r.h + 2) * down + 2);
      Enlarge(e, screen, palette, reach, shown.data(), size.w);
    }
    Enlarge(e, screen, palette, {0, 0, size.w, size.h}, whole.data(), size.w);
    EXPECT_TRUE(shown == whole);
  }
}

}  // namespace
}  // namespace hosts
