// The desktop as a person meets it: egadesk started in a folder with a
// KAV.CFG, in a window on a virtual X display, driven with xdotool and
// looked at through screenshots of the display.
//
// Sections:
//   files and processes      the run's KAV.CFG, reading files, waiting on processes
//   the virtual display      an Xvfb display started for the tests
//   what the display shows   screenshots, the window fixture, the window at work
//   ending and stopping      Esc, stops, unreadable files and quitting; idle cost
//   without a display        what egadesk says when no display is there
//   recording and replaying  sessions recorded in the window and played back
//   the kept session         --resume, a damaged kept session, saved states
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>

#include "hosts/common/pointer.h"
#include "x_close.h"
#include "x_cursor.h"
#include <png.h>
#include <nlohmann/json.hpp>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/x_drop.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- files and processes ------------------------------------------------------

// KAV.CFG for every run: active title red (4), inactive green (2), desktop
// cyan (3); the three stand apart on the standard palette.
constexpr const char* kConfig = "4,2,3\n";
constexpr uint32_t kActiveRgb = 0xAA0000, kInactiveRgb = 0x00AA00, kDesktopRgb = 0x00AAAA;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr int kScreenW = 640, kScreenH = 350;

// In a sanitizer build, what the display libraries keep at exit is theirs;
// full stacks let the suppressions see the library frames.
const std::string kLeakOptions =
    "LSAN_OPTIONS=fast_unwind_on_malloc=0:suppressions=" EGADESK_SOURCE_DIR "/tests/hosts/sdl/lsan.supp";

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a shell command, returning its standard output.
std::string Capture(const std::string& command) {
  std::string out;
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
}

// The exit status once the process has ended within the limit.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  int status = 0;
  bool ended = WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, limit);
  if (!ended) return std::nullopt;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts egadesk in `dir` with standard output and error into files there.
// Each of `environment` is "NAME=value" to set or "NAME" to remove.
pid_t StartDesktop(const fs::path& dir, const std::vector<std::string>& environment,
                   const std::vector<std::string>& arguments = {}) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  if (chdir(dir.c_str()) != 0) _exit(126);
  for (const std::string& e : environment) {
    size_t eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
  }
  int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(out, 1);
  dup2(err, 2);
  std::vector<char*> argv{const_cast<char*>("egadesk")};
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(EGADESK_BINARY_DIR "/egadesk", argv.data());
  _exit(127);
}

fs::path MakeTempFolder() {
  char pattern[] = "/tmp/egadesk-window-XXXXXX";
  return mkdtemp(pattern) ? fs::path(pattern) : fs::path();
}

// ---- the virtual display -----------------------------------------------

struct Xvfb {
  pid_t pid = -1;
  std::string display;  // ":N", empty when it could not start
};

// Xvfb picks a free display number itself and writes it to the pipe.
Xvfb StartXvfb() {
  Xvfb x;
  int fds[2];
  if (pipe(fds) != 0) return x;
  x.pid = fork();
  if (x.pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    std::string fd = std::to_string(fds[1]);
    // -noreset: the server does not start over each time its last client
    // leaves, as the short-lived xdotool and xwininfo clients of a test do
    // while the desktop is connecting.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (x.pid > 0 && poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(fds[0]);
  if (!number.empty()) x.display = ":" + number;
  return x;
}

// ---- what the display shows ---------------------------------------------

struct Shot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
  }
};

bool Near(uint32_t a, uint32_t b) {
  auto channel = [](uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xFF); };
  for (int shift : {16, 8, 0})
    if (std::abs(channel(a, shift) - channel(b, shift)) > 24) return false;
  return true;
}

struct Geometry {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Geometry&) const = default;
};

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    xvfb_ = StartXvfb();
    if (!xvfb_.display.empty()) setenv("DISPLAY", xvfb_.display.c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (xvfb_.pid > 0) {
      kill(xvfb_.pid, SIGTERM);
      waitpid(xvfb_.pid, nullptr, 0);
    }
  }

  void SetUp() override {
    if (xvfb_.display.empty()) GTEST_SKIP() << "Xvfb could not start a virtual display; the window is not tested";
    dir_ = MakeTempFolder();
    ASSERT_FALSE(dir_.empty());
  }

  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    // The server drops a killed client's window a moment later; the next
    // test must not find it.
    if (!window_.empty()) WaitUntil([&] { return Capture("xwininfo -id " + window_).empty(); }, 5s);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the desktop and waits for its window, as long as the process
  // lives: a sanitizer build on a busy machine can take many seconds to
  // open it. Callers wrap it in ASSERT_NO_FATAL_FAILURE, so a window that
  // never came ends the test there.
  void Start(bool withConfig = true, const std::vector<std::string>& arguments = {}) {
    if (withConfig) std::ofstream(dir_ / "KAV.CFG") << kConfig;
    pid_ = StartDesktop(dir_, {"DISPLAY=" + xvfb_.display, kLeakOptions}, arguments);
    ASSERT_GT(pid_, 0);
    bool ended = false;
    ASSERT_TRUE(WaitUntil([&] {
      if (!(window_ = WindowId()).empty() && ReadGeometry()) return true;
      ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
      return ended;
    }, 60s) && !ended) << "no egadesk window appeared" << (ended ? " (the program ended)" : "")
                       << "; stderr: " << Read(dir_ / "stderr.txt");
  }

  bool ReadGeometry() {
    std::istringstream info(Capture("xwininfo -id " + window_));
    geometry_ = {};
    for (std::string line; std::getline(info, line);) {
      auto value = [&](const char* key, int& into) {
        if (line.find(key) != std::string::npos) into = std::atoi(line.substr(line.find(':') + 1).c_str());
      };
      value("Absolute upper-left X", geometry_.x);
      value("Absolute upper-left Y", geometry_.y);
      value("Width", geometry_.w);
      value("Height", geometry_.h);
    }
    return geometry_.w > 0 && geometry_.h > 0;
  }

  // The window of this test's own process, once it shows (its title may
  // already say why the desktop stopped).
  std::string WindowId() const {
    std::string id = Capture("xdotool search --onlyvisible --pid " + std::to_string(pid_) + " --name '^egadesk'");
    return id.substr(0, id.find('\n'));
  }

  // The display as a person sees it: the screen with the cursor over it.
  Shot Screenshot() {
    Shot shot = ScreenOnly();
    ShownCursor cursor = ReadCursor(xvfb_.display);
    for (int y = 0; y < cursor.height; ++y)
      for (int x = 0; x < cursor.width; ++x) {
        int dx = cursor.x - cursor.xhot + x, dy = cursor.y - cursor.yhot + y;
        uint32_t p = cursor.argb[static_cast<size_t>(y) * cursor.width + x];
        if (dx < 0 || dy < 0 || dx >= shot.width || dy >= shot.height || (p >> 24) < 128) continue;
        size_t i = (static_cast<size_t>(dy) * shot.width + dx) * 3;
        shot.rgb[i] = static_cast<uint8_t>(p >> 16), shot.rgb[i + 1] = static_cast<uint8_t>(p >> 8),
        shot.rgb[i + 2] = static_cast<uint8_t>(p);
      }
    return shot;
  }

  // The display's own pixels, which never hold the cursor.
  Shot ScreenOnly() {
    Shot shot;
    fs::path file = dir_ / "display.png";
    if (std::system(("import -window root png:" + file.string() + " 2>/dev/null").c_str()) != 0) return shot;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return shot;
    image.format = PNG_FORMAT_RGB;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr)) return Shot{};
    shot.width = static_cast<int>(image.width);
    shot.height = static_cast<int>(image.height);
    fs::remove(file);
    return shot;
  }

  // The display pixel in the middle of screen pixel (sx, sy): the picture
  // fills the 4:3 window, 640 columns across its width, 350 lines down.
  int DisplayX(int sx) const { return geometry_.x + (2 * sx + 1) * geometry_.w / (2 * kScreenW); }
  int DisplayY(int sy) const { return geometry_.y + (2 * sy + 1) * geometry_.h / (2 * kScreenH); }

  // Display pixels of colour near `rgb` over the screen rectangle given
  // (inclusive), and how many display pixels it covers.
  std::pair<int, int> Count(const Shot& shot, uint32_t rgb, int sx1, int sy1, int sx2, int sy2) const {
    int found = 0, total = 0;
    int x1 = geometry_.x + sx1 * geometry_.w / kScreenW, x2 = geometry_.x + (sx2 + 1) * geometry_.w / kScreenW;
    int y1 = geometry_.y + sy1 * geometry_.h / kScreenH, y2 = geometry_.y + (sy2 + 1) * geometry_.h / kScreenH;
    for (int y = y1; y < y2 && y < shot.height; ++y)
      for (int x = x1; x < x2 && x < shot.width; ++x) {
        ++total;
        found += Near(shot.At(x, y), rgb);
      }
    return {found, total};
  }

  // The pointer shows at (sx, sy) when its black outline and white body
  // both appear in the arrow's box there.
  bool PointerAt(const Shot& shot, int sx, int sy) const {
    return Count(shot, kBlack, sx, sy, sx + 9, sy + 13).first >= 8 && Count(shot, kWhite, sx, sy, sx + 9, sy + 13).first >= 8;
  }

  bool DesktopShown(const Shot& shot) const {
    return shot.width > 0 && Near(shot.At(DisplayX(639), DisplayY(0)), kDesktopRgb);
  }

  void MoveTo(int sx, int sy) {
    Capture("xdotool mousemove " + std::to_string(DisplayX(sx)) + " " + std::to_string(DisplayY(sy)));
  }

  void Keys(const std::string& keys) {
    MoveTo(600, 20);  // the pointer over the window also gives it the keys without a window manager
    Capture("xdotool windowfocus --sync " + window_);
    Capture("xdotool key " + keys);
  }

  // Processor time (user and system) the desktop uses over `span`.
  double ProcessorSeconds(std::chrono::milliseconds span) const {
    auto ticks = [&] {
      std::istringstream stat(Read("/proc/" + std::to_string(pid_) + "/stat"));
      std::string field;
      long sum = 0;
      for (int i = 1; i <= 15 && stat >> field; ++i)
        if (i == 14 || i == 15) sum += std::atol(field.c_str());  // utime, stime
      return sum;
    };
    long before = ticks();
    std::this_thread::sleep_for(span);
    return static_cast<double>(ticks() - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  }

  static inline Xvfb xvfb_;
  fs::path dir_;
  pid_t pid_ = -1;
  std::string window_;
  Geometry geometry_;
};

