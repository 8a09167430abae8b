// The headless runner: script lines, the timing of ticks and captures, and
// the formats of the PNG and JSON it writes.
//
// Sections:
//   script lines         each script line read, and the faults it is refused for
//   ticks and captures   when ticks pass and when pictures and states are taken
//   the formats          the PNG and JSON files as written
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "hosts/script/play_files.h"
#include "support/desktop_fixture.h"

namespace {

using egadesk::g;
using nlohmann::json;

class RunnerTest : public testsupport::DesktopFixture {
 protected:
  json ReadJson(const std::string& name) { return json::parse(ReadFile(name)); }
};

// ---- script lines -------------------------------------------------------

TEST_F(RunnerTest, BadLinesAreRefusedWithTheirLineNumberBeforeAnythingRuns) {
  struct Case {
    std::string script;
    std::string error;
  };
  const std::string longWord(5000, 'w');
  const Case cases[] = {
      {"jump 1 2", "script line 1: unknown entry 'jump'"},
      {"snap early.png\nmove 1 1\n\n# note\n  sleep 3", "script line 5: unknown entry 'sleep'"},
      {"move 10", "script line 1: move needs two whole numbers X Y"},
      {"move 1.5 2", "script line 1: move needs two whole numbers X Y"},
      {"move 1 99999999999", "script line 1: move needs two whole numbers X Y"},
      {"move 1 2 3", "script line 1: unexpected '3' after move"},
      {"press middle", "script line 1: press needs left or right"},
      {"release", "script line 1: release needs left or right"},
      {"key", "script line 1: key needs a key"},
      {"key Escap", "script line 1: unknown key 'Escap'"},
      {"key F11", "script line 1: unknown key 'F11'"},
      {"key F0", "script line 1: unknown key 'F0'"},
      {"key ab", "script line 1: unknown key 'ab'"},
      {"key a b", "script line 1: unexpected 'b' after key"},
      {"idle -1", "script line 1: idle needs a tick count of 0 or more"},
      {"idle many", "script line 1: idle needs a tick count of 0 or more"},
      {"type", "script line 1: type needs a text"},
      {"type ", "script line 1: type needs a text"},
      {"snap", "script line 1: snap needs a file name"},
      {"state a.json b.json", "script line 1: unexpected 'b.json' after state"},
      {"move 1 1\r\nbogus\r\n", "script line 2: unknown entry 'bogus'"},
      {"wait", "script line 1: wait needs a number of milliseconds"},
      {"wait -5", "script line 1: wait needs a number of milliseconds"},
      {"+ move 1 1", "script line 1: '+' must follow a move, press, release or key entry"},
      {"idle 3\n+ key a", "script line 2: '+' must follow a move, press, release or key entry"},
      {"type ab\n+ key c", "script line 2: '+' must follow a move, press, release or key entry"},
      {"move 1 1\nsnap early.png\n+ key a", "script line 3: '+' must follow a move, press, release or key entry"},
      {"move 1 1\n+ idle 2", "script line 2: '+' joins only a move, press, release or key entry"},
      {"key a\n+ type bc", "script line 2: '+' joins only a move, press, release or key entry"},
      {"key a\n+", "script line 2: '+' joins only a move, press, release or key entry"},
      // The files a script carries: plain names, their bytes in base64 or
      // none, a fingerprint of 16 hex digits, each file once at the start.
      {"file", "script line 1: file needs a file name"},
      {"file ../KAV.CFG QQ==", "script line 1: file names '../KAV.CFG', which is no plain file name (1 to 8 letters, "
                               "digits, _ or -, then . and 1 to 3 more)"},
      {"needs /etc/passwd 0123456789abcdef", "script line 1: needs names '/etc/passwd', which is no plain file name (1 "
                                             "to 8 letters, digits, _ or -, then . and 1 to 3 more)"},
      {"file KAV.CFG QQ=", "script line 1: file KAV.CFG gives its bytes in no base64 the script reads"},
      {"file KAV.CFG QQ== QQ==", "script line 1: unexpected 'QQ==' after file"},
      {"file KAV.CFG " + std::string((1 << 20) / 3 * 4 + 8, 'A'),
       "script line 1: file KAV.CFG is larger than the 1 MiB the desktop reads of a file"},
      {"file KAV.CFG " + hosts::Base64(std::string((1 << 20) + 1, 'x')),
       "script line 1: file KAV.CFG is larger than the 1 MiB the desktop reads of a file"},
      {"needs KAV.CFG", "script line 1: needs KAV.CFG needs the file's fingerprint, 16 hex digits"},
      {"needs KAV.CFG 0123456789abcdeg", "script line 1: needs KAV.CFG needs the file's fingerprint, 16 hex digits"},
      {"needs KAV.CFG +123456789abcdef", "script line 1: needs KAV.CFG needs the file's fingerprint, 16 hex digits"},
      {"file kav.cfg -\nmove 1 1\nneeds KAV.CFG 0123456789abcdef",
       "script line 3: KAV.CFG is named already by line 1; a play starts with one of each file, and only a file "
       "entry after some input changes it"},
      {"file A.ZEP -\n# no input between\nfile a.zep QQ==\nmove 1 1",
       "script line 3: a.zep is named already by line 1; a play starts with one of each file, and only a file "
       "entry after some input changes it"},
      {"move 1 1\n+ file A.ZEP -", "script line 2: '+' joins only a move, press, release or key entry"},
      // Words are echoed readable and short: control and non-ASCII bytes
      // escaped, a long word cut after 32 characters.
      {"jump\x01\x1b[2J\xE9", "script line 1: unknown entry 'jump\\x01\\x1B[2J\\xE9'"},
      {"key " + longWord, "script line 1: unknown key '" + std::string(32, 'w') + "...'"},
      {"move 1 2 \x7f" + longWord, "script line 1: unexpected '\\x7F" + std::string(28, 'w') + "...' after move"},
      // A byte-order mark is skipped only at the very start.
      {"move 1 1\n\xEF\xBB\xBFmove 2 2", "script line 2: unknown entry '\\xEF\\xBB\\xBFmove'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headless::Result r = RunDesktop(c.script, testsupport::RunOptions("end.png"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.end, "");
    EXPECT_EQ(r.ticks, 0u);
    // Nothing was carried out: not the capture ahead of the bad line, not
    // the end file.
    EXPECT_FALSE(std::filesystem::exists(Dir() / "early.png"));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "end.png"));
  }
}

