// Shared helpers of the machine tests: a fresh machine in graphics mode and
// the screen read back as sets of pixels.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "machine/machine.h"

namespace machinetest {

using Point = std::pair<int, int>;  // x, y
using Points = std::set<Point>;

// Every pixel whose colour is not `background`.
inline Points PixelsNot(uint8_t background = 0) {
  Points lit;
  for (int y = 0; y < machine::kScreenHeight; ++y)
    for (int x = 0; x < machine::kScreenWidth; ++x)
      if (machine::PixelAt(x, y) != background) lit.insert({x, y});
  return lit;
}

inline Points Horizontal(int y, int x0, int x1) {
  Points p;
  for (int x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}

inline Points Vertical(int x, int y0, int y1) {
  Points p;
  for (int y = y0; y <= y1; ++y) p.insert({x, y});
  return p;
}

inline Points Join(std::initializer_list<Points> parts) {
  Points all;
  for (const Points& p : parts) all.insert(p.begin(), p.end());
  return all;
}

class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    machine::ResetMachine();
    machine::SetGraphicsMode();
  }
};

}  // namespace machinetest
