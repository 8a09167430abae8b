// FloodFill fills a small region within a window around the seed and gives
// larger ones to the fill over bit rows. Here the two are held against each
// other on seeded random screens: every shape is filled both ways from the
// same screen, and the whole screens must come out the same.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "machine/raster.h"
#include "screen.h"

namespace machinetest {
namespace {

using namespace machine;
using Pixels = std::vector<uint8_t>;

Pixels Snapshot() { return Pixels(machine::machine.pixels.begin(), machine::machine.pixels.end()); }
void Restore(const Pixels& pixels) { std::copy(pixels.begin(), pixels.end(), machine::machine.pixels.begin()); }

// Fills from the screen as it is both ways, and leaves FloodFill's result on
// the screen. On a difference, says where.
testing::AssertionResult FillsAgree(int x, int y, int fill, int border) {
  const Pixels before = Snapshot();
  const uint64_t frame = machine::machine.frame;
  FloodFillByBitRows(x, y, fill, border);
  const Pixels expected = Snapshot();
  const uint64_t expectedFrame = machine::machine.frame;
  Restore(before);
  machine::machine.frame = frame;
  FloodFill(x, y, fill, border);
  if (machine::machine.frame != expectedFrame) return testing::AssertionFailure() << "the frame count differs";
  auto [mismatch, unused] = std::mismatch(expected.begin(), expected.end(), machine::machine.pixels.begin());
  if (mismatch == expected.end()) return testing::AssertionSuccess();
  const long at = mismatch - expected.begin();
  return testing::AssertionFailure() << "pixel " << at % kScreenWidth << "," << at / kScreenWidth << " is "
                                     << int(machine::machine.pixels[static_cast<size_t>(at)]) << ", not " << int(*mismatch);
}

class Shapes {
 public:
  explicit Shapes(unsigned seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }

  // Often near a screen edge or corner, where the window is pushed inwards
  // and shapes are clipped.
  int Coordinate(int size) {
    switch (Below(4)) {
      case 0: return Between(-3, 10);
      case 1: return Between(size - 11, size + 2);
      default: return Below(size);
    }
  }

  // The screen under the shapes: one colour, and around (x, y) often
  // speckled with a few, including the colours the fill will use.
  void Background(int x, int y) {
    const int base = Below(16), speckles = Below(3) == 0 ? 0 : Between(1, 4), density = Between(2, 40);
    machine::machine.pixels.fill(static_cast<uint8_t>(base));
    for (int py = std::max(0, y - 24); py < std::min(kScreenHeight, y + 24); ++py)
      for (int px = std::max(0, x - 40); px < std::min(kScreenWidth, x + 40); ++px)
        if (speckles != 0 && Below(100) < density)
          machine::machine.pixels[static_cast<size_t>(py) * kScreenWidth + px] = static_cast<uint8_t>(Below(speckles + 1));
  }

  // A closed shape of the border colour around (x, y), sometimes with a gap
  // it leaks through, sometimes with a maze inside.
  void Shape(int x, int y, int border) {
    const int w = Between(0, 18), h = Between(0, 18);
    switch (Below(5)) {
      case 0:
        DrawCircle(x, y, Between(0, 10), border);
        break;
      case 1:
        DrawBox(x - w / 2, y - h / 2, x + w - w / 2, y + h - h / 2, border, -1);
        break;
      case 2:  // random walls inside a box
        DrawBox(x - w / 2, y - h / 2, x + w - w / 2, y + h - h / 2, border, -1);
        for (int i = 0; i < w * h / 3; ++i) DrawLine(x - w / 2 + Below(w + 1), y - h / 2 + Below(h + 1),
                                                     x - w / 2 + Below(w + 1), y - h / 2 + Below(h + 1), border);
        break;
      case 3:  // a serpentine of one-pixel corridors, up and down or to and fro
        DrawBox(x - w / 2, y - h / 2, x + w - w / 2, y + h - h / 2, border, -1);
        for (int k = 2; k < std::max(w, h); k += 2) {
          const bool upright = w > h, lower = k % 4 == 0;
          if (upright)
            DrawLine(x - w / 2 + k, y - h / 2 + (lower ? 2 : 0), x - w / 2 + k, y + h - h / 2 - (lower ? 0 : 2), border);
          else
            DrawLine(x - w / 2 + (lower ? 2 : 0), y - h / 2 + k, x + w - w / 2 - (lower ? 0 : 2), y - h / 2 + k, border);
        }
        break;
      default:  // a plus or a cross, open on all sides
        DrawLine(x - w, y, x + w, y, border);
        DrawLine(x, y - h, x, y + h, border);
        break;
    }
    if (Below(4) == 0) {  // a gap: a pixel of the shape's neighbourhood opened up
      const int gx = x + Between(-10, 10), gy = y + Between(-7, 7);
      if (gx >= 0 && gx < kScreenWidth && gy >= 0 && gy < kScreenHeight)
        machine::machine.pixels[static_cast<size_t>(gy) * kScreenWidth + gx] = static_cast<uint8_t>(Below(16));
    }
  }

