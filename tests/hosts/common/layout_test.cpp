// Where the picture lands in the window and where the host pointer lands on
// the screen, worked out from the 4:3 shape and the 640 x 350 screen.
#include "hosts/common/layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace hosts {
namespace {

TEST(DestinationRect, LargestCentred4to3Rectangle) {
  struct Case {
    Size drawable;
    Rect expected;
  };
  const Case cases[] = {
      {{640, 480}, {0, 0, 640, 480}},          // exactly 4:3
      {{1280, 960}, {0, 0, 1280, 960}},
      {{1920, 1080}, {240, 0, 1440, 1080}},    // wide: bars left and right
      {{800, 800}, {0, 100, 800, 600}},        // tall: bars above and below
      {{641, 480}, {0, 0, 640, 480}},          // one spare column stays at the right
      {{1001, 751}, {0, 0, 1001, 751}},        // 750.75 rounds to 751
      {{2560, 1600}, {213, 0, 2133, 1600}},    // 2133.3 wide on a 16:10 high-density panel
      {{0, 480}, {}},                          // minimised
  };
  for (const Case& c : cases)
    EXPECT_EQ(DestinationRect(c.drawable), c.expected) << c.drawable.w << "x" << c.drawable.h;
}

TEST(PrescaleSize, SmallestWholeMultipleCoveringTheDestination) {
  struct Case {
    Rect destination;
    int maxTexture;
    Size expected;
  };
  const Case cases[] = {
      {{0, 0, 640, 480}, 0, {640, 700}},       // 480 / 350 rounds up to 2
      {{0, 0, 1280, 960}, 0, {1280, 1050}},
      {{240, 0, 1440, 1080}, 16384, {1920, 1400}},
      {{0, 0, 1920, 1400}, 16384, {1920, 1400}},  // exact multiples: no smoothing needed
      {{0, 0, 320, 240}, 0, {640, 350}},       // smaller than the screen: never below 1
      {{0, 0, 3840, 2880}, 2048, {1920, 1750}},  // held to the largest texture
  };
  for (const Case& c : cases)
    EXPECT_EQ(PrescaleSize(c.destination, c.maxTexture), c.expected) << c.destination.w << "x" << c.destination.h;
}

TEST(MapPointer, WindowPointsToScreenPixels) {
  const PointerRange full;
  struct Case {
    const char* what;
    Point point;
    Size window, drawable;
    PointerRange range;
    Point expected;
  };
  const Size w960{960, 720}, w640{640, 480}, d1280{1280, 960}, wide{1000, 480};
  const Case cases[] = {
      {"top-left", {0, 0}, w960, w960, full, {0, 0}},
      {"bottom-right", {959, 719}, w960, w960, full, {639, 349}},
      {"middle", {480, 360}, w960, w960, full, {320, 175}},
      {"second column starts at 1.5 points", {1, 2}, w960, w960, full, {1, 1}},
      {"outside the window while captured", {-5, 800}, w960, w960, full, {0, 349}},
      {"high density: points are two pixels", {320, 240}, w640, d1280, full, {320, 175}},
      {"high density: last point", {639, 479}, w640, d1280, full, {639, 349}},
      {"left bar", {100, 240}, wide, wide, full, {0, 175}},
      {"right bar", {900, 240}, wide, wide, full, {639, 175}},
      {"first picture point beside the bar", {180, 0}, wide, wide, full, {0, 0}},
      {"last picture point beside the bar", {819, 479}, wide, wide, full, {639, 349}},
      {"held to the range: below", {0, 0}, w960, w960, {100, 200, 50, 60}, {100, 50}},
      {"held to the range: above", {959, 719}, w960, w960, {100, 200, 50, 60}, {200, 60}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MapPointer(c.point, c.window, c.drawable, DestinationRect(c.drawable), c.range), c.expected) << c.what;
}

// Every screen pixel is pressed where the pointer lands on it; where a
// window point is wider than a pixel, the nearest pixel a point reaches.
TEST(WindowPointFor, LandsOnThePixelThroughMapPointer) {
  struct Case {
    const char* what;
    Size window, drawable;
    int mostOff;  // pixels a landing may miss by
  };
  const Case cases[] = {
      {"whole points", {1280, 960}, {1280, 960}, 0},
      {"bars beside, an odd scale", {1277, 803}, {1277, 803}, 0},
      {"high density", {640, 480}, {1280, 960}, 0},
      {"fractional density", {853, 640}, {1280, 960}, 0},
      {"a phone: a point is 1.6 pixels", {390, 293}, {1170, 879}, 1},
      {"smaller than the screen", {320, 240}, {320, 240}, 1},
  };
  const PointerRange full;
  for (const Case& c : cases) {
    const Rect d = DestinationRect(c.drawable);
    int worst = 0;
    for (int y = 0; y < 350; ++y)
      for (int x = 0; x < 640; ++x) {
        Point landed = MapPointer(WindowPointFor({x, y}, c.window, c.drawable, d), c.window, c.drawable, d, full);
        worst = std::max({worst, std::abs(landed.x - x), std::abs(landed.y - y)});
      }
    EXPECT_LE(worst, c.mostOff) << c.what;
  }
}

TEST(OverPicture, BarsAreOutside) {
  const Size wide{1000, 480};
  const Rect d = DestinationRect(wide);  // x 180 to 819
  EXPECT_FALSE(OverPicture({179, 240}, wide, wide, d));
  EXPECT_TRUE(OverPicture({180, 240}, wide, wide, d));
  EXPECT_TRUE(OverPicture({819, 479}, wide, wide, d));
  EXPECT_FALSE(OverPicture({820, 240}, wide, wide, d));
  EXPECT_FALSE(OverPicture({500, 480}, wide, wide, d));
  // A high-density window: point 639 is pixels 1278-1279 of 1280.
  EXPECT_TRUE(OverPicture({639, 479}, {640, 480}, {1280, 960}, DestinationRect({1280, 960})));
}

TEST(DefaultWindowSize, HalfStepsOf640x480InNineTenthsOfTheDisplay) {
  struct Case {
    Size usable, expected;
  };
  const Case cases[] = {
      {{1920, 1040}, {960, 720}},    // 2x would need 960 rows of 936
      {{1280, 1024}, {960, 720}},
      {{2560, 1400}, {1600, 1200}},  // 2.5x
      {{800, 600}, {640, 480}},
      {{640, 480}, {640, 480}},      // never below the picture's own size
      {{7680, 4320}, {2560, 1920}},  // at most 4x
      {{0, 0}, {960, 720}},          // display size unknown
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultWindowSize(c.usable), c.expected) << c.usable.w << "x" << c.usable.h;
}

TEST(ScaleThatFits, TheScaleAskedForHeldToTheDisplay) {
  struct Case {
    int scale;
    Size usable;
    int expected;
  };
  const Case cases[] = {
      {8, {1280, 1024}, 2},  // 5120 x 3840 held to 1280 x 960
      {2, {1280, 1024}, 2},  // fits as asked
      {1, {1280, 1024}, 1},
      {3, {1920, 1440}, 3},  // exactly the display
      {3, {1919, 1440}, 2},  // one column short
      {3, {2560, 1439}, 2},  // one row short
      {2, {600, 400}, 1},    // never below one
      {8, {0, 0}, 8},        // display size unknown
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaleThatFits(c.scale, c.usable), c.expected) << c.scale << " on " << c.usable.w << "x" << c.usable.h;
}

}  // namespace
}  // namespace hosts
