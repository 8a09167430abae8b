// What the window and the page show and when: the pixels' version, the
// pointer in what is shown, the quiet-poll count and the picture.
#include "hosts/common/showing.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hosts/common/pointer.h"
#include "machine/machine.h"

namespace hosts {
namespace {

void ShowDriverPointer() {
  int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  machine::MouseCall(ax, bx, cx, dx);
}

// The count moves on every write; the version only when a pixel changed.
TEST(Showing, PixelsVersionRisesOnlyWhenThePixelsDiffer) {
  machine::ResetMachine();
  machine::SetGraphicsMode();
  PixelsWatch watch;
  const uint64_t first = PixelsVersion(watch);
  EXPECT_EQ(PixelsVersion(watch), first) << "nothing was written";
  const uint64_t changes = machine::ScreenChanges();
  machine::FillBox(10, 10, 20, 20, 0);  // black on black
  ASSERT_GT(machine::ScreenChanges(), changes);
  EXPECT_EQ(PixelsVersion(watch), first) << "a write that left the pixels as they were";
  machine::FillBox(10, 10, 20, 20, 4);
  EXPECT_EQ(PixelsVersion(watch), first + 1);
  machine::DrawLine(0, 0, 5, 0, 15);
  machine::DrawLine(0, 0, 5, 0, 0);  // two writes between looks that undo each other
  EXPECT_EQ(PixelsVersion(watch), first + 1);
}

// A hidden pointer is shown nowhere, so moving it needs no present; a shown
// one does, and so does a change of the screen or of the visibility.
TEST(Showing, WhatNeedsAPresent) {
  machine::ResetMachine();
  Presenting p;
  EXPECT_TRUE(NeedsPresent(p, NowShowing(1))) << "the first present is always due";
  Presented(p, NowShowing(1));
  EXPECT_FALSE(NeedsPresent(p, NowShowing(1)));
  machine::HostMouseMove(40, 30);
  EXPECT_FALSE(NeedsPresent(p, NowShowing(1))) << "the pointer is hidden";
  EXPECT_TRUE(NeedsPresent(p, NowShowing(2)));
  ShowDriverPointer();
  EXPECT_TRUE(NeedsPresent(p, NowShowing(1)));
  EXPECT_EQ(NowShowing(1), (Shown{1, true, 40, 30}));
  Presented(p, NowShowing(1));
  machine::HostMouseMove(41, 30);
  EXPECT_TRUE(NeedsPresent(p, NowShowing(1)));
  p.mustPresent = true;  // the window was exposed
  Presented(p, NowShowing(1));
  EXPECT_FALSE(NeedsPresent(p, NowShowing(1)));
}

TEST(Showing, QuietOnceEveryPollOfAStretchFoundNothingNew) {
  machine::ResetMachine();
  Presenting p;
  const Shown still = NowShowing(5);
  EXPECT_FALSE(CountQuiet(p, false, still)) << "what is shown changed from the start";
  for (int poll = 1; poll < kQuietPolls; ++poll) ASSERT_FALSE(CountQuiet(p, false, still)) << poll;
  EXPECT_TRUE(CountQuiet(p, false, still));
  EXPECT_TRUE(Quiet(p));
  EXPECT_FALSE(CountQuiet(p, true, still)) << "input handed over";
  for (int poll = 1; poll < kQuietPolls; ++poll) CountQuiet(p, false, still);
  EXPECT_FALSE(CountQuiet(p, false, NowShowing(6))) << "the screen changed";
  Woken(p);
  EXPECT_FALSE(Quiet(p));
}

TEST(Showing, FillPictureGivesEachColourAsAskedWithThePointerOver) {
  machine::ResetMachine();
  machine::SetGraphicsMode();
  machine::FillBox(0, 0, 639, 349, 4);
  machine::FillBox(600, 300, 610, 310, 14);
  std::vector<uint32_t> picture(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight);
  auto at = [&](int x, int y) { return picture[static_cast<size_t>(y) * machine::kScreenWidth + x]; };
  FillPicture(picture, kArgbColours);
  EXPECT_EQ(at(100, 100), 0xFFAA0000u);
  EXPECT_EQ(at(605, 305), 0xFFFFFF55u);
  std::array<uint32_t, 16> numbers{};
  for (uint32_t i = 0; i < 16; ++i) numbers[i] = i;
  FillPicture(picture, numbers);
  EXPECT_EQ(at(100, 100), 4u) << "pointer hidden: nothing over the screen";
  machine::HostMouseMove(100, 100);
  ShowDriverPointer();
  FillPicture(picture, numbers);
  EXPECT_EQ(at(100, 100), kPointerOutline);
  EXPECT_EQ(at(99, 100), 4u);
  EXPECT_EQ(machine::PixelAt(100, 100), 4) << "the pointer never goes into the screen";
}

// The picture a host presents from, brought up to date at irregular moments
// while the screen is drawn on and the pointer moves, shows and hides: it
// is always the screen with the pointer over it, and a copy that takes only
// the parts each update names keeps equal to it.
TEST(Showing, TheShownPictureChangesOnlyWhereAnUpdateSaysSo) {
  machine::ResetMachine();
  machine::SetGraphicsMode();
  std::mt19937 random(9);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  PixelsWatch watch;
  ShownPicture shown;
  std::vector<uint8_t> presented(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight, 0xFF);
  for (int step = 0; step < 2000; ++step) {
    const int x = below(660) - 10, y = below(370) - 10;
    switch (below(5)) {
      case 0: machine::FillBox(x, y, x + below(30), y + below(10), below(3)); break;
      case 1: machine::DrawLine(x, y, x + below(100), y, below(3)); break;
      case 2: machine::HostMouseMove(below(640), below(350)); break;
      case 3: {
        int16_t ax = below(2) ? 1 : 2, bx = 0, cx = 0, dx = 0;  // show or hide the pointer
        machine::MouseCall(ax, bx, cx, dx);
        break;
      }
      default: break;
    }
    if (below(4) != 0) continue;
    PixelsVersion(watch);
    const bool paints = below(8) != 0;
    const machine::ScreenRegion changed = UpdateShown(shown, watch, paints);
    for (const machine::ScreenRect& r : changed.Rects())
      for (int row = r.y; row < r.y + r.h; ++row)
        for (int column = r.x; column < r.x + r.w; ++column) {
          const size_t i = static_cast<size_t>(row) * machine::kScreenWidth + column;
          presented[i] = shown.pixels[i];
        }
    // The whole picture drawn afresh: the screen, the pointer over it.
    std::vector<uint8_t> expected(machine::ScreenPixels().begin(), machine::ScreenPixels().end());
    if (paints && machine::PointerVisible()) DrawPointer(std::span(expected), machine::PointerAt().x, machine::PointerAt().y);
    ASSERT_TRUE(expected == shown.pixels) << "step " << step;
    ASSERT_TRUE(presented == shown.pixels) << "step " << step;
  }
}

}  // namespace
}  // namespace hosts