TEST_F(WindowTest, DesktopFillsA4to3WindowWithThePointerOnIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Shot shot;
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(shot = Screenshot()); }, 10s)) << "the desktop colour never showed";

  EXPECT_EQ(geometry_.w * 3, geometry_.h * 4) << geometry_.w << "x" << geometry_.h;
  EXPECT_GE(geometry_.w, 640);
  // The picture reaches all four corners of the window: 350 lines fill the
  // height of a 4:3 picture, not a flattened 640 x 350 one.
  for (auto [x, y] : {std::pair{geometry_.x, geometry_.y}, {geometry_.x + geometry_.w - 1, geometry_.y},
                      {geometry_.x, geometry_.y + geometry_.h - 1}, {geometry_.x + geometry_.w - 1, geometry_.y + geometry_.h - 1}})
    EXPECT_TRUE(Near(shot.At(x, y), kDesktopRgb)) << "corner " << x << "," << y << " shows " << std::hex << shot.At(x, y);
  // The four demo windows cover about a third of the screen.
  auto [desktop, total] = Count(shot, kDesktopRgb, 0, 0, 639, 349);
  EXPECT_GT(desktop, total * 55 / 100) << desktop << " of " << total;
  // Outside the window the display stays black.
  if (geometry_.x > 0) {
    EXPECT_EQ(shot.At(geometry_.x - 1, geometry_.y + 10), kBlack);
  }

  // The driver centres its pointer on reset, over the bare desktop.
  EXPECT_TRUE(PointerAt(shot, 320, 175));
  EXPECT_FALSE(PointerAt(shot, 560, 300));
}

// The working folder named on the command line, and the first size asked
// for: the desktop comes up from desk/KAV.CFG in a 640 x 480 window.
TEST_F(WindowTest, OpensOnTheFolderGivenAtTheScaleAskedFor) {
  fs::create_directory(dir_ / "desk");
  std::ofstream(dir_ / "desk" / "KAV.CFG") << kConfig;
  ASSERT_NO_FATAL_FAILURE(Start(/*withConfig=*/false, {"--scale=1", "desk"}));
  EXPECT_EQ(geometry_.w, 640);
  EXPECT_EQ(geometry_.h, 480);
  EXPECT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s)) << Read(dir_ / "stderr.txt");
}

// A scale larger than the 1280 x 1024 display is held to the largest that
// fits, and standard error says so.
TEST_F(WindowTest, AScaleLargerThanTheDisplayIsHeldToIt) {
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--scale", "8"}));
  EXPECT_EQ(geometry_.w, 1280);
  EXPECT_EQ(geometry_.h, 960);
  EXPECT_EQ(Read(dir_ / "stderr.txt"),
            "egadesk: --scale 8 (5120 x 3840) is larger than the display shows (1280 x 1024); the window opens at "
            "--scale 2 (1280 x 960)\n");
  EXPECT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s)) << Read(dir_ / "stderr.txt");
}

TEST_F(WindowTest, PointerFollowsTheMouseAndStaysOutOfTheScreenItself) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  MoveTo(560, 300);
  Shot shot;
  ASSERT_TRUE(WaitUntil([&] { return PointerAt(shot = Screenshot(), 560, 300); }, 5s)) << "the pointer did not follow";
  EXPECT_EQ(Count(shot, kBlack, 320, 175, 329, 188).first, 0) << "the old pointer was left behind";

  // Ctrl+F5 saves the screen itself: no pointer in it, and a second file
  // beside the first.
  Keys("ctrl+F5 ctrl+F5");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / "egadesk-0002.png"); }, 5s)) << Read(dir_ / "stderr.txt");
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir_ / "egadesk-0001.png").c_str()));
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP) << "not palette-indexed";
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 350u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  for (auto [x, y] : {std::pair{560, 300}, {561, 303}, {563, 310}}) {
    size_t i = (static_cast<size_t>(y) * 640 + x) * 3;
    EXPECT_EQ(uint32_t{rgb[i]} << 16 | uint32_t{rgb[i + 1]} << 8 | rgb[i + 2], kDesktopRgb) << x << "," << y;
  }
  png_image_free(&image);
}

// Over the picture the window's cursor is the desktop's pointer, enlarged
// as the picture is, its hot spot at the tip; it hides while the driver
// holds the pointer hidden (a drag's outline) and comes back after; beside
// the picture it is the display's ordinary cursor.
TEST_F(WindowTest, TheCursorIsTheDesktopsPointerAndHidesWithTheDriver) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  hosts::CursorImage expected = hosts::ScaledPointer(geometry_.w, geometry_.h);
  ASSERT_GT(expected.width, 10) << "the window is larger than the screen, so the arrow is enlarged";
  auto isPointer = [&](const ShownCursor& c) {
    return c.width == expected.width && c.height == expected.height && c.xhot == 0 && c.yhot == 0 &&
           c.argb == expected.argb;
  };
  MoveTo(400, 300);
  ShownCursor cursor;
  EXPECT_TRUE(WaitUntil([&] { return isPointer(cursor = ReadCursor(xvfb_.display)); }, 5s))
      << cursor.width << " x " << cursor.height << ", hot spot " << cursor.xhot << "," << cursor.yhot;

  MoveTo(60, 55);  // window 1's title bar: pressed and moved, the outline follows and the driver hides the pointer
  std::this_thread::sleep_for(150ms);
  Capture("xdotool mousedown 1");
  std::this_thread::sleep_for(150ms);
  MoveTo(120, 100);
  EXPECT_TRUE(WaitUntil([&] { return ReadCursor(xvfb_.display).Clear(); }, 5s)) << "the cursor showed during the drag";
  Capture("xdotool mouseup 1");
  EXPECT_TRUE(WaitUntil([&] { return isPointer(ReadCursor(xvfb_.display)); }, 5s)) << "the cursor did not come back";

  // The display's own arrow over the bar below the picture (the window is 4:3, the screen is not).
  Capture("xdotool windowsize --sync " + window_ + " " + std::to_string(geometry_.w) + " " +
          std::to_string(geometry_.h + 200));
  ASSERT_TRUE(WaitUntil([&] { return ReadGeometry() && geometry_.h > geometry_.w * 3 / 4 + 100; }, 5s));
  Capture("xdotool mousemove " + std::to_string(geometry_.x + geometry_.w / 2) + " " +
          std::to_string(geometry_.y + geometry_.h - 20));
  EXPECT_TRUE(WaitUntil([&] {
    ShownCursor c = ReadCursor(xvfb_.display);
    return !c.Clear() && !isPointer(c);
  }, 5s)) << "beside the picture the cursor is not the ordinary one";
}

// Ctrl+F5's outcome shows where the person looks: in the title, for a
// moment, then the title is plain again. With every name taken the save
// fails, and says why.
TEST_F(WindowTest, ScreenshotOutcomeStandsInTheTitleForAMoment) {
  struct Case {
    const char* name;
    int takenNames;
    std::vector<std::string> titleHolds;
  };
  const Case cases[] = {
      {"a free name", 0, {"egadesk - screen saved as egadesk-0001.png"}},
      {"every name taken", 9999, {"egadesk - screenshot failed", "no free screenshot name", "egadesk-9999.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int n = 1; n <= c.takenNames; ++n) {
      char name[32];
      std::snprintf(name, sizeof name, "egadesk-%04d.png", n);
      std::ofstream(dir_ / name);
    }
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
    auto title = [&] {
      std::string t = Capture("xdotool getwindowname " + window_);
      return t.substr(0, t.find('\n'));
    };
    Keys("ctrl+F5");
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = title()) != "egadesk"; }, 5s)) << "the title never changed";
    for (const std::string& part : c.titleHolds) EXPECT_NE(shown.find(part), std::string::npos) << shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = title()) == "egadesk"; }, 8s)) << "the title kept " << shown;
    TearDown();  // a fresh desktop in a fresh folder for the next case
    pid_ = -1;
    window_.clear();
    dir_ = MakeTempFolder();
  }
}

