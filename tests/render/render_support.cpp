/*
 * Prepares the machine for a test, reads its screen as rows of hex digits, builds the rows a test
 * expects and checks the whole screen against a stored PNG. Art reads the shared machine::machine,
 * while Paint and Compose work only on their arguments; all three use the same digits, so their
 * results compare directly. On a mismatch MatchesGolden borrows the live screen to write its
 * difference picture, then puts it back.
 */
#include "render_support.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "hosts/common/output.h"

namespace rendertest {

void RenderTest::SetUp() {
  machine::ResetMachine();
  egadesk::ResetState();
  machine::SetGraphicsMode();
  int16_t ax = 1, bx = 0, cx = 0, dx = 0;  // show the pointer, as start-up leaves it
  machine::MouseCall(ax, bx, cx, dx);
}

Rows Art(int x, int y, int w, int h) {
  static const char kDigits[] = "0123456789abcdef";
  Rows rows;
  for (int row = y; row < y + h; ++row) {
    std::string line;
    for (int col = x; col < x + w; ++col) {
      // Tested before PixelAt is called; '-' is no colour digit, so a pixel off the screen never
      // equals one from Paint or Compose.
      bool on = col >= 0 && col < machine::kScreenWidth && row >= 0 && row < machine::kScreenHeight;
      // The mask keeps the index within the 16 digits: a byte of 23 shows as '7'.
      line += on ? kDigits[machine::PixelAt(col, row) & 15] : '-';
    }
    rows.push_back(line);
  }
  return rows;
}

Rows Paint(const Rows& pattern, int ink, int paper) {
  static const char kDigits[] = "0123456789abcdef";
  Rows rows = pattern;
  for (auto& line : rows)
    for (char& c : line) c = c == '#' ? kDigits[ink] : kDigits[paper];
  return rows;
}

Rows Compose(int w, int h, int paper, const std::vector<Placed>& glyphs) {
  static const char kDigits[] = "0123456789abcdef";
  Rows rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), kDigits[paper]));
  // Glyphs go down in list order, so a later one's '#' replaces an earlier one's, and its other
  // characters let what lies beneath show.
  for (const Placed& p : glyphs)
    for (size_t r = 0; r < p.pattern->size(); ++r)
      for (size_t c = 0; c < (*p.pattern)[r].size(); ++c) {
        int x = p.dx + static_cast<int>(c), y = p.dy + static_cast<int>(r);
        // Clips to the region: with dx = -1 a pattern's column 0 is dropped and its column 1 lands
        // at x = 0.
        if ((*p.pattern)[r][c] == '#' && x >= 0 && x < w && y >= 0 && y < h)
          rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = kDigits[p.ink];
      }
  return rows;
}

void Clear(int colour) { machine::machine.pixels.fill(static_cast<uint8_t>(colour)); }

namespace {

// The golden image's colour numbers, or false when it cannot be read as a
// 640 x 350 palette PNG.
bool ReadPalettePng(const std::string& path, std::vector<uint8_t>& pixels) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // libpng reports a read error by jumping back here. The file, png and info are all set before
  // this point, so they can still be released.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  bool fits = png_get_image_width(png, info) == machine::kScreenWidth &&
              png_get_image_height(png, info) == machine::kScreenHeight &&
              png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  if (fits) {
    // Unpacks pixels of 1, 2 or 4 bits to a byte each, so that a row fills its 640 bytes.
    png_set_packing(png);
    pixels.assign(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight, 0);
    for (int y = 0; y < machine::kScreenHeight; ++y)
      png_read_row(png, &pixels[static_cast<size_t>(y) * machine::kScreenWidth], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return fits;
}

}  // namespace

::testing::AssertionResult MatchesGolden(const std::string& name) {
  const std::string golden = std::string(EGADESK_SOURCE_DIR) + "/tests/render/golden/" + name + ".png";
  const std::string out = std::string(EGADESK_BINARY_DIR) + "/" + name;
  // The screen kept for a look when it differs; a file that cannot be
  // written is said in the failure.
  auto keep = [](const std::string& path) {
    hosts::Error error = hosts::WriteScreenPng(path);
    return error ? " (" + error.Message() + ")" : std::string();
  };
  std::vector<uint8_t> expected;
  if (!ReadPalettePng(golden, expected)) {
    std::string kept = keep(out + ".actual.png");
    return ::testing::AssertionFailure() << "cannot read " << golden << "; actual screen written to " << out
                                         << ".actual.png" << kept;
  }
  const auto actual = machine::machine.pixels;
  size_t differing = 0;
  int firstX = -1, firstY = -1;
  // The postfix increment is 0 only at the first difference: index 1283 gives x = 3, y = 2.
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected[i] && differing++ == 0) {
      firstX = static_cast<int>(i % machine::kScreenWidth);
      firstY = static_cast<int>(i / machine::kScreenWidth);
    }
  if (differing == 0) return ::testing::AssertionSuccess();
  // Has to come before the loop below, since keep writes whatever the live screen holds.
  std::string kept = keep(out + ".actual.png");
  for (size_t i = 0; i < actual.size(); ++i) machine::machine.pixels[i] = actual[i] != expected[i] ? 15 : 0;
  kept += keep(out + ".diff.png");
  machine::machine.pixels = actual;
  return ::testing::AssertionFailure() << differing << " pixels differ from " << golden << ", the first at (" << firstX
                                       << ", " << firstY << "); see " << out << ".actual.png and " << out
                                       << ".diff.png" << kept;
}

}  // namespace rendertest
