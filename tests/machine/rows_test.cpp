// The row operations on both their paths (16-byte vectors, and 32-byte
// vectors where this processor has them): runs of one colour, and rows
// packed two pixels a byte, for every length around the vector steps, with
// guard bytes on both sides that must stay as they were.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "machine/raster.h"

namespace machinetest {
namespace {

using machine::wideVectors;

constexpr int kGuard = 40;
constexpr uint8_t kGuardByte = 0xA5;
constexpr int kLongest = 300;

class Rows : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !machine::ProcessorHasWideVectors()) GTEST_SKIP() << "this processor has no 32-byte vectors";
    saved = wideVectors;
    wideVectors = GetParam();
  }
  void TearDown() override { wideVectors = saved; }
  bool saved = false;
};

TEST_P(Rows, RunsFillExactlyTheirPixels) {
  for (int n = 0; n <= kLongest; ++n)
    for (int offset : {0, 1, 7}) {
      std::vector<uint8_t> row(kGuard + offset + n + kGuard, kGuardByte);
      machine::FillRows(row.data() + kGuard + offset, static_cast<size_t>(n), 1, 9);
      for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const bool inRun = i >= kGuard + offset && i < kGuard + offset + n;
        ASSERT_EQ(row[static_cast<size_t>(i)], inRun ? 9 : kGuardByte) << "run of " << n << " at byte " << i;
      }
    }
}

// Pixel 2k goes to the low nibble of byte k, pixel 2k + 1 to its high one;
// an odd last pixel fills a byte alone; unpacking gives the pixels back.
TEST_P(Rows, PackedRowsHoldEachPixelInItsNibble) {
  std::mt19937 random(11);
  for (int count = 1; count <= kLongest; ++count) {
    std::vector<uint8_t> pixels(static_cast<size_t>(count));
    for (uint8_t& p : pixels) p = static_cast<uint8_t>(random() % 16);
    std::vector<uint8_t> packed(kGuard + (count + 1) / 2 + kGuard, kGuardByte);
    machine::PackRows(pixels.data(), count, 1, packed.data() + kGuard, packed.size());
    for (int i = 0; i < static_cast<int>(packed.size()); ++i) {
      const int k = i - kGuard;
      int expected = kGuardByte;
      if (k >= 0 && k < (count + 1) / 2)
        expected = pixels[static_cast<size_t>(2 * k)] | (2 * k + 1 < count ? pixels[static_cast<size_t>(2 * k + 1)] << 4 : 0);
      ASSERT_EQ(packed[static_cast<size_t>(i)], expected) << count << " pixels, byte " << k;
    }

    std::vector<uint8_t> back(kGuard + count + kGuard, kGuardByte);
    machine::UnpackRows(packed.data() + kGuard, packed.size(), count, 1, back.data() + kGuard);
    for (int i = 0; i < static_cast<int>(back.size()); ++i) {
      const int k = i - kGuard;
      ASSERT_EQ(back[static_cast<size_t>(i)], k >= 0 && k < count ? pixels[static_cast<size_t>(k)] : kGuardByte)
          << count << " pixels, pixel " << k;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(BothPaths, Rows, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Wide" : "Plain"; });

}  // namespace
}  // namespace machinetest
