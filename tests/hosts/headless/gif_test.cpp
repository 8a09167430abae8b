// The runner's animated GIF, decoded with giflib and held against the
// runner's own screens at the same ticks.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <numeric>
#include <sstream>
#include <vector>

#include "hosts/script/gif_movie.h"
#include "hosts/common/pointer.h"
#include "machine/machine.h"
#include "support/desktop_fixture.h"

namespace {

constexpr int kWidth = machine::kScreenWidth, kHeight = machine::kScreenHeight;
using Screen = std::vector<uint8_t>;

struct Frame {
  int left, top, width, height;
  int delay;      // hundredths of a second
  Screen screen;  // the whole picture once this frame is laid over the ones before
};

// Every frame of the GIF, each laid over the picture so far, as a viewer
// shows it (the frames never dispose of what they cover).
std::vector<Frame> DecodeGif(const std::string& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  EXPECT_NE(gif, nullptr) << GifErrorString(error);
  std::vector<Frame> frames;
  if (!gif) return frames;
  EXPECT_EQ(DGifSlurp(gif), GIF_OK);
  EXPECT_EQ(gif->SWidth, kWidth);
  EXPECT_EQ(gif->SHeight, kHeight);
  EXPECT_EQ(gif->SColorMap ? gif->SColorMap->ColorCount : 0, 16);
  Screen picture(static_cast<size_t>(kWidth) * kHeight, 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    const GifImageDesc& d = image.ImageDesc;
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    for (int y = 0; y < d.Height; ++y)
      for (int x = 0; x < d.Width; ++x) {
        uint8_t colour = image.RasterBits[y * d.Width + x];
        if (colour != control.TransparentColor) picture[static_cast<size_t>(d.Top + y) * kWidth + d.Left + x] = colour;
      }
    frames.push_back({d.Left, d.Top, d.Width, d.Height, control.DelayTime, picture});
  }
  DGifCloseFile(gif, &error);
  return frames;
}

Screen ScreenNow() { return Screen(machine::machine.pixels.begin(), machine::machine.pixels.end()); }

// The smallest rectangle (left, top, width, height) holding every pixel
// where the two screens differ.
std::array<int, 4> Difference(const Screen& a, const Screen& b) {
  int left = kWidth, top = kHeight, right = -1, bottom = -1;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      if (a[static_cast<size_t>(y) * kWidth + x] != b[static_cast<size_t>(y) * kWidth + x]) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
  return {left, top, right - left + 1, bottom - top + 1};
}

class GifTest : public testsupport::DesktopFixture {
 protected:
  headless::Result RunWithGif(const std::string& script, int64_t tickMs = -1, bool pointer = false) {
    headless::Options options;
    options.gifPath = (Dir() / "run.gif").string();
    options.gifTickMs = tickMs;
    options.gifPointer = pointer;
    return RunDesktop(script, options);
  }
};

// Every input entry of this script takes one tick: window 1 dragged by its
// title bar, a checkbox ticked, a field typed into, the menu's Load chosen
// with a held button, a name typed into the dialog and loaded.
const std::vector<std::string> kSession = {
    "move 60 55", "press left", "idle 1", "move 90 70", "move 120 90", "release left", "idle 1",
    "move 124 112", "press left", "idle 1", "release left",
    "move 50 180", "press left", "idle 1", "release left", "key A", "key B", "key Enter",
    "move 400 300", "press right", "release right", "move 420 314", "press left", "idle 1", "idle 1",
    "release left", "key H", "key E", "key L", "key L", "key O", "key Enter", "idle 1", "idle 1",
};

std::string Joined(const std::vector<std::string>& lines, size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += lines[i] + '\n';
  return text;
}

TEST_F(GifTest, EveryFrameIsTheScreenAtItsTickAndHoldsOnlyWhatChanged) {
  WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\n");
  constexpr int kTickMs = 100;
  headless::Result r = RunWithGif(Joined(kSession, kSession.size()), kTickMs);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(egadesk::g.windowTitles[egadesk::g.lastCreatedWindow], "Hello");  // the load went through
  const uint64_t ticks = r.ticks;
  const Screen last = ScreenNow();
  std::vector<Frame> frames = DecodeGif((Dir() / "run.gif").string());
  ASSERT_GT(frames.size(), 10u);

  // The screen at the start of tick n is what a run of the first n - 1
  // input entries ends on.
  uint64_t startCs = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    size_t ticksBefore = startCs * 10 / kTickMs;
    Screen expected = last;
    if (ticksBefore < kSession.size()) {
      RunDesktop(Joined(kSession, ticksBefore));
      expected = ScreenNow();
    }
    EXPECT_TRUE(frames[i].screen == expected) << "starts at tick " << ticksBefore + 1;
    if (i > 0) {
      EXPECT_NE(frames[i].screen, frames[i - 1].screen) << "a frame that changes nothing";
      std::array<int, 4> changed = Difference(frames[i - 1].screen, frames[i].screen);
      EXPECT_EQ((std::array<int, 4>{frames[i].left, frames[i].top, frames[i].width, frames[i].height}), changed);
    }
    startCs += static_cast<uint64_t>(frames[i].delay);
  }
  // The last screen is held for a second at the end.
  EXPECT_EQ(startCs, (ticks * kTickMs + hosts::kMovieEndHoldMs) / 10);
}