// Window managers keep the window at least this large: the whole picture at
// half size, 4:3.
TEST_F(WindowTest, TheWindowAsksForAReadableMinimumSize) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::string hints = Capture("xprop -id " + window_ + " WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("program specified minimum size: 320 by 240"), std::string::npos) << hints;
}

// The window carries the installed 64 x 64 icon, pixel for pixel, for the
// window manager's title bar and task list.
TEST_F(WindowTest, TheWindowCarriesTheIcon) {
  ASSERT_NO_FATAL_FAILURE(Start());
  std::istringstream property(Capture("xprop -id " + window_ + " -notype 32c _NET_WM_ICON"));
  std::string name, equals;
  property >> name >> equals;
  ASSERT_EQ(name, "_NET_WM_ICON") << property.str();
  std::vector<uint32_t> icon;
  for (std::string number; std::getline(property, number, ',');) icon.push_back(std::stoul(number));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, EGADESK_SOURCE_DIR "/data/icons/egadesk-64.png"));
  image.format = PNG_FORMAT_ARGB;
  std::vector<uint8_t> argb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr));
  std::vector<uint32_t> expected = {image.width, image.height};
  for (size_t i = 0; i < argb.size(); i += 4)
    expected.push_back(uint32_t{argb[i]} << 24 | uint32_t{argb[i + 1]} << 16 | uint32_t{argb[i + 2]} << 8 | argb[i + 3]);
  EXPECT_EQ(expected[0], 64u);
  EXPECT_TRUE(icon == expected) << "the icon has " << icon.size() << " numbers, " << expected.size() << " expected";
}

TEST_F(WindowTest, ClickOnTheDesktopTakesTheFocusFromWindow1) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Shot shot;
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(shot = Screenshot()); }, 10s));
  // Window 1's title bar: x 50 to 150, its top 16 rows from y 50.
  auto titleIs = [&](const Shot& s, uint32_t rgb) {
    auto [found, total] = Count(s, rgb, 52, 52, 148, 63);
    return found > total / 2;
  };
  ASSERT_TRUE(titleIs(shot, kActiveRgb)) << "window 1 does not start active";
  MoveTo(560, 300);
  Capture("xdotool click 1");
  EXPECT_TRUE(WaitUntil([&] { return titleIs(shot = Screenshot(), kInactiveRgb); }, 5s));
  EXPECT_EQ(Count(shot, kActiveRgb, 52, 52, 148, 63).first, 0);
}

// Xvfb runs no window manager, so nobody carries out a fullscreen request;
// the host places the window over the display itself, and the picture fits
// the window it really has, both ways.
TEST_F(WindowTest, AltEnterWithoutAWindowManagerFillsTheDisplayAndComesBack) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  const Geometry windowed = geometry_;
  auto cornersShowDesktop = [&](const Shot& shot, const Geometry& picture) {
    for (auto [x, y] : {std::pair{picture.x, picture.y}, {picture.x + picture.w - 1, picture.y},
                        {picture.x, picture.y + picture.h - 1}, {picture.x + picture.w - 1, picture.y + picture.h - 1}})
      if (!Near(shot.At(x, y), kDesktopRgb)) return false;
    return true;
  };
  auto pointerFollows = [&](int sx, int sy) {
    MoveTo(sx, sy);
    return WaitUntil([&] { return PointerAt(Screenshot(), sx, sy); }, 5s);
  };

  // The host moves the window and sizes it in two requests, which the server
  // may carry out apart: each wait is for the whole place, corner and size.
  auto placed = [&](const Geometry& wanted) {
    return WaitUntil([&] { return ReadGeometry() && geometry_ == wanted; }, 5s);
  };
  Keys("alt+Return");
  ASSERT_TRUE(placed({0, 0, 1280, 1024})) << "the window stayed at " << geometry_.x << "," << geometry_.y << " "
                                          << geometry_.w << "x" << geometry_.h;
  // 4:3 across the full width, black bands above and below.
  geometry_ = {0, 32, 1280, 960};
  Shot shot;
  EXPECT_TRUE(WaitUntil([&] { return cornersShowDesktop(shot = Screenshot(), geometry_); }, 5s));
  EXPECT_EQ(shot.At(640, 31), kBlack);
  EXPECT_EQ(shot.At(640, 992), kBlack);
  EXPECT_TRUE(pointerFollows(560, 300)) << "the pointer does not land where the picture shows it";

  Keys("alt+Return");
  ASSERT_TRUE(placed(windowed)) << "the window stayed at " << geometry_.x << "," << geometry_.y << " " << geometry_.w
                                << "x" << geometry_.h << ", not " << windowed.x << "," << windowed.y;
  EXPECT_TRUE(WaitUntil([&] { return cornersShowDesktop(shot = Screenshot(), geometry_); }, 5s));
  EXPECT_TRUE(pointerFollows(560, 300));
}

// After many presents of the changed parts only (a window dragged with its
// outline, the menu's items lit in turn, typing, the pointer painted into
// the picture while a replay moves it and taken out when it ends), the
// window shows what a whole redraw of it shows (the window unmapped and
// mapped again): at the smallest size, the default one and filling the
// display with black bands.
TEST_F(WindowTest, PresentsOfTheChangedPartsAddUpToTheWholePicture) {
  std::string script = "move 60 55\npress left\n";
  for (int i = 1; i <= 30; ++i) script += "move " + std::to_string(60 + 5 * i) + " " + std::to_string(55 + 3 * i) + "\nwait 20\n";
  script += "release left\nwait 100\nmove 500 200\npress right\nrelease right\n";
  for (int i = 0; i < 20; ++i) script += "move 510 " + std::to_string(203 + i * 5 % 24) + "\nwait 20\n";
  script += "move 300 20\npress left\nrelease left\nmove 50 180\npress left\nrelease left\npress left\nrelease left\n"
            "type HELLO\nkey Backspace\n";
  for (int i = 0; i < 20; ++i) script += "move " + std::to_string(300 + 7 * i) + " " + std::to_string(100 + 4 * i) + "\nwait 20\n";
  std::ofstream(dir_ / "parts.txt") << script;
  auto windowArea = [&](const Shot& shot) {
    std::vector<uint32_t> area;
    for (int y = geometry_.y; y < geometry_.y + geometry_.h && y < shot.height; ++y)
      for (int x = geometry_.x; x < geometry_.x + geometry_.w && x < shot.width; ++x) area.push_back(shot.At(x, y));
    return area;
  };
  const std::vector<std::string> sizes[] = {{"--scale", "1"}, {}, {"--fullscreen"}};
  for (const std::vector<std::string>& size : sizes) {
    SCOPED_TRACE(size.empty() ? "default size" : size[0]);
    std::vector<std::string> arguments = {"--replay", "parts.txt"};
    arguments.insert(arguments.end(), size.begin(), size.end());
    ASSERT_NO_FATAL_FAILURE(Start(true, arguments));
    ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 30s))
        << Read(dir_ / "stderr.txt");
    if (!size.empty() && size[0] == "--fullscreen") {
      ASSERT_TRUE(WaitUntil([&] { return ReadGeometry() && geometry_.w == 1280 && geometry_.h == 1024; }, 5s));
    }
    // The last present has landed once two looks a moment apart agree.
    std::vector<uint32_t> parts, again;
    ASSERT_TRUE(WaitUntil([&] {
      again = windowArea(ScreenOnly());
      std::swap(parts, again);
      return !parts.empty() && parts == again;
    }, 10s));
    Capture("xdotool windowunmap --sync " + window_ + " windowmap --sync " + window_);
    std::vector<uint32_t> whole;
    EXPECT_TRUE(WaitUntil([&] { return (whole = windowArea(ScreenOnly())) == parts; }, 10s))
        << "the whole redraw differs from the parts presented";
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    WaitUntil([&] { return Capture("xwininfo -id " + window_).empty(); }, 5s);
    window_.clear();
  }
}

// Program files dropped onto the window as a file manager drops them are
// taken by the rule the page's "Add files…" follows too, with the same
// words: a name the Load field can type, a file of that name replaced.
TEST_F(WindowTest, ProgramFilesDroppedOntoTheWindowAreTakenByTheLoadFieldsRule) {
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 1 1 50 50 OLD\r\n";
  fs::create_directory(dir_ / "outside");
  ASSERT_NO_FATAL_FAILURE(Start());
  struct Case {
    const char* file;
    const char* said;
  };
  const Case cases[] = {
      {"a-b!.zep", "a-b!.zep is not copied: a program's name must be 1 to 8 letters, digits or _"},
      {"hello.zep", "hello.zep replaced HELLO.ZEP in the folder: choose Load and type HELLO"},
      {"new_1.zep", "new_1.zep copied into the folder as NEW_1.ZEP: choose Load and type NEW_1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::ofstream(dir_ / "outside" / c.file) << "CREATEWINDOW 1 1 50 50 NEW\r\n";
    ASSERT_TRUE(testsupport::DropFile(xvfb_.display, std::stoul(window_), DisplayX(320), DisplayY(175),
                                      dir_ / "outside" / c.file))
        << "the window did not take the drop; stderr: " << Read(dir_ / "stderr.txt");
    EXPECT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find(c.said) != std::string::npos; }, 10s))
        << Read(dir_ / "stderr.txt");
  }
  EXPECT_EQ(Read(dir_ / "HELLO.ZEP"), "CREATEWINDOW 1 1 50 50 NEW\r\n");
  EXPECT_EQ(Read(dir_ / "NEW_1.ZEP"), "CREATEWINDOW 1 1 50 50 NEW\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "A-B!.ZEP"));
}

