// Ctrl+F5's file: a palette PNG of the screen under a name that never
// replaces an earlier one.
#include "hosts/sdl/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "machine/machine.h"
#include "support/full_folder.h"

namespace sdlhost {
namespace {

namespace fs = std::filesystem;

// Runs each test inside a new folder of its own, because screenshots are saved by bare name into
// the current folder. The numbering therefore starts at 1 in every test.
class InTempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // A writable array, because mkdtemp puts the real name over the X's in place.
    char pattern[] = "/tmp/egadesk-shot-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::current_path(dir_);
    machine::ResetMachine();
    machine::SetGraphicsMode();
  }
  void TearDown() override {
    // Goes back first, so that the process does not stand in a folder being removed. The removal
    // is no error when a test has already removed the folder itself.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

// A file that cannot be opened gives an empty string, which fails a comparison with the expected
// text.
std::string Contents(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The file's pixels as palette indices; fails the test unless it is a
// 640 x 350 palette image.
std::vector<uint8_t> ReadIndexedPng(const std::string& name) {
  std::vector<uint8_t> pixels;
  // Closes the file on every way out, the early returns included.
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "rb"), &std::fclose);
  FILE* f = file.get();
  if (!f) {
    ADD_FAILURE() << "cannot open " << name;
    return pixels;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back here, so this has to be set before the first call that
  // reads.
  if (setjmp(png_jmpbuf(png))) {
    ADD_FAILURE() << "bad PNG " << name;
    png_destroy_read_struct(&png, &info, nullptr);
    // A new empty vector, since pixels may already hold the rows read before the error.
    return {};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(png_get_bit_depth(png, info), 8);
  EXPECT_EQ(png_get_image_width(png, info), 640u);
  EXPECT_EQ(png_get_image_height(png, info), 350u);
  // The expectations above do not stop the function, so the shape is checked again: the buffer
  // holds exactly 640 bytes for each of 350 rows, and a wider image would be written past its end.
  // Any other shape returns no pixels.
  if (png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8 &&
      png_get_image_width(png, info) == 640u && png_get_image_height(png, info) == 350u) {
    pixels.resize(640 * 350);
    for (int y = 0; y < 350; ++y) png_read_row(png, &pixels[static_cast<size_t>(y) * 640], nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return pixels;
}

// Name 1 is taken beforehand, so the two pictures get 2 and 3.
TEST_F(InTempFolder, ScreenshotsTakeTheNextFreeNameAndHoldTheScreen) {
  { std::ofstream(ScreenshotName(1)) << "earlier"; }
  // Both corners belong to the box: columns 10 to 30 and rows 20 to 40.
  machine::FillBox(10, 20, 30, 40, 12);
  std::string saved;
  std::string error = SaveScreenshot(saved).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(saved, "egadesk-0002.png");
  // Changes every pixel after the first save, so the two files must differ and the first must
  // still show the old screen.
  machine::FillBox(0, 0, 639, 349, 5);
  error = SaveScreenshot(saved).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(saved, "egadesk-0003.png");
  EXPECT_EQ(Contents(ScreenshotName(1)), "earlier");

  std::vector<uint8_t> first = ReadIndexedPng("egadesk-0002.png");
  ASSERT_EQ(first.size(), 640u * 350u);
  // A pixel's index is row * 640 + column. These are the box's two opposite corners, then the
  // pixel just below the box and the screen's last one, both still background.
  EXPECT_EQ(first[20 * 640 + 10], 12);
  EXPECT_EQ(first[40 * 640 + 30], 12);
  EXPECT_EQ(first[41 * 640 + 30], 0);
  EXPECT_EQ(first[349 * 640 + 639], 0);
  std::vector<uint8_t> second = ReadIndexedPng("egadesk-0003.png");
  ASSERT_EQ(second.size(), 640u * 350u);
  EXPECT_EQ(second[349 * 640 + 639], 5);
}

TEST_F(InTempFolder, AFolderThatCannotTakeTheFileIsReported) {
  // Linux lets a process remove the folder it stands in; after that, creating a file there fails.
  fs::remove(dir_);  // the current folder is gone: nothing can be created in it
  std::string saved;
  std::string error = SaveScreenshot(saved).Message();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("egadesk-0001.png"), std::string::npos) << error;
  // The name is given only for a picture that was really saved.
  EXPECT_TRUE(saved.empty());
}

// On a full disk the screenshot fails with the reason and leaves no empty
// or partial picture behind.
TEST_F(InTempFolder, AFullDiskLeavesNoPictureBehind) {
  testsupport::FullFolder full(dir_ / "full");
  if (!full.Mounted()) GTEST_SKIP() << full.Why();
  // The picture goes to the current folder, so this is what sends it to the full disk.
  fs::current_path(full.Path());
  std::string saved;
  std::string error = SaveScreenshot(saved).Message();
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error, "cannot write egadesk-0001.png: no space left on device");
  EXPECT_TRUE(saved.empty());
  EXPECT_EQ(full.Names(), std::vector<std::string>{});
  // Leaves before full is destroyed, as a file system stays busy while it is a process's current
  // folder.
  fs::current_path(dir_);
}

// A name taken by anything, even a link that leads nowhere, is passed over,
// and nothing but the picture is left in the folder.
TEST_F(InTempFolder, EveryTakenNameIsPassedOver) {
  // A check that follows links would take this name for free, and writing through the link would
  // create nowhere.png.
  fs::create_symlink("nowhere.png", ScreenshotName(1));
  fs::create_directory(ScreenshotName(2));
  std::string saved;
  std::string error = SaveScreenshot(saved).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(saved, "egadesk-0003.png");
  EXPECT_TRUE(fs::is_symlink(ScreenshotName(1)));
  EXPECT_FALSE(fs::exists("nowhere.png"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename().string());
  // A folder is listed in no fixed order, so the names are sorted before the comparison. A
  // leftover working file would show up as a fourth name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"egadesk-0001.png", "egadesk-0002.png", "egadesk-0003.png"}));
  EXPECT_EQ(ReadIndexedPng(saved).size(), 640u * 350u);
}

}  // namespace
}  // namespace sdlhost