TEST_F(GifTest, DelaysAddUpToTheScriptsTime) {
  struct Case {
    const char* what;
    std::string script;
    int64_t tickMs;
    uint64_t totalMs;  // the run's time, the last screen's hold included
  };
  // Ticks: "idle N" N, a move 1; the run ends at the tick after its last entry.
  const Case cases[] = {
      {"no waits, the default tick", "move 100 100\nidle 3\nmove 200 200\n", -1, 6 * 100 + 1000},
      {"no waits, a tick asked for", "move 100 100\nidle 3\nmove 200 200\n", 40, 6 * 40 + 1000},
      {"a recording: its waits are its time", "wait 250\nmove 100 100\nidle 30\nwait 1337\nmove 200 200\n", -1,
       250 + 1337 + 1000},
      {"waits and a tick asked for", "wait 250\nmove 100 100\nwait 30\nmove 200 200\n", 10, 3 * 10 + 280 + 1000},
      {"a tick longer than the hold", "move 100 100\n", 2000, 2 * 2000 + 2000},
      {"a pause longer than one frame can say", "move 100 100\nwait 700000\nmove 200 200\n", -1, 700000 + 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::Result r = RunWithGif(c.script, c.tickMs, true);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    std::vector<Frame> frames = DecodeGif((Dir() / "run.gif").string());
    ASSERT_FALSE(frames.empty());
    int total = 0;
    for (const Frame& f : frames) {
      total += f.delay;
      EXPECT_GE(f.delay, 2) << "viewers slow down frames shorter than two hundredths";
    }
    EXPECT_EQ(static_cast<uint64_t>(total), (c.totalMs + 5) / 10);
  }
}

TEST_F(GifTest, ThePointerIsDrawnIntoTheFramesOnlyWhenAskedFor) {
  for (bool pointer : {false, true}) {
    SCOPED_TRACE(pointer ? "with the pointer" : "without");
    headless::Result r = RunWithGif("move 500 300\nidle 1\n", -1, pointer);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    Screen screen = ScreenNow();
    if (pointer) hosts::DrawPointer(std::span<uint8_t>(screen), 500, 300);
    std::vector<Frame> frames = DecodeGif((Dir() / "run.gif").string());
    ASSERT_FALSE(frames.empty());
    EXPECT_TRUE(frames.back().screen == screen);
  }
}

// Changes closer together than a frame can last are one frame, showing the
// newest screen.
TEST_F(GifTest, ChangesWithinOneFrameTimeAreMerged) {
  headless::Result r = RunWithGif("move 60 55\npress left\nidle 1\nmove 90 70\nmove 120 90\nrelease left\n", 5);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  Screen last = ScreenNow();
  std::vector<Frame> frames = DecodeGif((Dir() / "run.gif").string());
  ASSERT_FALSE(frames.empty());
  EXPECT_TRUE(frames.back().screen == last);
  for (const Frame& f : frames) EXPECT_GE(f.delay, 2);
}

// The tick's limits, 1 and 60000 ms, and 0 for a script whose waits time
// it, each give a moving picture. Changes less than 20 ms after the frame
// began fall into it: at 1 ms a tick the first screen and the first move.
TEST_F(GifTest, TicksFromOneToAMinuteAndNoneBesideWaitsMakeAMovingPicture) {
  struct Case {
    const char* script;
    int64_t tickMs;
    size_t frames;
  };
  const Case cases[] = {
      {"move 60 55\nidle 30\nmove 300 200\n", 1, 2},
      {"move 60 55\nidle 2\nmove 300 200\n", 60000, 3},
      {"move 60 55\nwait 500\nmove 300 200\n", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(c.tickMs));
    headless::Result r = RunWithGif(c.script, c.tickMs, true);
    ASSERT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(DecodeGif((Dir() / "run.gif").string()).size(), c.frames);
  }
}

// The binary's options: a bad one ends with exit 2, the reason, and no file.
TEST_F(GifTest, BadOptionsEndWithExitTwoAndNoFile) {
  WriteFile("s.txt", "move 100 100\n");
  std::filesystem::create_directory(Dir() / "folder.gif");
  struct Case {
    const char* arguments;
    const char* reason;
  };
  const Case cases[] = {
      {"--gif out.gif", "--gif needs a --script"},
      {"--script s.txt --gif-tick 10", "need --gif"},
      {"--script s.txt --gif out.gif --gif-tick -1", "--gif-tick needs a whole number"},
      {"--script s.txt --gif out.gif --gif-tick 1x", "--gif-tick needs a whole number"},
      {"--script s.txt --gif out.gif --gif-tick 60001", "--gif-tick needs a whole number of milliseconds from 0 to 60000"},
      // No wait entries and ticks of no time: every change in one frame.
      {"--script s.txt --gif out.gif --gif-tick 0",
       "--gif-tick 0 gives a script without wait entries no time, so its GIF would be one frame of the closing "
       "screen; give 1 to 60000 milliseconds (by default 100)"},
      {"--script s.txt --gif folder.gif", "folder.gif"},
      {"--script s.txt --gif /dev/full", "no space left on device"},
  };
  std::string binary = std::string(EGADESK_BINARY_DIR) + "/egadesk-headless";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    std::string command = "cd '" + Dir().string() + "' && '" + binary + "' " + c.arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
    EXPECT_NE(ReadFile("err.txt").find(c.reason), std::string::npos) << ReadFile("err.txt");
    EXPECT_FALSE(std::filesystem::exists(Dir() / "out.gif"));
    EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder.gif"));
  }
}

}  // namespace