// ---- ending and stopping ------------------------------------------------------

TEST_F(WindowTest, EscShutsDownWithTheClosingLinesOnStandardOutput) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  Keys("Escape");
  std::optional<int> code = WaitForExit(pid_, 10s);
  ASSERT_TRUE(code.has_value()) << "still running after Esc";
  EXPECT_EQ(*code, 0);
  std::string out = Read(dir_ / "stdout.txt");
  EXPECT_EQ(out.rfind("Email ", 0), 0u) << out;
  EXPECT_NE(out.find(" for suggestions and comments. Or visit our web page!\n"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_TRUE(Capture("xwininfo -id " + window_).empty()) << "the window stayed open";
  pid_ = -1;
}

TEST_F(WindowTest, StartUpStopShowsItsMessageUntilAKeyIsPressed) {
  ASSERT_NO_FATAL_FAILURE(Start(/*withConfig=*/false));
  Shot shot;
  // "File not found" in white at the top-left of an otherwise black screen
  // (the window's own pixels: the desktop shows no pointer here, and the
  // display's ordinary cursor may stand over it where the mouse is).
  ASSERT_TRUE(WaitUntil([&] { return Count(shot = ScreenOnly(), kWhite, 0, 0, 13 * 8, 13).first > 20; }, 10s))
      << "no message in the window";
  auto [black, total] = Count(shot, kBlack, 0, 20, 639, 349);
  EXPECT_EQ(black, total);
  EXPECT_EQ(Read(dir_ / "stderr.txt"), "egadesk: cannot read KAV.CFG: no such file in " + fs::canonical(dir_).string() +
                                           "\nFile not found\n");

  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(WaitForExit(pid_, 0ms).has_value()) << "ended before a key was pressed";
  Keys("shift");  // a modifier alone is no key
  EXPECT_FALSE(WaitForExit(pid_, 500ms).has_value()) << "ended on Shift alone";
  Keys("space");
  std::optional<int> code = WaitForExit(pid_, 10s);
  ASSERT_TRUE(code.has_value()) << "still running after a key";
  pid_ = -1;
  EXPECT_EQ(*code, 1);
  EXPECT_EQ(Read(dir_ / "stdout.txt"), "");
}

// An unreadable KAV.CFG stops with the desktop's own message, and standard
// error says why before it.
TEST_F(WindowTest, AnUnreadableConfigurationSaysWhyOnStandardError) {
  fs::create_directory(dir_ / "KAV.CFG");
  ASSERT_NO_FATAL_FAILURE(Start(/*withConfig=*/false));
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("File not found") != std::string::npos; }, 10s));
  EXPECT_EQ(Read(dir_ / "stderr.txt"), "egadesk: cannot read KAV.CFG: is a directory\nFile not found\n");
  Keys("space");
  std::optional<int> code = WaitForExit(pid_, 10s);
  ASSERT_TRUE(code.has_value()) << "still running after a key";
  pid_ = -1;
  EXPECT_EQ(*code, 1);
}

// A stopped window keeps the desktop's screen and says in its title why it
// stopped, with the file's trouble the desktop's own words leave out, and
// how to leave.
TEST_F(WindowTest, AStoppedWindowSaysWhyAndHowToLeaveInItsTitle) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;
    std::string reason;  // after "egadesk - stopped: "; DIR stands for the folder
  };
  const Case cases[] = {
      {"no KAV.CFG", [](const fs::path&) {}, "File not found (KAV.CFG: no such file in DIR)"},
      {"KAV.CFG a folder", [](const fs::path& d) { fs::create_directory(d / "KAV.CFG"); },
       "File not found (KAV.CFG: is a directory)"},
      {"two numbers", [](const fs::path& d) { std::ofstream(d / "KAV.CFG") << "4 2\n"; }, "Input past end of file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(dir_);
    ASSERT_NO_FATAL_FAILURE(Start(/*withConfig=*/false));
    std::string expected = "egadesk - stopped: " + c.reason + "; press a key or close the window to leave";
    if (size_t at = expected.find("DIR"); at != std::string::npos) expected.replace(at, 3, fs::canonical(dir_).string());
    auto title = [&] {
      std::string t = Capture("xdotool getwindowname " + window_);
      return t.substr(0, t.find('\n'));
    };
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = title()) == expected; }, 10s)) << shown;
    Keys("space");
    std::optional<int> code = WaitForExit(pid_, 10s);
    ASSERT_TRUE(code.has_value()) << "still running after a key";
    EXPECT_EQ(*code, 1);
    pid_ = -1;
    TearDown();  // a fresh folder for the next case
    window_.clear();
    dir_ = MakeTempFolder();
  }
}

// Started from the desktop entry nobody reads standard error, so a --home
// folder that cannot be made is explained in a box until it is dismissed.
TEST_F(WindowTest, AHomeFolderThatCannotBeMadeIsExplainedInABox) {
  std::ofstream(dir_ / "egadesk") << "a file where the folder goes";
  pid_ = StartDesktop(dir_, {"DISPLAY=" + xvfb_.display, kLeakOptions, "XDG_DATA_HOME=" + dir_.string()}, {"--home"});
  ASSERT_GT(pid_, 0);
  // The box names itself in UTF-8 only, which xdotool's search does not
  // read; xwininfo lists it as `0x... "egadesk": ...`.
  ASSERT_TRUE(WaitUntil(
      [&] {
        std::string tree = Capture("xwininfo -root -tree");
        size_t name = tree.find(" \"egadesk\":");
        if (name == std::string::npos) return false;
        size_t start = tree.rfind("0x", name);
        window_ = tree.substr(start, name - start);
        return true;
      },
      15s))
      << "no box appeared; stderr: " << Read(dir_ / "stderr.txt");
  EXPECT_EQ(Read(dir_ / "stderr.txt"), "egadesk: " + (dir_ / "egadesk").string() + " is not a folder\n");
  EXPECT_FALSE(WaitForExit(pid_, 300ms).has_value()) << "ended before the box was dismissed";
  Capture("xdotool windowfocus --sync " + window_ + " key Return");
  std::optional<int> code = WaitForExit(pid_, 10s);
  ASSERT_TRUE(code.has_value()) << "still running after Return";
  pid_ = -1;
  EXPECT_EQ(*code, 2);
  EXPECT_TRUE(fs::is_regular_file(dir_ / "egadesk"));  // the file is left as it was
}

TEST_F(WindowTest, AQuitRequestEndsTheProgramQuietly) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  kill(pid_, SIGTERM);  // SDL turns it into the same quit event as closing the window
  std::optional<int> code = WaitForExit(pid_, 10s);
  ASSERT_TRUE(code.has_value());
  pid_ = -1;
  EXPECT_EQ(*code, 0);
  EXPECT_EQ(Read(dir_ / "stdout.txt"), "");
}

// The main loop never pauses; the host must sleep in its polls once
// nothing happens, not spin a core.
TEST_F(WindowTest, IdleDesktopLeavesTheProcessorAlone) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  std::this_thread::sleep_for(500ms);
  double seconds = ProcessorSeconds(2s);
  EXPECT_LT(seconds, 0.3) << "the idle desktop used " << seconds << " s of processor time in 2 s";
}

// The open menu redraws its items on every poll, the same pixels each time;
// that is nothing new to show, so the host must sleep there as well: at
// most 3% of a core, with the opening button still held and once it is up.
TEST_F(WindowTest, OpenMenuAtRestLeavesTheProcessorAlone) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  constexpr int kMenuX = 500, kMenuY = 250;  // on the bare desktop
  constexpr uint32_t kMenuFace = 0xAAAAAA;
  auto menuShown = [&](const Shot& shot) {
    auto [face, total] = Count(shot, kMenuFace, kMenuX + 2, kMenuY + 2, kMenuX + 58, kMenuY + 28);
    return face > total / 2;
  };
  MoveTo(kMenuX, kMenuY);
  Capture("xdotool mousedown 3");
  ASSERT_TRUE(WaitUntil([&] { return menuShown(Screenshot()); }, 5s)) << "the menu did not open";
  std::this_thread::sleep_for(500ms);
  double held = ProcessorSeconds(3s);
  EXPECT_LT(held, 0.09) << "with the right button held the menu used " << held << " s of processor time in 3 s";

  Capture("xdotool mouseup 3");
  MoveTo(kMenuX + 20, kMenuY + 14);  // over "Load", which lights up
  Shot shot;
  ASSERT_TRUE(WaitUntil([&] { return Count(shot = Screenshot(), kWhite, kMenuX + 5, kMenuY + 11, kMenuX + 30, kMenuY + 17).first > 4; }, 5s))
      << "the item under the pointer was not highlighted";
  EXPECT_TRUE(menuShown(shot)) << "the menu closed when the button came up";
  std::this_thread::sleep_for(500ms);
  double open = ProcessorSeconds(3s);
  EXPECT_LT(open, 0.09) << "the open menu used " << open << " s of processor time in 3 s";
}