// A script runs at most a hundred million ticks in all, whatever entries bring
// them (idle counts, the bytes of a type, single entries), and waits at
// most a day at a time: up to the limit it plays, one past it or absurdly
// far past it is refused, naming the line that goes over, before anything
// runs.
TEST_F(RunnerTest, ScriptsOfMoreTicksOrLongerWaitsThanAPersonMeansAreRefused) {
  struct Case {
    std::string script;
    std::string error;  // "" when it plays
    uint64_t ticks;     // when it plays: its input's ticks and the one that finds none left
  };
  auto over = [](int line) {
    return "script line " + std::to_string(line) +
           ": the script would take more than 100000000 ticks, the most a script may take";
  };
  const std::string overWait = " is longer than a day; at most 86400000 milliseconds";
  const Case cases[] = {
      {"idle 99999998\nmove 1 1\n", "", 100000000},                           // a tick under
      {"idle 99999999\nmove 1 1\n+ key a\nwait 86400000\n", "", 100000001},  // at both limits
      {"idle 99999999\nmove 1 1\nmove 2 2\n", over(3), 0},                   // a tick over
      {"idle 99999999\ntype ab\n", over(2), 0},
      {"idle 50000000\nidle 50000001\n", over(2), 0},
      {"idle 99999999999999", over(1), 0},
      {"idle 99999999\nidle 18446744073709551615", over(2), 0},
      {"wait 86399999\nmove 1 1\n", "", 2},
      {"move 1 1\nwait 86400001\n", "script line 2: wait 86400001" + overWait, 0},
      {"wait 18446744073709551615", "script line 1: wait 18446744073709551615" + overWait, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headless::Result r = RunDesktop(c.script, testsupport::RunOptions("", "end.json"));
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.exitCode, c.error.empty() ? 0 : 2);
    EXPECT_EQ(r.ticks, c.ticks);
    EXPECT_EQ(std::filesystem::exists(Dir() / "end.json"), c.error.empty());
    std::filesystem::remove(Dir() / "end.json");
  }
}