 private:
  std::mt19937 random_;
};

// Moves (x, y) onto the first pixel of the border colour near it, if any.
void MoveOntoBorder(int& x, int& y, int border) {
  for (int dy = -5; dy <= 5; ++dy)
    for (int dx = -5; dx <= 5; ++dx)
      if (x + dx >= 0 && x + dx < kScreenWidth && y + dy >= 0 && y + dy < kScreenHeight &&
          PixelAt(x + dx, y + dy) == border) {
        x += dx;
        y += dy;
        return;
      }
}

// Small closed shapes, open ones that leak to the whole screen, shapes cut
// by the screen's edges and small mazes; seeds at their centres, beside
// them and on border pixels; fill and border colours equal, distinct, and
// the fill colour already present inside.
TEST(FloodFillWindow, AgreesWithTheBitRowFillOnRandomShapes) {
  Shapes shapes(2024);
  ResetMachine();
  SetGraphicsMode();
  for (int round = 0; round < 1500; ++round) {
    const int x = shapes.Coordinate(kScreenWidth), y = shapes.Coordinate(kScreenHeight);
    shapes.Background(x, y);
    const int border = shapes.Below(16);
    for (int n = shapes.Between(1, 3); n > 0; --n) shapes.Shape(x + shapes.Between(-4, 4), y + shapes.Between(-4, 4), border);
    const int fill = shapes.Below(3) == 0 ? border : shapes.Below(16);
    const int borderArgument = fill == border && shapes.Below(2) == 0 ? -1 : border;
    int sx = x + shapes.Between(-3, 3), sy = y + shapes.Between(-3, 3);
    if (shapes.Below(8) == 0) MoveOntoBorder(sx, sy, border);
    ASSERT_TRUE(FillsAgree(sx, sy, fill, borderArgument))
        << "round " << round << ": seed " << sx << "," << sy << " fill " << fill << " border " << borderArgument;
  }
}

// One-pixel corridors that wind up and down or to and fro: the far end of
// the region is many steps from the seed, and the region crosses each row
// or column many times.
TEST(FloodFillWindow, AgreesOnSerpentines) {
  ResetMachine();
  for (int size = 4; size <= 17; ++size)
    for (bool upright : {true, false})
      for (int border : {-1, 6}) {
        SetGraphicsMode();
        const int left = 200 - size / 2, top = 100 - size / 2;
        DrawBox(left, top, left + size, top + size, 6, -1);
        for (int k = 2; k < size; k += 2) {
          const int from = k % 4 == 0 ? 2 : 0, to = size - (k % 4 == 0 ? 0 : 2);
          if (upright)
            DrawLine(left + k, top + from, left + k, top + to, 6);
          else
            DrawLine(left + from, top + k, left + to, top + k, 6);
        }
        const int middle = size / 2 | 1;  // an odd offset: a corridor, both ways
        ASSERT_TRUE(FillsAgree(left + middle, top + middle, 6, border)) << size << (upright ? " upright" : " lying");
      }
}

// Boxes whose inside is a little smaller or larger than what a window
// around the seed can hold, with the seed anywhere inside, in the middle of
// the screen and against each of its edges.
TEST(FloodFillWindow, AgreesOnBoxesAboutTheWindowsSize) {
  ResetMachine();
  SetGraphicsMode();
  struct Place {
    int left, top;
  } places[] = {{300, 150}, {-1, 150}, {300, -1}, {-1, -1}, {kScreenWidth, 150}, {300, kScreenHeight}};
  for (const Place& place : places)
    for (int width = 12; width <= 18; ++width)
      for (int height = 4; height <= 9; ++height) {
        // Against the right or bottom edge the box ends just past it.
        const int left = place.left == kScreenWidth ? kScreenWidth - width : place.left;
        const int top = place.top == kScreenHeight ? kScreenHeight - height : place.top;
        for (int sy : {top + 1, top + height / 2, top + height - 1})
          for (int sx : {left + 1, left + width / 2, left + width - 1}) {
            FillBox(0, 0, 639, 349, 7);
            DrawBox(left, top, left + width, top + height, 8, -1);
            ASSERT_TRUE(FillsAgree(sx, sy, 15, 8)) << width << "x" << height << " at " << left << "," << top
                                                    << ", seed " << sx << "," << sy;
          }
      }
}

// The radio button's disc and dot as the window repaints them, at every
// place a window can put them, the screen's corners among them.
TEST(FloodFillWindow, AgreesOnTheRadioButtonsDiscAndDot) {
  ResetMachine();
  SetGraphicsMode();
  for (int y : {0, 1, 3, 4, 100, 345, 346, 348, 349})
    for (int x : {0, 2, 3, 4, 7, 8, 63, 64, 300, 631, 632, 635, 636, 639}) {
      FillBox(0, 0, 639, 349, 7);
      DrawCircle(x, y, 4, 8);
      ASSERT_TRUE(FillsAgree(x, y, 15, 8)) << x << "," << y;
      DrawCircle(x, y, 1, 0);
      ASSERT_TRUE(FillsAgree(x, y, 0, 0)) << x << "," << y;
    }
}

}  // namespace
}  // namespace machinetest