// A person's click on "Load" is down for many polls. The dialog shows at
// once, in front (its title bar in the active colour), while the button is
// still held, and stays so when it comes up: the name typed then goes into
// its field, and Enter loads it.
TEST_F(WindowTest, LoadChosenWithAHeldClickTakesTheNameTypedAtOnce) {
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 450 20 150 60 Hello\r\n";  // over the bare desktop
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  Capture("xdotool windowfocus --sync " + window_);
  constexpr int kMenuX = 500, kMenuY = 250;  // on the bare desktop; "Load" on rows 261 to 267
  MoveTo(kMenuX, kMenuY);
  Capture("xdotool click 3");
  MoveTo(kMenuX + 20, kMenuY + 14);
  ASSERT_TRUE(WaitUntil([&] { return Count(Screenshot(), kWhite, kMenuX + 5, kMenuY + 11, kMenuX + 30, kMenuY + 17).first > 4; }, 5s))
      << "the menu did not open with Load under the pointer";
  Capture("xdotool mousedown 1");
  // The dialog spans (80, 80)-(185, 145); its title bar runs along rows 81 to 95.
  auto dialogInFront = [&](const Shot& shot) {
    auto [active, total] = Count(shot, kActiveRgb, 90, 85, 170, 86);
    return active > total / 2;
  };
  EXPECT_TRUE(WaitUntil([&] { return dialogInFront(Screenshot()); }, 5s)) << "no dialog while the button is held";
  std::this_thread::sleep_for(400ms);
  EXPECT_TRUE(dialogInFront(Screenshot())) << "the held button took the dialog's focus";
  Capture("xdotool mouseup 1");
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(dialogInFront(Screenshot())) << "the release took the dialog's focus";
  Capture("xdotool key --delay 60 h e l l o Return");
  // Loaded, Hello is drawn over the bare desktop in the inactive colour.
  EXPECT_TRUE(WaitUntil([&] {
    auto [inactive, total] = Count(Screenshot(), kInactiveRgb, 460, 24, 590, 25);
    return inactive > total / 2;
  }, 5s)) << "HELLO.ZEP was not loaded; stderr: " << Read(dir_ / "stderr.txt");
}

// ---- without a display --------------------------------------------------------

// Without a display SDL falls back to drivers that show nothing; unless the
// person asked for one of them, egadesk must say so and end at once.
TEST(NoDisplay, SaysSoAndNamesTheHeadlessRunner) {
  struct Case {
    const char* name;
    std::vector<std::string> environment;
  };
  // Only egadesk's own lines: a display library has nothing to add before them.
  for (const Case& c : {Case{"as started by a person", {"SDL_VIDEODRIVER"}},
                        Case{"with the X driver asked for", {"SDL_VIDEODRIVER=x11"}},
                        Case{"without a runtime folder", {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR"}},
                        Case{"with an X display that does not answer", {"SDL_VIDEODRIVER", "XDG_RUNTIME_DIR", "DISPLAY=:97"}}}) {
    SCOPED_TRACE(c.name);
    fs::path dir = MakeTempFolder();
    ASSERT_FALSE(dir.empty());
    std::ofstream(dir / "KAV.CFG") << kConfig;
    std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY", kLeakOptions};
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    pid_t pid = StartDesktop(dir, environment);
    std::optional<int> code = WaitForExit(pid, 5s);
    if (!code) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    EXPECT_TRUE(code.has_value()) << "egadesk kept running without a display";
    EXPECT_EQ(code.value_or(-1), 1);
    std::string err = Read(dir / "stderr.txt");
    EXPECT_EQ(err.rfind("egadesk: cannot open a window", 0), 0u) << err;
    EXPECT_NE(err.find("egadesk-headless"), std::string::npos) << err;
    EXPECT_EQ(Read(dir / "stdout.txt"), "");
    fs::remove_all(dir);
  }
}

// A driver that draws nowhere, named on purpose, is the person's choice: the
// desktop runs there until told to quit.
TEST(NoDisplay, AnInvisibleDriverAskedForRuns) {
  fs::path dir = MakeTempFolder();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir / "KAV.CFG") << kConfig;
  pid_t pid = StartDesktop(dir, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=dummy", kLeakOptions});
  EXPECT_FALSE(WaitForExit(pid, 2s).has_value()) << "ended; stderr: " << Read(dir / "stderr.txt");
  kill(pid, SIGTERM);
  std::optional<int> code = WaitForExit(pid, 10s);
  if (!code) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  EXPECT_EQ(code.value_or(-1), 0);
  fs::remove_all(dir);
}


// ---- recording and replaying ---------------------------------------------

// A palette PNG's pixels as colour numbers; empty when it cannot be read.
std::vector<uint8_t> ColourNumbers(const fs::path& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  return rgb;
}

// The picture an animated GIF ends on, in RGB as ColourNumbers gives a PNG,
// and the sum of its frames' delays in hundredths; empty when unreadable.
std::vector<uint8_t> LastGifPicture(const fs::path& file, int& hundredths) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
  if (!gif) return {};
  std::vector<uint8_t> numbers(640u * 350u, 0), rgb;
  hundredths = 0;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap) {
    for (int i = 0; i < gif->ImageCount; ++i) {
      const SavedImage& image = gif->SavedImages[i];
      const GifImageDesc& d = image.ImageDesc;
      GraphicsControlBlock control{};
      DGifSavedExtensionToGCB(gif, i, &control);
      hundredths += control.DelayTime;
      for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x)
          if (int c = image.RasterBits[y * d.Width + x]; c != control.TransparentColor)
            numbers[static_cast<size_t>(d.Top + y) * 640 + d.Left + x] = static_cast<uint8_t>(c);
    }
    for (uint8_t n : numbers) {
      const GifColorType& c = gif->SColorMap->Colors[n];
      rgb.insert(rgb.end(), {c.Red, c.Green, c.Blue});
    }
  }
  DGifCloseFile(gif, &error);
  return rgb;
}

// The headless runner on a script, in `dir`; its exit code.
int RunHeadless(const fs::path& dir, const std::string& arguments) {
  std::string command = "cd '" + dir.string() + "' && " EGADESK_BINARY_DIR "/egadesk-headless " + arguments +
                        " >headless-out.txt 2>headless-err.txt";
  int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

nlohmann::json ReadDump(const fs::path& file) {
  nlohmann::json dump = nlohmann::json::parse(Read(file), nullptr, false);
  if (dump.is_object()) dump.erase("end");  // how the run ended differs: window closed, script over
  return dump;
}

class SessionTest : public WindowTest {
 protected:
  void Pause() { std::this_thread::sleep_for(150ms); }
  void Click(int sx, int sy, int button = 1) {
    MoveTo(sx, sy);
    Pause();
    Capture("xdotool click " + std::to_string(button));
    Pause();
  }
  void Type(const std::string& keys) {
    Capture("xdotool key --delay 60 " + keys);
    Pause();
  }
  // Ends the desktop as closing the window does, and waits for it.
  std::optional<int> Close() {
    kill(pid_, SIGTERM);
    std::optional<int> code = WaitForExit(pid_, 10s);
    if (code) pid_ = -1;
    return code;
  }
  // What a person does first in several sessions: window 2 closed by its
  // close box, then `keys` typed into window 4's first field.
  void CloseWindow2AndTypeIntoField1(const std::string& keys) {
    Capture("xdotool windowfocus --sync " + window_);
    Click(392, 107);  // window 2's close box: the first press focuses
    Click(392, 107);  // the second closes it
    Click(60, 180);   // window 4's first field
    Click(60, 180);
    Type(keys);
  }
  // A program run as a person runs it: the menu held open on the desktop,
  // Load chosen, `keys` typed into the load dialog's field, then RUN.
  void LoadByMenu(const std::string& keys) {
    Click(560, 300, 3);  // the menu, then Load
    Click(580, 314);
    Click(120, 110);  // the load dialog's field
    Click(120, 110);
    Type(keys);
    Click(135, 128);  // RUN
  }
  // Ctrl+F5 in the window, waiting for the file it saves.
  void SaveScreen(const char* name) {
    Capture("xdotool windowfocus --sync " + window_);
    Type("ctrl+F5");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / name); }, 10s)) << Read(dir_ / "stderr.txt");
  }
};

