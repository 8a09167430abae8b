/*
 * Works out where the picture lies in the window and carries pointer positions between window
 * points and the 640 x 350 screen. The rectangle from DestinationRect feeds the other steps, and
 * both directions of the pointer mapping need the same one to agree. WindowPointFor searches
 * through MapPointer itself, so a change to the mapping carries over to the way back. Nothing is
 * kept between calls.
 */
#include "hosts/common/layout.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "machine/host.h"

namespace hosts {

namespace {

constexpr double kUsableShare = 0.9;  // leave room for the window frame and panels
constexpr int kMaxHalfSteps = 8;      // up to four times 640 x 480
constexpr int kUnknownHalfSteps = 3;  // 1.5 times 640 x 480

// Drawable pixel position of a window point, at the point's centre.
double ToPixels(int point, int windowSize, int drawableSize) {
  // With no window size known, points count as pixels, which also avoids a division by zero.
  if (windowSize <= 0) return point + 0.5;
  return (point + 0.5) * drawableSize / windowSize;
}

}  // namespace

Rect DestinationRect(Size drawable) {
  if (drawable.w <= 0 || drawable.h <= 0) return {};
  Rect r;
  // Cross-multiplied to stay in integers: 1000 x 600 compares 3000 with 2400, so the height limits
  // and the picture is 800 x 600 at x = 100.
  if (drawable.w * kAspectHeight <= drawable.h * kAspectWidth) {
    r.w = drawable.w;
    r.h = (drawable.w * kAspectHeight + kAspectWidth / 2) / kAspectWidth;
  } else {
    r.h = drawable.h;
    r.w = (drawable.h * kAspectWidth + kAspectHeight / 2) / kAspectHeight;
  }
  r.x = (drawable.w - r.w) / 2;
  r.y = (drawable.h - r.h) / 2;
  return r;
}

Size PrescaleSize(Rect destination, int maxTexture) {
  auto axis = [maxTexture](int wanted, int screen) {
    // Rounds up: a 960 x 720 destination gives factors 2 and 3, so 1280 x 1050.
    int factor = std::max(1, (wanted + screen - 1) / screen);
    if (maxTexture > 0) factor = std::max(1, std::min(factor, maxTexture / screen));
    return factor * screen;
  };
  return {axis(destination.w, machine::kScreenWidth), axis(destination.h, machine::kScreenHeight)};
}

Point MapPointer(Point windowPoint, Size window, Size drawable, Rect destination, PointerRange range) {
  if (destination.w <= 0 || destination.h <= 0) return {range.minX, range.minY};
  double px = ToPixels(windowPoint.x, window.w, drawable.w);
  double py = ToPixels(windowPoint.y, window.h, drawable.h);
  int x = static_cast<int>(std::floor((px - destination.x) * machine::kScreenWidth / destination.w));
  int y = static_cast<int>(std::floor((py - destination.y) * machine::kScreenHeight / destination.h));
  x = std::clamp(x, 0, machine::kScreenWidth - 1);
  y = std::clamp(y, 0, machine::kScreenHeight - 1);
  // The system's range applies after the screen's edges; each minimum must not exceed its maximum,
  // as std::clamp requires.
  return {std::clamp(x, range.minX, range.maxX), std::clamp(y, range.minY, range.maxY)};
}

Point WindowPointFor(Point screen, Size window, Size drawable, Rect destination) {
  const PointerRange whole;
  auto axis = [&](int want, int windowSize, int drawableSize, int origin, int size, int cells, bool horizontal) {
    // The window point over the pixel's middle, then the neighbours either
    // side, as the rounding on the way back may land one off.
    double middle = origin + (want + 0.5) * size / cells;
    double scale = windowSize > 0 && drawableSize > 0 ? double(windowSize) / drawableSize : 1.0;
    // Inverts ToPixels: for column 100 of a 1280-pixel picture filling a 640-point window, the
    // middle is 201, and 201 * 0.5 - 0.5 gives point 100.
    int guess = static_cast<int>(std::lround(middle * scale - 0.5));
    int best = guess, bestOff = -1;
    for (int p : {guess, guess - 1, guess + 1, guess - 2, guess + 2}) {
      Point probe = horizontal ? Point{p, 0} : Point{0, p};
      Point landed = MapPointer(probe, window, drawable, destination, whole);
      int off = std::abs((horizontal ? landed.x : landed.y) - want);
      // Only a strictly nearer landing replaces the best, so on a tie the earlier candidate stays,
      // the guess first.
      if (bestOff < 0 || off < bestOff) best = p, bestOff = off;
    }
    return best;
  };
  return {axis(screen.x, window.w, drawable.w, destination.x, destination.w, machine::kScreenWidth, true),
          axis(screen.y, window.h, drawable.h, destination.y, destination.h, machine::kScreenHeight, false)};
}

bool OverPicture(Point windowPoint, Size window, Size drawable, Rect destination) {
  double px = ToPixels(windowPoint.x, window.w, drawable.w);
  double py = ToPixels(windowPoint.y, window.h, drawable.h);
  // The far edges are excluded, so an empty destination holds no point.
  return px >= destination.x && px < destination.x + destination.w && py >= destination.y &&
         py < destination.y + destination.h;
}

Size DefaultWindowSize(Size usable) {
  int steps = kUnknownHalfSteps;
  if (usable.w > 0 && usable.h > 0) {
    double room = std::min(usable.w * kUsableShare / kBaseWidth, usable.h * kUsableShare / kBaseHeight);
    // 1920 x 1080 has room for 2.7 widths but only 2.025 heights: 4 half steps, so 1280 x 960.
    steps = std::clamp(static_cast<int>(std::floor(room * 2)), 2, kMaxHalfSteps);
  }
  return {kBaseWidth * steps / 2, kBaseHeight * steps / 2};
}

int ScaleThatFits(int scale, Size usable) {
  if (usable.w <= 0 || usable.h <= 0) return scale;
  int fits = std::min(usable.w / kBaseWidth, usable.h / kBaseHeight);
  // The upper bound is raised to 1 because std::clamp needs it no lower than the lower one.
  return std::clamp(fits, 1, std::max(scale, 1));
}

}  // namespace hosts
