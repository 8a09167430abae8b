// Where the screen was written: the machine's region of writes covers every
// pixel an operation changed and stays within what the operation could
// reach; the host's watch compares only there and reports just where the
// pixels differ, so a copy kept from its reports alone equals the screen.
#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "hosts/common/showing.h"
#include "machine/host.h"
#include "screen.h"

namespace machinetest {
namespace {

using namespace machine;

bool Inside(const ScreenRect& r, int x, int y) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; }
bool Covers(const ScreenRegion& region, int x, int y) {
  const auto rects = region.Rects();
  return std::any_of(rects.begin(), rects.end(), [&](const ScreenRect& r) { return Inside(r, x, y); });
}
std::string Text(const ScreenRect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

using Pixels = std::vector<uint8_t>;
Pixels Snapshot() { return Pixels(machine::machine.pixels.begin(), machine::machine.pixels.end()); }

void Noise(std::mt19937& random) {
  for (uint8_t& p : machine::machine.pixels) p = static_cast<uint8_t>(random() % 16);
}

// The pixels in which the screen differs from `before`.
Points Differing(const Pixels& before) {
  Points differ;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (PixelAt(x, y) != before[static_cast<size_t>(y) * kScreenWidth + x]) differ.insert({x, y});
  return differ;
}

// Each operation on a screen of noise (after its set-up, which may draw
// what it needs), with the rectangle of the screen it could reach and the
// most pixels its writes may hold together: a drag outline's box holds its
// four sides, not what lies between them.
TEST(ScreenWrites, EachOperationIsCoveredWhereItChangedPixelsAndNoFurther) {
  static const char kStamped[] = "R20D10L20U10";
  static const char kInterpreted[] = "C4R20D10";
  std::vector<uint32_t> block(BlockElements(40, 30));
  Ink ink;
  struct Case {
    const char* what;
    std::function<void()> setUp, operation;
    ScreenRect reach;
    long long mostPixels;  // 0: the reach's
  } cases[] = {
      {"sloped line, off the left edge", {}, [] { DrawLine(-20, 10, 100, 60, 14); }, {0, 10, 101, 51}, 0},
      {"row", {}, [] { DrawLine(5, 5, 600, 5, 3); }, {5, 5, 596, 1}, 0},
      {"column, off the bottom", {}, [] { DrawLine(300, 340, 300, 400, 3); }, {300, 340, 1, 10}, 0},
      {"dotted box", {}, [] { DrawBox(100, 50, 300, 200, 15, 1); }, {100, 50, 201, 151}, 2 * 201 + 2 * 151},
      {"solid box off the top", {}, [] { DrawBox(10, -5, 50, 20, 2, -1); }, {10, 0, 41, 21}, 41 + 21 + 21},
      {"stacked outlines",
       {},
       [] {
         const Outline border[] = {{200, 100, 400, 250, 8}, {201, 101, 399, 249, 15}, {202, 102, 398, 248, 7}};
         DrawBoxes(border);
       },
       {200, 100, 201, 151},
       2 * 3 * (201 + 151)},
      {"filled box off the corner", {}, [] { FillBox(600, 300, 700, 400, 5); }, {600, 300, 40, 50}, 0},
      {"circle off the left edge", {}, [] { DrawCircle(2, 100, 10, 12); }, {0, 93, 13, 15}, 0},
      {"small flood fill",
       [] {
         FillBox(50, 50, 80, 80, 7);
         DrawCircle(60, 60, 4, 8);
       },
       [] { FloodFill(60, 60, 15, 8); },
       {52, 56, 16, 8},
       0},
      {"large flood fill",
       [] {
         FillBox(90, 90, 410, 310, 1);
         DrawBox(100, 100, 400, 300, 15, -1);
       },
       [] { FloodFill(200, 200, 4, 15); },
       {101, 101, 299, 199},
       0},
      {"restored block, partly off the screen",
       [&] { SaveBlock(20, 20, 59, 49, block); },
       [&] { RestoreBlock(-5, 330, block); },
       {0, 330, 35, 20},
       0},
      {"stamped strokes",
       {},
       [] { PlacePen(50, 50), DrawStrokes(kStamped); },
       {50, 50, 21, 11},
       0},
      {"interpreted strokes",
       {},
       [] { PlacePen(50, 50), DrawStrokes(kInterpreted); },
       {50, 50, 21, 11},
       0},
      {"text in graphics mode",
       {},
       [] {
         machine::machine.cursorRow = machine::machine.cursorColumn = 0;
         PrintLine("AB");
       },
       {0, 0, 16, 14},
       0},
      {"ink",
       [&] {
         MarkScreen();
         DrawLine(10, 10, 40, 30, 9);
         TakeInk(ink);
         FillBox(0, 0, 100, 100, 6);
       },
       [&] { DrawInk(ink); },
       {10, 10, 31, 21},
       0},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetMachine();
    SetGraphicsMode();
    Noise(random);
    if (c.setUp) c.setUp();
    hosts::PixelsWatch watch;
    const uint64_t seen = hosts::PixelsVersion(watch);  // the first look copies the whole screen
    hosts::TakeChangedPixels(watch);
    const Pixels before = Snapshot();
    c.operation();
    const ScreenRegion written = machine::machine.written;
    const Points differ = Differing(before);
    ASSERT_FALSE(differ.empty());

    long long pixels = 0;
    for (const ScreenRect& r : written.Rects()) {
      pixels += static_cast<long long>(r.w) * r.h;
      EXPECT_TRUE(Inside(c.reach, r.x, r.y) && Inside(c.reach, r.x + r.w - 1, r.y + r.h - 1)) << Text(r);
    }
    EXPECT_LE(pixels, c.mostPixels ? c.mostPixels : static_cast<long long>(c.reach.w) * c.reach.h);
    for (const Point& p : differ) ASSERT_TRUE(Covers(written, p.first, p.second)) << p.first << "," << p.second;

    // The watch: a new version, and rectangles that hold every changed
    // pixel and have one on each of their four edges.
    EXPECT_EQ(hosts::PixelsVersion(watch), seen + 1);
    const ScreenRegion changed = hosts::TakeChangedPixels(watch);
    for (const Point& p : differ) ASSERT_TRUE(Covers(changed, p.first, p.second)) << p.first << "," << p.second;
    for (const ScreenRect& r : changed.Rects()) {
      auto edge = [&](auto on) { return std::any_of(differ.begin(), differ.end(), on); };
      EXPECT_TRUE(edge([&](const Point& p) { return p.second == r.y && Inside(r, p.first, p.second); })) << Text(r);
      EXPECT_TRUE(edge([&](const Point& p) { return p.second == r.y + r.h - 1 && Inside(r, p.first, p.second); }));
      EXPECT_TRUE(edge([&](const Point& p) { return p.first == r.x && Inside(r, p.first, p.second); })) << Text(r);
      EXPECT_TRUE(edge([&](const Point& p) { return p.first == r.x + r.w - 1 && Inside(r, p.first, p.second); }));
    }
    EXPECT_TRUE(std::equal(watch.lastPixels.begin(), watch.lastPixels.end(), machine::machine.pixels.begin()));

    // The same operation again writes what the pixels hold: no new version,
    // nothing to present.
    c.operation();
    EXPECT_EQ(hosts::PixelsVersion(watch), seen + 1) << "a rewrite with the same pixels";
    EXPECT_TRUE(hosts::TakeChangedPixels(watch).Empty());
  }
}

// A reset and each change of mode count as a write of the whole screen:
// whatever the watch saw before, it compares everything again.
TEST(ScreenWrites, AResetOrAModeChangeIsAWriteOfTheWholeScreen) {
  const ScreenRegion whole = ScreenRegion::WholeScreen();
  ASSERT_EQ(whole.Rects().size(), 1u);
  EXPECT_EQ(whole.Rects()[0], (ScreenRect{0, 0, kScreenWidth, kScreenHeight}));
  for (auto change : {+[] { ResetMachine(); }, +[] { SetGraphicsMode(); }, +[] { SetTextMode(); }}) {
    ResetMachine();
    SetGraphicsMode();
    FillBox(0, 0, 639, 349, 9);
    TakeScreenWrites();
    change();
    const ScreenRegion written = TakeScreenWrites();
    ASSERT_EQ(written.Rects().size(), 1u);
    EXPECT_EQ(written.Rects()[0], whole.Rects()[0]);
    EXPECT_TRUE(TakeScreenWrites().Empty()) << "taken, the writes start again from nothing";
  }
}

// Many operations of every size between looks of irregular spacing, more
// than the region holds rectangles, and presents at other moments: a
// picture the host keeps only from what each present took equals the
// screen, and so does the watch's own copy at every look.
TEST(ScreenWrites, AHostCopyKeptFromThePartsPresentedEqualsTheScreen) {
  ResetMachine();
  SetGraphicsMode();
  std::mt19937 random(11);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  std::vector<uint32_t> block(BlockElements(64, 64));
  SaveBlock(0, 0, 63, 63, block);
  hosts::PixelsWatch watch;
  Pixels host(machine::machine.pixels.size(), 0xFF);  // nothing presented yet
  auto present = [&] {
    const ScreenRegion changed = hosts::TakeChangedPixels(watch);
    for (const ScreenRect& r : changed.Rects())
      for (int y = r.y; y < r.y + r.h; ++y)
        std::copy_n(watch.lastPixels.begin() + y * kScreenWidth + r.x, r.w, host.begin() + y * kScreenWidth + r.x);
  };
  for (int step = 0; step < 3000; ++step) {
    const int x = below(700) - 30, y = below(400) - 25, size = below(4) == 0 ? below(300) : below(12);
    const int colour = below(3);  // few colours: many writes leave pixels as they were
    switch (below(6)) {
      case 0: FillBox(x, y, x + size, y + size / 2, colour); break;
      case 1: DrawLine(x, y, x + size, y + below(40) - 20, colour); break;
      case 2: DrawBox(x, y, x + size, y + size, colour, below(2) ? -1 : 1); break;
      case 3: DrawCircle(x, y, size / 4, colour); break;
      case 4: RestoreBlock(x, y, block); break;
      case 5: SaveBlock(x, y, x + 63, y + 63, block); break;
    }
    if (below(5) == 0) {
      hosts::PixelsVersion(watch);
      ASSERT_TRUE(std::equal(watch.lastPixels.begin(), watch.lastPixels.end(), machine::machine.pixels.begin()))
          << "step " << step;
    }
    if (below(40) == 0) present();
  }
  hosts::PixelsVersion(watch);
  present();
  EXPECT_TRUE(std::equal(host.begin(), host.end(), machine::machine.pixels.begin()));
}

}  // namespace
}  // namespace machinetest