// What a person does in the window, written down as it happens, takes the
// headless runner to the window's last screen and state.
TEST_F(SessionTest, ARecordingReplaysHeadlessToTheWindowsEnd) {
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 330 40 120 60 HELLO\r\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--record=rec.txt", "--state", "window.json"}));
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  Capture("xdotool windowfocus --sync " + window_);
  Click(392, 107);  // window 2's close box: the first press focuses
  Click(392, 107);  // the second closes it
  MoveTo(100, 55);  // window 1's title bar, dragged
  Pause();
  Capture("xdotool mousedown 1");
  Pause();  // the press focuses window 1; held there, the next poll takes its title bar
  for (auto [x, y] : {std::pair{140, 80}, {200, 120}, {260, 150}}) {
    MoveTo(x, y);
    Pause();
  }
  Capture("xdotool mouseup 1");
  Pause();
  Click(60, 180);  // window 4's first field
  Click(60, 180);
  Type("x y");
  LoadByMenu("h e l l o");
  SaveScreen("egadesk-0001.png");
  std::optional<int> code = Close();
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0) << Read(dir_ / "stderr.txt");

  nlohmann::json window = ReadDump(dir_ / "window.json");
  ASSERT_TRUE(window.is_object()) << Read(dir_ / "stderr.txt");
  SCOPED_TRACE("the recording:\n" + Read(dir_ / "rec.txt"));
  // The session did what it meant to.
  // The session did what it meant to: window 2 closed, so that HELLO.ZEP's
  // window took its slot; window 1 dragged; the field typed into.
  EXPECT_EQ(window["windows"][1]["title"], "HELLO");
  EXPECT_EQ(window["programLineCount"], 1);
  EXPECT_NE(window["windows"][0]["x1"], 50) << "window 1 was not dragged";
  EXPECT_EQ(window["textFields"][0]["text"], "Textfield 1xy");
  std::string recording = Read(dir_ / "rec.txt");
  EXPECT_NE(recording.find("\nsnap egadesk-0001.png\n"), std::string::npos) << recording;

  fs::rename(dir_ / "egadesk-0001.png", dir_ / "window.png");
  ASSERT_EQ(RunHeadless(dir_, "--script rec.txt --snap headless.png --state headless.json"), 0)
      << Read(dir_ / "headless-err.txt");
  EXPECT_EQ(ReadDump(dir_ / "headless.json"), window);
  std::vector<uint8_t> shown = ColourNumbers(dir_ / "window.png");
  ASSERT_EQ(shown.size(), 640u * 350u * 3u);
  EXPECT_TRUE(ColourNumbers(dir_ / "egadesk-0001.png") == shown) << "the recorded snap differs";
  EXPECT_TRUE(ColourNumbers(dir_ / "headless.png") == shown) << "the end screen differs";
}

// A host killed mid-session leaves a recording that ends in a whole entry,
// and the runner plays it to that entry.
TEST_F(SessionTest, ARecordingCutByKillingTheHostReplaysToItsLastEntry) {
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--record", "rec.txt"}));
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  Capture("xdotool windowfocus --sync " + window_);
  Click(60, 180);
  Click(60, 180);
  Type("k i l l");
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "rec.txt").find("\nkey l\nidle") != std::string::npos ||
                                     Read(dir_ / "rec.txt").ends_with("key l\n"); }, 5s))
      << Read(dir_ / "rec.txt");
  kill(pid_, SIGKILL);
  ASSERT_TRUE(WaitForExit(pid_, 10s).has_value());
  pid_ = -1;

  std::string recording = Read(dir_ / "rec.txt");
  EXPECT_TRUE(recording.ends_with("\n")) << recording;
  ASSERT_EQ(RunHeadless(dir_, "--script rec.txt --state headless.json"), 0) << Read(dir_ / "headless-err.txt");
  nlohmann::json state = ReadDump(dir_ / "headless.json");
  EXPECT_EQ(state["textFields"][0]["text"], "Textfield 1kill");
  EXPECT_EQ(state["globals"]["focusField"], 1);
}

// With --fast the waits are passed over: a minute's wait ends at once.
TEST_F(SessionTest, AFastReplayPassesOverItsWaits) {
  std::ofstream(dir_ / "slow.txt") << "wait 60000\nmove 5 5\nwait 60000\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay=slow.txt", "--fast"}));
  EXPECT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
}

// A script played in the window, at its pace, ends on the screen the runner
// ends on, and the desktop is the person's afterwards.
TEST_F(SessionTest, AReplayInTheWindowEndsOnTheRunnersScreen) {
  std::ofstream(dir_ / "s.txt") << "# written by hand\n"
                                   "move 392 107\npress left\nrelease left\npress left\nrelease left\n"
                                   "wait 1200\n"
                                   "move 60 180\npress left\nrelease left\npress left\nrelease left\n"
                                   "type ok\nidle 20\nsnap replayed.png\n";
  auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay", "s.txt", "--state=end.json"}));
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1200ms) << "the replay did not keep its wait";
  EXPECT_TRUE(fs::exists(dir_ / "replayed.png")) << "the script's own capture was not carried out";
  SaveScreen("egadesk-0001.png");
  auto windowTwoGone = [&] {
    auto [desktop, total] = Count(Screenshot(), kDesktopRgb, 300, 102, 398, 115);  // where window 2's title bar was
    return total > 0 && desktop == total;
  };
  EXPECT_TRUE(WaitUntil(windowTwoGone, 5s)) << "the display does not show window 2 closed";

  ASSERT_EQ(RunHeadless(dir_, "--script s.txt --snap headless.png"), 0) << Read(dir_ / "headless-err.txt");
  std::vector<uint8_t> runner = ColourNumbers(dir_ / "headless.png");
  ASSERT_FALSE(runner.empty());
  EXPECT_TRUE(ColourNumbers(dir_ / "egadesk-0001.png") == runner) << "the window's screen differs from the runner's";

  // The person's own click now reaches the desktop: window 1 comes to the
  // front, which its title bar shows before the dump is asked for.
  Click(100, 55);
  auto windowOneActive = [&] {
    auto [active, total] = Count(Screenshot(), kActiveRgb, 52, 52, 148, 63);
    return active > total / 2;
  };
  EXPECT_TRUE(WaitUntil(windowOneActive, 5s)) << "window 1 did not come to the front";
  ASSERT_TRUE(Close().has_value());
  EXPECT_EQ(ReadDump(dir_ / "end.json")["globals"]["activeWindow"], 1);
}

// A script dropped onto the window plays from a fresh start, as --replay
// does: what the person did before is gone (window 2 closed, a field typed
// into), and the script ends on the runner's screen. A recording cannot
// follow a fresh start: it ends whole where the old desktop ended.
TEST_F(SessionTest, ADroppedScriptPlaysOnAFreshDesktop) {
  std::ofstream(dir_ / "tour2.txt") << "move 60 180\npress left\nrelease left\npress left\nrelease left\n"
                                       "type ok\nidle 20\nsnap dropped.png\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--record", "rec.txt"}));
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  CloseWindow2AndTypeIntoField1("x y");
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "rec.txt").find("key y") != std::string::npos; }, 5s))
      << Read(dir_ / "rec.txt");

  ASSERT_TRUE(testsupport::DropFile(xvfb_.display, std::stoul(window_), DisplayX(320), DisplayY(175), dir_ / "tour2.txt"))
      << "the window did not take the drop; stderr: " << Read(dir_ / "stderr.txt");
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
  std::string err = Read(dir_ / "stderr.txt");
  EXPECT_NE(err.find("egadesk: recording " + (dir_ / "rec.txt").string() +
                     " ended: the dropped script starts the desktop afresh\n"),
            std::string::npos)
      << err;
  ASSERT_TRUE(Close().has_value());

  ASSERT_EQ(RunHeadless(dir_, "--script tour2.txt --snap headless.png"), 0) << Read(dir_ / "headless-err.txt");
  std::vector<uint8_t> runner = ColourNumbers(dir_ / "headless.png");
  ASSERT_FALSE(runner.empty());
  EXPECT_TRUE(ColourNumbers(dir_ / "dropped.png") == runner) << "the dropped script did not play on a fresh desktop";

  // The recording holds what came before the drop, and plays to it.
  std::string recording = Read(dir_ / "rec.txt");
  EXPECT_EQ(recording.find("key o"), std::string::npos) << recording;
  ASSERT_EQ(RunHeadless(dir_, "--script rec.txt --state before.json"), 0) << Read(dir_ / "headless-err.txt");
  EXPECT_EQ(ReadDump(dir_ / "before.json")["textFields"][0]["text"], "Textfield 1xy");
}

// A script without wait entries, as one written by hand, plays at a pace a
// person can follow, a step every 200 ms, and standard error says so; one
// that ends with the desktop's shut-down says that instead of handing the
// desktop over.
TEST_F(SessionTest, AScriptWithoutWaitsPlaysStepByStepAndSaysHowItEnded) {
  // 2 moves, a press, a release and 4 characters: 8 steps.
  std::ofstream(dir_ / "steps.txt") << "move 60 180\npress left\nidle 3\nrelease left\nmove 61 180\ntype abcd\nidle 5\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay", "steps.txt", "--state=end.json"}));
  auto shown = std::chrono::steady_clock::now();  // the steps are timed from the window's first poll
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
  EXPECT_GE(std::chrono::steady_clock::now() - shown, 7 * 200ms) << "the steps came faster than a person follows";
  EXPECT_NE(Read(dir_ / "stderr.txt").find("replaying steps.txt a step every 200 ms"), std::string::npos)
      << Read(dir_ / "stderr.txt");
  ASSERT_TRUE(Close().has_value());
  EXPECT_EQ(ReadDump(dir_ / "end.json")["textFields"][0]["text"], "Textfield 1abcd");

  std::ofstream(dir_ / "down.txt") << "move 60 180\nmove 70 180\nmove 80 180\nkey Esc\n";
  auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay", "down.txt"}));
  std::optional<int> code = WaitForExit(pid_, 15s);
  ASSERT_TRUE(code.has_value()) << "the desktop did not shut down";
  pid_ = -1;
  EXPECT_EQ(*code, 0);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 4 * 200ms);
  std::string said = Read(dir_ / "stderr.txt");
  EXPECT_NE(said.find("replay of down.txt ended as the desktop shut down"), std::string::npos) << said;
  EXPECT_EQ(said.find("the desktop is yours"), std::string::npos) << said;
}