TEST_F(RunnerTest, CommentsBlankLinesCaseAndLineEndsAreAccepted) {
  headless::Result r = RunDesktop(
      "# a comment line\n"
      "\n"
      "   \t\n"
      "  MOVE 12 34   # trailing comment\r\n"
      "Press LEFT\n"
      "idle 0\n"
      "release left # done\n"
      "KEY pgup\n"
      "state s.json # capture");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.end, "script");
  EXPECT_EQ(g.mouseX, 12);
  EXPECT_EQ(g.mouseY, 34);
  EXPECT_EQ(g.lastKey, std::string("\0I", 2));
  EXPECT_TRUE(std::filesystem::exists(Dir() / "s.json"));

  // A UTF-8 byte-order mark, as some editors write it, is no part of the first line.
  r = RunDesktop("\xEF\xBB\xBFmove 7 8\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(g.mouseX, 7);
}

// Named keys give their character, or a zero byte and their scan code; a
// single character stands for itself, case kept.
TEST_F(RunnerTest, KeyEntriesReachTheSystemAsTheKeyboardGivesThem) {
  struct Case {
    const char* entry;
    std::string key;
  };
  const Case cases[] = {
      {"key Enter", "\r"},          {"key BACKSPACE", "\b"},      {"key tab", "\t"},
      {"key Space", " "},           {"key a", "a"},               {"key A", "A"},
      {"key #", "#"},               {"key Up", {'\0', 72}},       {"key Down", {'\0', 80}},
      {"key Left", {'\0', 75}},     {"key Right", {'\0', 77}},    {"key Home", {'\0', 71}},
      {"key End", {'\0', 79}},      {"key PgUp", {'\0', 73}},     {"key PgDn", {'\0', 81}},
      {"key Ins", {'\0', 82}},      {"key Del", {'\0', 83}},      {"key F1", {'\0', 59}},
      {"key f5", {'\0', 63}},       {"key F10", {'\0', 68}},      {"key Return", "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    headless::Result r = RunDesktop(std::string(c.entry) + "\n");
    ASSERT_EQ(r.end, "script") << r.error;
    EXPECT_EQ(g.lastKey, c.key);
  }
}

TEST_F(RunnerTest, EscKeyNameIsEscape) {
  for (const char* entry : {"key esc\n", "key Escape\n"}) {
    headless::Result r = RunDesktop(entry);
    EXPECT_EQ(r.end, "shutdown") << entry << r.error;
  }
}

// `type` gives one key per byte of the rest of the line, inner blanks kept;
// a focused demo field shows them arriving one by one.
TEST_F(RunnerTest, TypeKeepsInnerBlanks) {
  // Text field 1 of window 4 (x 10..150, y 10) is hit strictly inside
  // x 13..153 and y 176..186; the first press focuses the window, the held
  // button then focuses the field.
  headless::Result r = RunDesktop(
      "move 50 180\n"
      "press left\n"
      "idle 1\n"
      "release left\n"
      "type a b  c\n");
  ASSERT_EQ(r.end, "script") << r.error;
  EXPECT_EQ(g.focusField, 1);
  EXPECT_EQ(g.textFieldTexts[1], "Textfield 1a b  c");
  EXPECT_EQ(r.ticks, 4u + 6u + 1u);
}

TEST_F(RunnerTest, TypeTakesHashAsAKey) {
  headless::Result r = RunDesktop("type x # y\n");
  ASSERT_EQ(r.end, "script") << r.error;
  EXPECT_EQ(g.lastKey, "y");
  EXPECT_EQ(r.ticks, 5u + 1u);
}

// The example script of the runner's page does what its comments say.
TEST_F(RunnerTest, ExampleTourEditsPressesTicksAndShutsDown) {
  std::ifstream in(std::string(EGADESK_SOURCE_DIR) + "/examples/tour.txt", std::ios::binary);
  std::string tour{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(tour.empty());
  headless::Result r = RunDesktop(tour);
  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(r.end, "shutdown");
  EXPECT_EQ(g.textFieldTexts[1], "Textfield 2 IS HERE");
  EXPECT_EQ(g.checkboxTable[1].checked, egadesk::kYes);
  json password = ReadJson("tour-password.json");
  EXPECT_EQ(password["globals"]["activeWindow"], 4);
  EXPECT_EQ(password["globals"]["clickedButton"], 0);  // the main loop acted on the click
  EXPECT_TRUE(std::filesystem::exists(Dir() / "tour-checkbox.png"));
}

// ---- ticks and captures -------------------------------------------------

// Every mouse read is a tick: input entries take one each (an idle N
// takes N), captures none, and the run ends at the first tick with no
// input entry left.
TEST_F(RunnerTest, TicksCountEveryMouseReadUpToTheEnd) {
  struct Case {
    const char* script;
    uint64_t ticks;
  };
  const Case cases[] = {
      {"", 1},
      {"idle 0", 1},
      {"snap a.png\nstate a.json", 1},
      {"idle 3", 4},
      {"move 1 1\nidle 2\nkey a", 5},
      {"type abc", 4},
      {"move 1 1\n+ press left\n+ key a\nidle 1", 3},  // joined entries share a tick
      {"wait 5000\nmove 1 1\nwait 1", 2},              // waits take none
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headless::Result r = RunDesktop(c.script);
    ASSERT_EQ(r.end, "script") << r.error;
    EXPECT_EQ(r.ticks, c.ticks);
  }
}

// A capture between two entries sees the system after the first: the
// entry applied at one tick is read by that tick's poll and handled before
// the next tick carries out the capture.
TEST_F(RunnerTest, CaptureBetweenEntriesSeesTheStateAfterTheFirst) {
  headless::Result r = RunDesktop(
      "state 0.json\n"
      "move 300 105\n"  // title bar of window 2, which is inactive
      "state 1.json\n"
      "press left\n"
      "state 2.json\n"
      "release left\n"
      "state 3.json\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  json s0 = ReadJson("0.json"), s1 = ReadJson("1.json"), s2 = ReadJson("2.json"), s3 = ReadJson("3.json");
  EXPECT_EQ(s0["ticks"], 1);
  EXPECT_EQ(s0["globals"]["mouseX"], 0);  // the first poll has not returned yet
  EXPECT_EQ(s0["mouse"]["x"], 320);       // the driver's reset centres the pointer
  EXPECT_EQ(s1["ticks"], 2);
  EXPECT_EQ(s1["globals"]["mouseX"], 300);
  EXPECT_EQ(s1["globals"]["activeWindow"], 1);
  EXPECT_EQ(s2["globals"]["leftDown"], -1);
  EXPECT_EQ(s2["globals"]["activeWindow"], 2);
  EXPECT_EQ(s3["globals"]["leftDown"], 0);
  for (const json* s : {&s0, &s1, &s2, &s3}) EXPECT_TRUE((*s)["end"].is_null());
}

// Joined entries reach the desktop in one poll: the press lands where the
// move of the same tick put the pointer, and both keys wait in the buffer.
TEST_F(RunnerTest, JoinedEntriesAreReadByTheSamePoll) {
  headless::Result r = RunDesktop(
      "move 300 105\n"  // title bar of window 2, which is inactive
      "+ press left\n"
      "+ key a\n"
      "+ key b\n"
      "state joined.json\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  json joined = ReadJson("joined.json");
  EXPECT_EQ(joined["ticks"], 2);
  EXPECT_EQ(joined["globals"]["mouseX"], 300);
  EXPECT_EQ(joined["globals"]["leftDown"], -1);
  EXPECT_EQ(joined["globals"]["activeWindow"], 2);
  EXPECT_EQ(machine::machine.keyboard.tail - machine::machine.keyboard.head, 1);  // a read, b still waits
}

TEST_F(RunnerTest, PressAndReleaseSetTheButtonsSeparately) {
  headless::Result r = RunDesktop(
      "move 600 20\n"
      "press left\n"
      "press right\n"
      "state both.json\n"
      "release left\n"
      "state right.json\n"
      "release right\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  json both = ReadJson("both.json"), right = ReadJson("right.json");
  EXPECT_EQ(both["globals"]["leftDown"], -1);
  EXPECT_EQ(both["globals"]["rightDown"], -1);
  EXPECT_EQ(right["globals"]["leftDown"], 0);
  EXPECT_EQ(right["globals"]["rightDown"], -1);
}

TEST_F(RunnerTest, CapturesStandingNextAreCarriedOutWhenTheSystemEnds) {
  headless::Result r = RunDesktop("key Esc\nstate closing.json\nsnap closing.png\nkey a\nstate never.json\n");
  EXPECT_EQ(r.end, "shutdown");
  json closing = ReadJson("closing.json");
  EXPECT_EQ(closing["end"], "shutdown");
  EXPECT_EQ(closing["screen"]["mode"], "text");
  EXPECT_TRUE(std::filesystem::exists(Dir() / "closing.png"));
  EXPECT_FALSE(std::filesystem::exists(Dir() / "never.json"));
}

TEST_F(RunnerTest, EndFilesAreWrittenHoweverTheRunEnds) {
  struct Case {
    const char* script;
    bool noMouse;
    const char* end;
    int exitCode;
  };
  const Case cases[] = {
      {"move 5 5", false, "script", 0},
      {"key Esc", false, "shutdown", 0},
      {"move 5 5", true, "stop", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    std::filesystem::remove(Dir() / "end.png");
    std::filesystem::remove(Dir() / "end.json");
    headless::Result r = RunDesktop(c.script, testsupport::RunOptions("end.png", "end.json", c.noMouse));
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_TRUE(std::filesystem::exists(Dir() / "end.png"));
    EXPECT_EQ(ReadJson("end.json")["end"], c.end);
  }
}

// A capture that fails during the run (a full device takes no picture) ends
// it there; the end files are still written.
TEST_F(RunnerTest, CaptureThatCannotBeWrittenEndsTheRunWithExitTwo) {
  headless::Result r = RunDesktop("move 1 1\nsnap /dev/full\nmove 2 2\n", testsupport::RunOptions("", "end.json"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.end, "script");
  EXPECT_EQ(r.error, "script line 2: cannot write /dev/full: no space left on device");
  EXPECT_EQ(r.ticks, 2u);  // the second move is never applied
  EXPECT_EQ(g.mouseX, 1);
  EXPECT_EQ(ReadJson("end.json")["ticks"], 2);  // the end files are still written

  r = RunDesktop("", testsupport::RunOptions("", "missing/end.json"));
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.error, "cannot write missing/end.json: no such file or directory");
}

// A capture whose name cannot take a file is refused before the run, as a
// bad line is: nothing runs and nothing is written. Each name is checked
// where it stands, also one named twice.
TEST_F(RunnerTest, CapturesThatCannotBeHadAreRefusedBeforeTheRun) {
  WriteFile("plain.txt", "x");
  std::filesystem::create_directory(Dir() / "folder");
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {
      {"move 1 1\nsnap missing/a.png\nmove 2 2\n", "script line 2: cannot write missing/a.png: no such file or directory"},
      {"state ok.json\nidle 3\nstate plain.txt/b.json\n", "script line 3: cannot write plain.txt/b.json: not a directory"},
      {"snap folder\n", "script line 1: cannot write folder: is a directory"},
      {"snap /dev/egadesk-none.png\n", "script line 1: cannot write /dev/egadesk-none.png: no such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    headless::Result r = RunDesktop(c.script, testsupport::RunOptions("", "end.json"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.end, "");
    EXPECT_EQ(r.ticks, 0u);
    EXPECT_FALSE(std::filesystem::exists(Dir() / "end.json"));
    EXPECT_FALSE(std::filesystem::exists(Dir() / "ok.json"));
  }
  EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder"));
}

// ---- the formats ----------------------------------------------------------

struct PngImage {
  png_uint_32 width = 0, height = 0;
  int bitDepth = 0, colourType = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

bool ReadPng(const std::string& path, PngImage& image) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, file.get());
  png_read_info(png, info);
  png_get_IHDR(png, info, &image.width, &image.height, &image.bitDepth, &image.colourType, nullptr, nullptr, nullptr);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries)) image.palette.assign(palette, palette + entries);
  image.pixels.resize(static_cast<size_t>(image.width) * image.height);
  for (png_uint_32 y = 0; y < image.height; ++y) png_read_row(png, &image.pixels[y * image.width], nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

TEST_F(RunnerTest, SnapIsAPaletteImageWhosePixelsAreColourNumbers) {
  headless::Result r = RunDesktop("move 100 60\n", testsupport::RunOptions("screen.png"));
  ASSERT_EQ(r.exitCode, 0) << r.error;
  PngImage image;
  ASSERT_TRUE(ReadPng((Dir() / "screen.png").string(), image));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 350u);
  EXPECT_EQ(image.colourType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_EQ(image.bitDepth, 8);

  // The standard 16 colours in colour-number order.
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  ASSERT_EQ(image.palette.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const png_color& c = image.palette[static_cast<size_t>(i)];
    EXPECT_EQ(static_cast<uint32_t>(c.red << 16 | c.green << 8 | c.blue), ega[i]) << "colour " << i;
  }

  // The desktop of KAV.CFG "1 8 3" is colour 3, and the picture is the
  // screen pixel for pixel, without the pointer.
  EXPECT_EQ(image.pixels[0], 3);
  EXPECT_EQ(image.pixels[349 * 640 + 639], 3);
  EXPECT_TRUE(std::equal(image.pixels.begin(), image.pixels.end(), machine::machine.pixels.begin()));
}

TEST_F(RunnerTest, StateHoldsEveryGlobalAndEverySlotOfEveryTable) {
  headless::Result r = RunDesktop("move 7 8\nkey F1\n", testsupport::RunOptions("", "s.json"));
  ASSERT_EQ(r.exitCode, 0) << r.error;
  json s = ReadJson("s.json");
  EXPECT_EQ(s["end"], "script");
  EXPECT_EQ(s["ticks"], 3);

  std::set<std::string> globals;
  for (const auto& [name, value] : s["globals"].items()) globals.insert(name);
  EXPECT_EQ(globals, (std::set<std::string>{"mouseX", "mouseY", "leftDown", "rightDown", "lastKey", "activeWindow",
                                            "clickedButton", "activeTitleColour", "inactiveTitleColour",
                                            "desktopColour", "fieldHasFocus", "focusField", "lastCreatedWindow",
                                            "loadWindow", "writtenLine", "linesWritten", "menuOpen", "menuX",
                                            "menuY"}));
  EXPECT_EQ(s["globals"]["mouseX"], 7);
  EXPECT_EQ(s["globals"]["lastKey"], std::string("\0;", 2));
  EXPECT_EQ(s["globals"]["desktopColour"], 3);

  struct Table {
    const char* name;
    size_t slots;
    std::set<std::string> fields;
  };
  const Table tables[] = {
      {"windows", 21, {"x1", "y1", "x2", "y2", "movable", "inUse", "width", "height", "title"}},
      {"buttons", 11, {"x1", "y1", "x2", "y2", "style", "window", "inUse", "enabled", "caption"}},
      {"checkboxes", 10, {"x", "y", "checked", "enabled", "window", "inUse", "caption"}},
      {"radios", 10, {"x", "y", "enabled", "inUse", "selected", "window", "group", "caption"}},
      {"frames", 10, {"x1", "y1", "x2", "y2", "window", "inUse", "caption"}},
      {"labels", 11, {"x", "y", "colour", "window", "inUse", "scale", "text"}},
      {"textFields", 11,
       {"x", "y", "x2", "password", "window", "enabled", "maxLength", "inUse", "multiLine", "height", "text"}},
  };
  for (const Table& t : tables) {
    SCOPED_TRACE(t.name);
    const json& array = s[t.name];
    ASSERT_EQ(array.size(), t.slots);
    for (size_t i = 0; i < t.slots; ++i) {
      std::set<std::string> fields;
      for (const auto& [name, value] : array[i].items()) fields.insert(name);
      std::set<std::string> expected = t.fields;
      expected.insert("slot");
      EXPECT_EQ(fields, expected);
      EXPECT_EQ(array[i]["slot"], i + 1);
    }
  }
  const json& window3 = s["windows"][2];
  EXPECT_EQ(window3["title"], "Window demo 3");
  EXPECT_EQ(window3["y2"], 350);
  EXPECT_EQ(s["windows"][20]["inUse"], 0);
  EXPECT_EQ(s["textFields"][1]["text"], "Quillmar");
  EXPECT_EQ(s["labels"][1]["inUse"], 0);

  EXPECT_EQ(s["programLines"].size(), 10u);
  EXPECT_EQ(s["programLineCount"], 0);
  EXPECT_EQ(s["mouse"], (json{{"x", 7}, {"y", 8}, {"visible", true}, {"counter", 0}}));
  EXPECT_EQ(s["screen"]["mode"], "graphics");
  EXPECT_EQ(s["screen"]["text"].size(), 25u);
}

}  // namespace
