// Where the 640 x 350 screen lands in the window, and where a host pointer
// position lands on the screen.
//
// The screen was made for a 4:3 monitor: its 350 lines fill the same height
// that 480 square pixels would, so each pixel is 48/35 as tall as it is wide.
#pragma once

namespace hosts {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct Size {
  int w = 0, h = 0;
  bool operator==(const Size&) const = default;
};

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// The pointer range the mouse driver holds positions to (inclusive).
struct PointerRange {
  int minX = 0, maxX = 639, minY = 0, maxY = 349;
};

// Height of the picture for a width of 4, and width for a height of 3.
constexpr int kAspectWidth = 4, kAspectHeight = 3;
// The picture at one host pixel per screen column: 640 x 480.
constexpr int kBaseWidth = 640, kBaseHeight = 480;

// The largest 4:3 rectangle that fits a drawable of w x h pixels, centred.
Rect DestinationRect(Size drawable);

// The size the screen is first enlarged to with nearest-neighbour: for each
// axis the smallest whole multiple of the screen that covers the
// destination, so the smooth step only ever shrinks by less than half and
// keeps the pixel edges crisp. Held to the renderer's largest texture.
Size PrescaleSize(Rect destination, int maxTexture);

// A pointer position in window points to a screen position. `window` is the
// window's size in points, `drawable` its size in pixels (larger on a
// high-density display); positions outside the picture land on its edge,
// and the result is held to the range the system set.
Point MapPointer(Point windowPoint, Size window, Size drawable, Rect destination, PointerRange range);

// The window point that MapPointer takes to the screen pixel `screen`, or,
// where a window point is larger than a pixel (a small picture), the one
// it takes nearest to it: how a host presses at a place of the screen
// through the same road as the person's pointer.
Point WindowPointFor(Point screen, Size window, Size drawable, Rect destination);

// True when the window point lies over the picture.
bool OverPicture(Point windowPoint, Size window, Size drawable, Rect destination);

// The starting window size for a display whose usable area is `usable`:
// 640 x 480 times the largest half-step factor that fits nine tenths of it,
// never below 640 x 480. An unknown area (0 x 0) gives 960 x 720.
Size DefaultWindowSize(Size usable);

// The largest whole scale of 640 x 480 no larger than `scale` that fits the
// usable area, at least 1; `scale` itself when the area is unknown (0 x 0).
int ScaleThatFits(int scale, Size usable);

}  // namespace hosts