// A replay's GIF from the window is the runner's GIF of the same script,
// byte for byte: the same frames at the same ticks, in the script's time.
TEST_F(SessionTest, AReplaysGifIsTheRunnersGif) {
  std::ofstream(dir_ / "s.txt") << "move 60 55\npress left\nidle 1\nmove 120 90\nmove 150 100\nrelease left\n"
                                   "move 50 180\npress left\nidle 1\nrelease left\ntype ab\nidle 3\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay", "s.txt", "--gif", "window.gif", "--gif-pointer"}));
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the GIF is written") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
  ASSERT_TRUE(Close().has_value());
  ASSERT_EQ(RunHeadless(dir_, "--script s.txt --gif headless.gif --gif-pointer"), 0) << Read(dir_ / "headless-err.txt");
  std::string window = Read(dir_ / "window.gif");
  EXPECT_GT(window.size(), 1000u);
  EXPECT_TRUE(window == Read(dir_ / "headless.gif")) << "the window's GIF differs from the runner's";
}

// A recorded session's GIF keeps real time and ends on the screen the
// recording takes the runner to.
TEST_F(SessionTest, ARecordedSessionsGifEndsOnTheRecordingsScreen) {
  auto started = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--record", "rec.txt", "--gif", "live.gif"}));
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  CloseWindow2AndTypeIntoField1("g i f");
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(Close().has_value());
  auto lasted = std::chrono::steady_clock::now() - started;
  int hundredths = 0;
  std::vector<uint8_t> last = LastGifPicture(dir_ / "live.gif", hundredths);
  ASSERT_EQ(last.size(), 640u * 350u * 3u) << Read(dir_ / "stderr.txt");
  ASSERT_EQ(RunHeadless(dir_, "--script rec.txt --snap headless.png"), 0) << Read(dir_ / "headless-err.txt");
  EXPECT_TRUE(last == ColourNumbers(dir_ / "headless.png")) << "the GIF's last screen is not the recording's";
  // The GIF lasts as the session did (from the first poll to the close),
  // and the last screen's second of hold.
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(lasted).count();
  EXPECT_LE(hundredths * 10, ms + 1000 + 20);
  EXPECT_GE(hundredths * 10, 2000 + 1000) << "shorter than the clicks and keys alone took";
}

// The load step ends the turn in which Enter ends the name, so a press in
// the very next poll is the person's. Only a script gives a press that
// soon; played in the window, it focuses window 1 through its title bar.
TEST_F(SessionTest, APressInThePollAfterEnterInTheLoadDialogReachesTheDesktop) {
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 220 110 200 80 Hello\r\n";
  std::ofstream(dir_ / "s.txt") << "move 400 300\npress right\nrelease right\nmove 420 314\npress left\nrelease left\n"
                                   "type hello\nmove 100 57\nkey Enter\npress left\nrelease left\nidle 2\n";
  ASSERT_NO_FATAL_FAILURE(Start(true, {"--replay", "s.txt", "--fast", "--state=end.json"}));
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / "stderr.txt").find("the desktop is yours") != std::string::npos; }, 15s))
      << Read(dir_ / "stderr.txt");
  // Window 1's title bar, (50, 50) to (150, 65), left of its title's end.
  EXPECT_TRUE(WaitUntil([&] {
    auto [active, total] = Count(Screenshot(), kActiveRgb, 60, 53, 140, 54);
    return active > total / 2;
  }, 5s)) << "window 1 is not in front";
  ASSERT_TRUE(Close().has_value());
  nlohmann::json end = ReadDump(dir_ / "end.json");
  EXPECT_EQ(end["globals"]["activeWindow"], 1);
  EXPECT_EQ(end["windows"][4]["title"], "Hello");
}

// ---- the kept session ---------------------------------------------------------

class KeepTest : public SessionTest {
 protected:
  // The runner's screen for `script` in the test's folder.
  std::vector<uint8_t> RunnersScreen(const std::string& script) {
    fs::remove(dir_ / "headless.png");
    EXPECT_EQ(RunHeadless(dir_, "--script " + script + " --snap headless.png"), 0) << Read(dir_ / "headless-err.txt");
    return ColourNumbers(dir_ / "headless.png");
  }
  // The window's screen, saved by Ctrl+F5 under the next free name.
  std::vector<uint8_t> WindowsScreen() {
    std::string name = "egadesk-" + std::string(4 - std::to_string(shots_ + 1).size(), '0') +
                       std::to_string(shots_ + 1) + ".png";
    ++shots_;
    SaveScreen(name.c_str());
    return ColourNumbers(dir_ / name);
  }
  // Started with --resume, once the kept session (if any) has been played.
  void Resume(bool kept, bool withConfig = true) {
    Start(withConfig, {"--resume"});
    ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
    if (!kept) return;
    ASSERT_TRUE(WaitUntil([&] {
      return Read(dir_ / "stderr.txt").find("replay of egadesk-session.txt ended") != std::string::npos;
    }, 15s)) << Read(dir_ / "stderr.txt");
  }
  void WaitUntilGone() {
    std::optional<int> code = WaitForExit(pid_, 10s);
    ASSERT_TRUE(code.has_value()) << "still running";
    EXPECT_EQ(*code, 0) << Read(dir_ / "stderr.txt");
    pid_ = -1;
    WaitUntil([&] { return Capture("xwininfo -id " + window_).empty(); }, 5s);
  }
  int shots_ = 0;
};

// The session is kept on leaving, by Esc or by the window manager's close,
// and --resume plays it back to the very screen the runner gives for it;
// the desktop is then live, and leaving again keeps the whole of it.
TEST_F(KeepTest, AResumedDesktopIsTheRunnersForTheKeptSession) {
  struct Case {
    const char* name;
    bool byEsc;
  };
  for (const Case c : {Case{"Esc", true}, Case{"the window manager's close", false}}) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"egadesk-session.txt", "egadesk-0001.png", "egadesk-0002.png"}) fs::remove(dir_ / file);
    shots_ = 0;
    Resume(false);
    CloseWindow2AndTypeIntoField1("o k");
    Click(560, 300, 3);  // the menu opens, and stays open
    if (c.byEsc) {
      Click(300, 330);  // the menu closes
      Click(300, 330);  // the field lets the keys go
      Capture("xdotool key Escape");
    } else {
      ASSERT_TRUE(testsupport::CloseAsWindowManager(xvfb_.display, std::stoul(window_)));
    }
    WaitUntilGone();
    std::string kept = Read(dir_ / "egadesk-session.txt");
    ASSERT_EQ(kept.rfind("# egadesk state 1 ", 0), 0u) << kept << Read(dir_ / "stderr.txt");
    EXPECT_FALSE(fs::exists(dir_ / ".egadesk-session.part"));
    std::vector<uint8_t> runner = RunnersScreen("egadesk-session.txt");
    ASSERT_EQ(runner.size(), 640u * 350u * 3u);

    Resume(true);
    EXPECT_TRUE(WindowsScreen() == runner) << "the resumed screen differs from the runner's; kept:\n" << kept;
    if (!c.byEsc) Click(300, 330);  // live: the menu closes, the field takes keys again
    Click(60, 180);
    Click(60, 180);
    Type("x");
    ASSERT_TRUE(Close().has_value());
    std::string again = Read(dir_ / "egadesk-session.txt");
    EXPECT_GT(again.size(), kept.size()) << "the second session was not kept";
    ASSERT_EQ(RunHeadless(dir_, "--script egadesk-session.txt --state again.json"), 0);
    nlohmann::json state = ReadDump(dir_ / "again.json");
    EXPECT_EQ(state["windows"][1]["inUse"], -2) << "window 2 came back";
    EXPECT_EQ(state["textFields"][0]["text"], "Textfield 1okx");
  }
}

// A kept session that cannot be played is set aside as it was, the title
// and standard error say so, and the demo desktop starts.
TEST_F(KeepTest, ADamagedKeptSessionIsSetAsideAndTheDemoDesktopStarts) {
  struct Case {
    const char* name;
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {"a bad line", "# egadesk state 1\nmove 1 1\njump\n", "script line 3: unknown entry 'jump'"},
      {"a later version", "# egadesk state 7\nmove 1 1\n", "a state of version 7"},
      {"a shut-down", "# egadesk state 1\nkey Esc\n", "the desktop shuts down before its end"},
      // The files it carries: one that is no base64, a KAV.CFG the desktop stops on.
      {"a file it cannot read", "# egadesk state 1\nfile HELLO.ZEP Q1JF*\nmove 1 1\n",
       "file HELLO.ZEP gives its bytes in no base64 the script reads"},
      {"a KAV.CFG it stops on", "# egadesk state 1\nfile KAV.CFG Ymx1ZQ0K\nmove 1 1\n", "the desktop stops at start-up"},
  };
  std::ofstream(dir_ / "KAV.CFG") << kConfig;
  std::vector<uint8_t> demo = RunnersScreen("/dev/null");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* file : {"egadesk-session.txt", "egadesk-session-damaged.txt", "egadesk-0001.png"})
      fs::remove(dir_ / file);
    shots_ = 0;
    std::ofstream(dir_ / "egadesk-session.txt") << c.text;
    Resume(false);
    std::string err = Read(dir_ / "stderr.txt");
    EXPECT_NE(err.find("egadesk: the kept session egadesk-session.txt cannot be resumed ("), std::string::npos) << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_NE(err.find("it is set aside as egadesk-session-damaged.txt, and the demo desktop starts"),
              std::string::npos) << err;
    EXPECT_NE(Capture("xdotool getwindowname " + window_).find("cannot be resumed"), std::string::npos);
    EXPECT_EQ(Read(dir_ / "egadesk-session-damaged.txt"), c.text);
    EXPECT_TRUE(WindowsScreen() == demo) << "not the demo desktop";
    ASSERT_TRUE(Close().has_value());
    EXPECT_EQ(Read(dir_ / "egadesk-session-damaged.txt"), c.text) << "the damaged file was changed";
    EXPECT_EQ(RunHeadless(dir_, "--script egadesk-session.txt"), 0) << "the new session was not kept whole";
  }
}

