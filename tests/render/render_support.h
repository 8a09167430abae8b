// Shared fixture and pixel helpers for the rendering tests. Screen regions
// are compared as rows of hex digits, one colour number per pixel, so a
// failing comparison shows the picture.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.h"
#include "services/state.h"

namespace rendertest {

using Rows = std::vector<std::string>;

// A fresh machine in graphics mode and empty tables, the pointer visible.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// The region's pixels as hex digits ('-' for a pixel off the screen).
Rows Art(int x, int y, int w, int h);

// A pattern of '#' (ink) and '.' (paper) turned into colour digits.
Rows Paint(const Rows& pattern, int ink, int paper);

// Glyph patterns placed on a paper of w x h: each at its cell offset from the
// region's top-left corner; '#' pixels take the glyph's ink.
struct Placed {
  const Rows* pattern;
  int dx, dy, ink;
};
Rows Compose(int w, int h, int paper, const std::vector<Placed>& glyphs);

// Fills the whole screen with one colour.
void Clear(int colour);

// Compares the screen with a palette PNG under tests/render/golden/. On a
// mismatch, writes <name>.actual.png and <name>.diff.png (differing pixels
// in white on black) into the build directory and says where.
::testing::AssertionResult MatchesGolden(const std::string& name);

}  // namespace rendertest