// Ctrl+F6 saves the state at three points; each plays in the runner to the
// screen the window showed then, and Ctrl+F7 restores the newest on a fresh
// desktop, fast, to that screen.
TEST_F(KeepTest, SavedStatesRestoreToTheRunnersScreens) {
  Start();
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  Capture("xdotool windowfocus --sync " + window_);
  std::vector<std::vector<uint8_t>> shown;
  auto saveHere = [&](const char* state) {
    Type("ctrl+F6");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / state); }, 10s)) << Read(dir_ / "stderr.txt");
    shown.push_back(WindowsScreen());
  };
  Click(392, 107);  // window 2 to the front
  saveHere("egadesk-state-0001.txt");
  Click(60, 180);
  Click(60, 180);
  Type("a b");
  saveHere("egadesk-state-0002.txt");
  Click(560, 300, 3);  // the open menu
  saveHere("egadesk-state-0003.txt");
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i + 1);
    std::string name = "egadesk-state-000" + std::to_string(i + 1) + ".txt";
    EXPECT_EQ(Read(dir_ / name).rfind("# egadesk state 1 ", 0), 0u);
    EXPECT_TRUE(RunnersScreen(name) == shown[static_cast<size_t>(i)]) << "the state differs from the window's screen";
  }

  Click(300, 330);  // the menu closes; then window 1 is dragged away
  MoveTo(100, 55);
  Pause();
  Capture("xdotool mousedown 1");
  Pause();
  MoveTo(200, 200);
  Pause();
  Capture("xdotool mouseup 1");
  Pause();
  for (int newest = 3; newest >= 2; --newest) {
    SCOPED_TRACE(newest);
    std::string name = "egadesk-state-000" + std::to_string(newest) + ".txt";
    size_t said = Read(dir_ / "stderr.txt").size();
    Capture("xdotool windowfocus --sync " + window_);
    Type("ctrl+F7");
    ASSERT_TRUE(WaitUntil([&] {
      return Read(dir_ / "stderr.txt").find("replay of " + name + " ended", said) != std::string::npos;
    }, 15s)) << Read(dir_ / "stderr.txt");
    EXPECT_TRUE(WindowsScreen() == shown[static_cast<size_t>(newest - 1)]) << "the restored screen differs";
    fs::remove(dir_ / name);  // the next Ctrl+F7 restores the one before
  }
  ASSERT_TRUE(Close().has_value());
}

// The kept session and a saved state carry the files the session read. A
// state saved in the window plays to its screen in a folder without them,
// HELLO.ZEP edited between two loads included; with HELLO.ZEP and KAV.CFG
// changed between two runs, --resume gives the desktop as it was kept, the
// runner's screen for the kept session before the change, and only a fresh
// start shows the change.
TEST_F(KeepTest, TheKeptSessionAndItsStatesCarryTheFilesTheyRead) {
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 330 40 120 60 HELLO\r\n";
  Resume(false);
  CloseWindow2AndTypeIntoField1("w");
  LoadByMenu("h e l l o");
  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 330 200 200 60 EDITED\r\n";
  LoadByMenu("h e l l o");
  Capture("xdotool windowfocus --sync " + window_);
  Type("ctrl+F6");
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / "egadesk-state-0001.txt"); }, 10s)) << Read(dir_ / "stderr.txt");
  std::vector<uint8_t> saved = WindowsScreen();
  ASSERT_TRUE(Close().has_value());
  std::string kept = Read(dir_ / "egadesk-session.txt");
  SCOPED_TRACE("kept:\n" + kept);
  for (const char* entry : {"\nfile KAV.CFG NCwyLDMK\n", "\nfile hello.ZEP Q1JFQVRFV0lORE9XIDMzMCA0MCAxMjAgNjAgSEVMTE8NCg==\n",
                            "\nfile hello.ZEP Q1JFQVRFV0lORE9XIDMzMCAyMDAgMjAwIDYwIEVESVRFRA0K\n"})
    EXPECT_NE(kept.find(entry), std::string::npos) << "not carried: " << entry;
  std::vector<uint8_t> before = RunnersScreen("egadesk-session.txt");
  ASSERT_EQ(before.size(), 640u * 350u * 3u);

  fs::create_directory(dir_ / "empty");
  fs::copy_file(dir_ / "egadesk-state-0001.txt", dir_ / "empty" / "state.txt");
  EXPECT_EQ(RunHeadless(dir_ / "empty", "--script state.txt --snap state.png"), 0) << Read(dir_ / "empty" / "headless-err.txt");
  EXPECT_TRUE(ColourNumbers(dir_ / "empty" / "state.png") == saved) << "the state played elsewhere differs from the window";

  std::ofstream(dir_ / "HELLO.ZEP") << "CREATEWINDOW 20 200 200 100 CHANGED\r\n";  // between the runs
  std::ofstream(dir_ / "KAV.CFG") << "5,2,3\n";
  EXPECT_TRUE(RunnersScreen("egadesk-session.txt") == before) << "the runner took the changed files";
  Resume(true, false);
  EXPECT_TRUE(WindowsScreen() == before) << "the resumed desktop took the changed files";
  ASSERT_TRUE(Close().has_value());

  // The demo desktop in the new colours (its active title is magenta now).
  std::vector<uint8_t> demo = RunnersScreen("/dev/null");
  Start(false);
  ASSERT_TRUE(WaitUntil([&] { return DesktopShown(Screenshot()); }, 10s));
  EXPECT_TRUE(WindowsScreen() == demo) << "a fresh start does not show the changed KAV.CFG";
}

// A window killed leaves its session whole to its last entry, and the next
// --resume takes it; one killed while the kept session still plays back
// leaves only a beginning of it, which is not taken: the kept one stays.
TEST_F(KeepTest, AKilledWindowsSessionIsResumedButNotAHalfResumedOne) {
  Resume(false);
  Capture("xdotool windowfocus --sync " + window_);
  Click(60, 180);
  Click(60, 180);
  Type("k i l l");
  ASSERT_TRUE(WaitUntil([&] { return Read(dir_ / ".egadesk-session.part").find("key l\n") != std::string::npos; }, 5s));
  kill(pid_, SIGKILL);
  ASSERT_TRUE(WaitForExit(pid_, 10s).has_value());
  pid_ = -1;
  WaitUntil([&] { return Capture("xwininfo -id " + window_).empty(); }, 5s);
  EXPECT_FALSE(fs::exists(dir_ / "egadesk-session.txt"));

  Resume(true);
  ASSERT_TRUE(fs::exists(dir_ / "egadesk-session.txt")) << "the killed window's session was not taken";
  ASSERT_EQ(RunHeadless(dir_, "--script egadesk-session.txt --state killed.json"), 0);
  EXPECT_EQ(ReadDump(dir_ / "killed.json")["textFields"][0]["text"], "Textfield 1kill");
  ASSERT_TRUE(Close().has_value());

  // A kept session long enough to be caught playing back.
  std::string longOne = Read(dir_ / "egadesk-session.txt") + "idle 30000000\n";
  std::ofstream(dir_ / "egadesk-session.txt") << longOne;
  Start(true, {"--resume"});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / ".egadesk-session.resuming"); }, 60s))
      << Read(dir_ / "stderr.txt");
  ASSERT_EQ(Read(dir_ / "stderr.txt").find("replay of egadesk-session.txt ended"), std::string::npos)
      << "the replay was over before the window could be killed";
  kill(pid_, SIGKILL);
  ASSERT_TRUE(WaitForExit(pid_, 10s).has_value());
  pid_ = -1;
  EXPECT_EQ(Read(dir_ / "egadesk-session.txt"), longOne) << "the kept session was changed";
  EXPECT_FALSE(fs::exists(dir_ / ".egadesk-session.part"));
  // The next start leaves the half-resumed beginning aside and plays the kept one.
  Start(true, {"--resume"});
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(dir_ / ".egadesk-session.resuming"); }, 60s));
  ASSERT_TRUE(Close().has_value());
  EXPECT_EQ(Read(dir_ / "egadesk-session.txt"), longOne) << "a window closed while resuming changed the kept session";
}

}  // namespace
