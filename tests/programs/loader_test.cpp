// LoadProgram: items, words, CREATEWINDOW commands, repaints, and what
// becomes of files that are missing, refused or larger than the tables.
//
// Sections:
//   live windows     the window table as the tests read it
//   program cases    a table of programs and the windows each makes
//   repaints         one repaint an item, showing the new windows
//   finding files    any case, only in the folder, missing files said
//   limits           files, lines, words and commands beyond the tables
//   loading again    a second load, links out of the folder, byte-order marks
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "programs/programs.h"
#include "support/scripted_mouse.h"

namespace {

using egadesk::g;
using egadesk::LoadProgram;
using testsupport::RasterOperations;
using testsupport::ScratchFolder;
using testsupport::WriteFile;

// ---- live windows -------------------------------------------------------------

struct Window {
  int x1, y1, x2, y2, width, height;
  std::string title;
  bool operator==(const Window&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Window& w) {
  return out << "(" << w.x1 << "," << w.y1 << ")-(" << w.x2 << "," << w.y2 << ") " << w.width << "x" << w.height
             << " \"" << w.title << "\"";
}

// The live windows in slot order.
std::vector<Window> LiveWindows() {
  std::vector<Window> windows;
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) {
    const egadesk::WindowRecord& w = g.windowTable[slot];
    if (w.inUse == egadesk::kLive) windows.push_back({w.x1, w.y1, w.x2, w.y2, w.width, w.height, g.windowTitles[slot]});
  }
  return windows;
}

// ---- program cases ------------------------------------------------------------

struct ProgramCase {
  const char* what;
  std::string file;
  std::vector<std::string> items;
  std::vector<Window> windows;
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.what; }

class LoaderTable : public testing::TestWithParam<ProgramCase> {
 protected:
  ScratchFolder folder;
};

TEST_P(LoaderTable, ItemsAndWindows) {
  const ProgramCase& c = GetParam();
  WriteFile("PROG.ZEP", c.file);
  testsupport::StartEmptyDesktop();
  LoadProgram("PROG");

  ASSERT_EQ(g.programLineCount, static_cast<int>(c.items.size()));
  for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(g.programLines[i + 1], c.items[i]) << "item " << i + 1;
  EXPECT_EQ(LiveWindows(), c.windows);
  EXPECT_EQ(g.activeWindow, egadesk::NoWindow) << "loaded windows do not take the focus";
}

// x2 = x + width and y2 = y + height; the title is the fifth word after the keyword.
INSTANTIATE_TEST_SUITE_P(
    ProgramFiles, LoaderTable,
    testing::Values(
        ProgramCase{"one command", "CREATEWINDOW 100 50 200 120 Hello\r\n",
                    {"CREATEWINDOW 100 50 200 120 Hello"},
                    {{100, 50, 300, 170, 200, 120, "Hello"}}},
        ProgramCase{"small letters, no line end", "createwindow 100 50 200 120 Hello",
                    {"createwindow 100 50 200 120 Hello"},
                    {{100, 50, 300, 170, 200, 120, "Hello"}}},
        ProgramCase{"two commands on one line", "CreateWindow 10 20 30 40 A CREATEWINDOW 5 6 7 8 B\r\n",
                    {"CreateWindow 10 20 30 40 A CREATEWINDOW 5 6 7 8 B"},
                    {{10, 20, 40, 60, 30, 40, "A"}, {5, 6, 12, 14, 7, 8, "B"}}},
        // The empty word is x; 100 becomes y, 50 width, 200 height, 120 the title.
        ProgramCase{"two spaces shift the arguments", "CREATEWINDOW  100 50 200 120 Hello\r\n",
                    {"CREATEWINDOW  100 50 200 120 Hello"},
                    {{0, 100, 50, 300, 50, 200, "120"}}},
        ProgramCase{"a comma splits the line", "CREATEWINDOW 100 50,200 120 Hello\r\n",
                    {"CREATEWINDOW 100 50", "200 120 Hello"},
                    {{100, 50, 100, 50, 0, 0, ""}}},
        ProgramCase{"an empty line is an item", "CREATEWINDOW 1 2 3 4 A\r\n\r\nCREATEWINDOW 5 6 7 8 B\r\n",
                    {"CREATEWINDOW 1 2 3 4 A", "", "CREATEWINDOW 5 6 7 8 B"},
                    {{1, 2, 4, 6, 3, 4, "A"}, {5, 6, 12, 14, 7, 8, "B"}}},
        // Stale words of the first item would give the second command 3, 4, 5 and "T".
        ProgramCase{"each item starts with an empty word table", "CREATEWINDOW 1 2 3 4 T more words\r\nCREATEWINDOW 9\r\n",
                    {"CREATEWINDOW 1 2 3 4 T more words", "CREATEWINDOW 9"},
                    {{1, 2, 4, 6, 3, 4, "T"}, {9, 0, 9, 0, 0, 0, ""}}},
        ProgramCase{"a title spelled CREATEWINDOW starts another command", "CREATEWINDOW 1 2 3 4 createwindow 5 6 7 8 X",
                    {"CREATEWINDOW 1 2 3 4 createwindow 5 6 7 8 X"},
                    {{1, 2, 4, 6, 3, 4, "createwindow"}, {5, 6, 12, 14, 7, 8, "X"}}},
        ProgramCase{"leading blanks skipped, a trailing space leaves an empty last word",
                    "   CREATEWINDOW 1 2 3 4 \r\n",
                    {"CREATEWINDOW 1 2 3 4 "},
                    {{1, 2, 4, 6, 3, 4, ""}}},
        ProgramCase{"a quoted item keeps its commas and drops its quotes", "\"CREATEWINDOW 1 2 3 4 A,B\"\r\n",
                    {"CREATEWINDOW 1 2 3 4 A,B"},
                    {{1, 2, 4, 6, 3, 4, "A,B"}}},
        // &H10 = 16; 1.5 -> 2 and 2.5 -> 2 (halves to even); x2 = 16 + 2.5 = 18.5 -> 18,
        // y2 = 1.5 + 1e2 = 101.5 -> 102; "12px" reads 12, "px" and "-" read 0.
        ProgramCase{"number conversion", "CREATEWINDOW &H10 1.5 2.5 1e2 T\nCREATEWINDOW 12px px - -7 U\n",
                    {"CREATEWINDOW &H10 1.5 2.5 1e2 T", "CREATEWINDOW 12px px - -7 U"},
                    {{16, 2, 18, 102, 2, 100, "T"}, {12, 0, 12, -7, 0, -7, "U"}}},
        // Held to the 16-bit range, never wrapped: x1 and x2 = 40000 + 99999 both
        // 32767; y1 -32768, which the repaint then moves to 0, with y2 = 0 + 10.
        ProgramCase{"numbers beyond 16 bits", "CREATEWINDOW 40000 -40000 99999 10 T\r\n",
                    {"CREATEWINDOW 40000 -40000 99999 10 T"},
                    {{32767, 0, 32767, 10, 0, 10, "T"}}},  // the far edge held, the width shrinks to match
        ProgramCase{"a line without the keyword does nothing", "REM CREATE WINDOW 1 2 3 4 T\r\n",
                    {"REM CREATE WINDOW 1 2 3 4 T"},
                    {}},
        ProgramCase{"the end-of-file mark ends the file", "CREATEWINDOW 1 2 3 4 A\r\n\x1a" "CREATEWINDOW 5 6 7 8 B\r\n",
                    {"CREATEWINDOW 1 2 3 4 A"},
                    {{1, 2, 4, 6, 3, 4, "A"}}},
        ProgramCase{"an empty file", "", {}, {}}),
    [](const testing::TestParamInfo<ProgramCase>& info) {
      std::string name;
      for (char c : std::string(info.param.what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// ---- repaints -----------------------------------------------------------------

class Loader : public testing::Test {
 protected:
  ScratchFolder folder;
};

// Every item repaints the whole desktop once, whether or not it created a
// window; a file without items repaints nothing. The windows all come from
// the first item here, so each repaint costs what a repaint of the final
// tables costs.
TEST_F(Loader, OneRepaintPerItem) {
  struct Case {
    std::string file;
    uint64_t repaints;
  } cases[] = {
      {"", 0},
      {"\r\n", 1},
      {"\r\n\r\n\r\n", 3},
      {"CREATEWINDOW 10 20 30 40 A CREATEWINDOW 50 60 70 80 B\r\n", 1},
      {"CREATEWINDOW 10 20 30 40 A\r\n\r\n", 2},
  };
  for (const Case& c : cases) {
    WriteFile("PROG.ZEP", c.file);
    testsupport::StartDesktop();
    uint64_t load = RasterOperations([] { LoadProgram("PROG"); });
    uint64_t repaint = RasterOperations(egadesk::RedrawAll);
    EXPECT_EQ(load, c.repaints * repaint) << "file \"" << c.file << "\"";
  }
}

TEST_F(Loader, RepaintShowsTheNewWindows) {
  WriteFile("PROG.ZEP", "CREATEWINDOW 400 200 120 60 New\r\n");
  testsupport::StartDesktop();
  machine::machine.pixels.fill(13);  // anything the repaint misses stays 13
  LoadProgram("PROG");
  testsupport::Screen loaded = machine::machine.pixels;
  egadesk::RedrawAll();
  EXPECT_EQ(loaded, machine::machine.pixels);
  EXPECT_EQ(machine::PixelAt(400 + 60, 200 + 40), 7) << "the new window's body";
}

// ---- finding files ------------------------------------------------------------

// Files are found by name plus .ZEP without regard to case.
TEST_F(Loader, FindsTheFileInAnyCase) {
  WriteFile("hello.zep", "CREATEWINDOW 1 2 3 4 A\r\n");
  for (const char* typed : {"HELLO", "hello", "HeLLo"}) {
    testsupport::StartEmptyDesktop();
    LoadProgram(typed);
    EXPECT_EQ(LiveWindows().size(), 1u) << typed;
  }
}

// Names that would reach outside the current folder open nothing, even when
// the file they point at exists; the person sees why.
TEST_F(Loader, NamesCannotLeaveTheFolder) {
  std::filesystem::create_directories("SUB/INNER");
  WriteFile("UP.ZEP", "CREATEWINDOW 1 2 3 4 OUTSIDE\r\n");
  WriteFile("SUB/INNER/PROG.ZEP", "CREATEWINDOW 1 2 3 4 OUTSIDE\r\n");
  std::string absolute = (folder.path() / "UP").string();
  std::filesystem::current_path("SUB");
  for (std::string name : {std::string("../UP"), std::string("..\\UP"), absolute, std::string("INNER/PROG"),
                           std::string("INNER\\PROG")}) {
    testsupport::StartEmptyDesktop();
    LoadProgram(name);
    std::vector<Window> windows = LiveWindows();
    ASSERT_EQ(windows.size(), 1u) << name;
    EXPECT_EQ(windows[0].title.rfind("NOT FOUND: ", 0), 0u) << name << ": " << windows[0].title;
  }
  std::filesystem::current_path(folder.path());
}

// A missing file leaves the line table as it was and shows a message window
// on top, the focus with it; a slash in the name is drawn, not read as markup.
TEST_F(Loader, MissingFileShowsWhy) {
  struct Case {
    const char* name;
    const char* title;
  } cases[] = {
      {"nope", "NOT FOUND: NOPE.ZEP"},
      {"a/u", "NOT FOUND: A//U.ZEP"},
      {"", "NO PROGRAM NAME"},
  };
  for (const Case& c : cases) {
    testsupport::StartDesktop();
    g.programLines[1] = "kept";
    g.programLineCount = 1;
    LoadProgram(c.name);
    int slot = g.lastCreatedWindow;
    EXPECT_EQ(slot, 5) << "the first free slot";
    EXPECT_EQ(g.windowTitles[slot], c.title);
    EXPECT_EQ(g.activeWindow, slot);
    EXPECT_EQ(g.programLineCount, 1);
    EXPECT_EQ(g.programLines[1], "kept");
  }
}

TEST_F(Loader, MissingFileWithEveryWindowSlotTaken) {
  testsupport::StartEmptyDesktop();
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) egadesk::CreateWindow(slot, 0, 0, 10, 10, 1, "W");
  LoadProgram("NOPE");
  EXPECT_EQ(LiveWindows().size(), 20u);
  EXPECT_EQ(g.activeWindow, egadesk::NoWindow);
}

// ---- limits -------------------------------------------------------------------

// Beyond the tables: items after the tenth are not read, words after the
// twentieth are dropped, and a keyword whose five arguments would not all
// fit in the twenty words starts no command.
TEST_F(Loader, FilesLargerThanTheTables) {
  std::string eleven;
  for (int i = 1; i <= 11; ++i) eleven += "CREATEWINDOW " + std::to_string(i) + " 0 10 10 T\r\n";
  auto words = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "w" + std::to_string(i) + " ";
    return s;
  };
  struct Case {
    const char* what;
    std::string file;
    int items;
    std::vector<int> windowXs;  // x of each window created
  } cases[] = {
      {"eleven items", eleven, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"keyword in word 15", words(14) + "CREATEWINDOW 15 0 10 10 T", 1, {15}},
      {"keyword in word 16", words(15) + "CREATEWINDOW 16 0 10 10 T", 1, {}},
      {"keyword in word 20", words(19) + "CREATEWINDOW 20", 1, {}},
      {"keyword after word 20", words(20) + "CREATEWINDOW 21 0 10 10 T", 1, {}},
      {"three commands and a cut fourth", std::string("CREATEWINDOW 1 0 9 9 A CREATEWINDOW 2 0 9 9 B ") +
                                              "CREATEWINDOW 3 0 9 9 C CREATEWINDOW 4 0 9 9 D",
       1, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    WriteFile("PROG.ZEP", c.file);
    testsupport::StartEmptyDesktop();
    LoadProgram("PROG");
    EXPECT_EQ(g.programLineCount, c.items) << c.what;
    std::vector<int> xs;
    for (const Window& w : LiveWindows()) xs.push_back(w.x1);
    EXPECT_EQ(xs, c.windowXs) << c.what;
  }
}

// The title in word 20 is the last word kept; what follows it is dropped.
TEST_F(Loader, WordsAfterTheTwentiethAreDropped) {
  std::string file;
  for (int i = 1; i <= 14; ++i) file += "x ";
  WriteFile("PROG.ZEP", file + "CREATEWINDOW 1 2 3 4 TITLE MORE CREATEWINDOW 5 6 7 8 LOST");
  testsupport::StartEmptyDesktop();
  LoadProgram("PROG");
  EXPECT_EQ(LiveWindows(), (std::vector<Window>{{1, 2, 4, 6, 3, 4, "TITLE"}}));
}

TEST_F(Loader, MoreCommandsThanWindowSlots) {
  std::string file;
  for (int line = 0; line < 10; ++line) {
    for (int c = 0; c < 3; ++c) file += "CREATEWINDOW " + std::to_string(line * 3 + c) + " 0 10 10 T ";
    file += "\r\n";
  }
  WriteFile("PROG.ZEP", file);
  testsupport::StartDesktop();  // slots 1 to 4 taken, window 1 active
  LoadProgram("PROG");
  std::vector<Window> windows = LiveWindows();
  ASSERT_EQ(windows.size(), 20u);
  for (int slot = 5; slot <= 20; ++slot) EXPECT_EQ(g.windowTable[slot].x1, slot - 5) << "slot " << slot;
  EXPECT_EQ(g.activeWindow, 1);
  EXPECT_EQ(g.lastCreatedWindow, 20);
}

// A very long line is read whole into the line table; the title is cut to
// what a 640-pixel title bar could ever show, 128 characters.
TEST_F(Loader, VeryLongLine) {
  std::string title(200000, 'A');
  WriteFile("PROG.ZEP", "CREATEWINDOW 1 2 3 4 " + title + "\r\nCREATEWINDOW 5 6 7 8 B\r\n");
  testsupport::StartEmptyDesktop();
  LoadProgram("PROG");
  EXPECT_EQ(g.programLineCount, 2);
  EXPECT_EQ(g.programLines[1].size(), 21 + title.size());
  EXPECT_EQ(LiveWindows(), (std::vector<Window>{{1, 2, 4, 6, 3, 4, std::string(128, 'A')}, {5, 6, 12, 14, 7, 8, "B"}}));
}

// Bytes of every value pass through as words: a NUL and high bytes stay in
// the title, and a lone CR ends a line as CR LF does.
TEST_F(Loader, BinaryBytes) {
  std::string file = std::string("CREATEWINDOW 1 2 3 4 A\0\xff", 24) + "\rCREATEWINDOW 5 6 7 8 \x01\r\n";
  WriteFile("PROG.ZEP", file);
  testsupport::StartEmptyDesktop();
  LoadProgram("PROG");
  EXPECT_EQ(LiveWindows(), (std::vector<Window>{{1, 2, 4, 6, 3, 4, std::string("A\0\xff", 3)}, {5, 6, 12, 14, 7, 8, "\x01"}}));
}

// ---- loading again ------------------------------------------------------------

// The next load overwrites the line table from slot 1 and leaves the slots
// beyond its own items as they were.
TEST_F(Loader, SecondLoadOverwritesFromTheTop) {
  WriteFile("A.ZEP", "one\r\ntwo\r\nthree\r\n");
  WriteFile("B.ZEP", "uno\r\n");
  testsupport::StartEmptyDesktop();
  LoadProgram("A");
  LoadProgram("B");
  EXPECT_EQ(g.programLineCount, 1);
  EXPECT_EQ(g.programLines[1], "uno");
  EXPECT_EQ(g.programLines[2], "two");
}

// A program file that is a symbolic link runs only when the link leads to a
// file inside the folder; one leading outside shows the same NOT FOUND
// window as a missing file, with the reason on standard error.
TEST_F(Loader, LinksLeadingOutsideTheFolderAreRefused) {
  std::filesystem::create_directories("SUB");
  WriteFile("SUB/REAL.ZEP", "CREATEWINDOW 1 2 3 4 INSIDE\r\n");
  std::filesystem::path outside = folder.path().string() + "-outside.zep";
  WriteFile(outside, "CREATEWINDOW 1 2 3 4 OUTSIDE\r\n");
  std::filesystem::create_symlink("SUB/REAL.ZEP", "IN.ZEP");
  std::filesystem::create_symlink(outside, "OUT.ZEP");
  std::filesystem::create_symlink("SUB/../../" + outside.filename().string(), "UP.ZEP");
  std::filesystem::create_symlink("NOWHERE.ZEP", "GONE.ZEP");
  struct Case {
    const char* name;
    const char* title;
    const char* problem;
  } cases[] = {
      {"IN", "INSIDE", ""},
      {"OUT", "NOT FOUND: OUT.ZEP", "OUT.ZEP: a link that leads outside the folder"},
      {"up", "NOT FOUND: UP.ZEP", "UP.ZEP: a link that leads outside the folder"},
      {"GONE", "NOT FOUND: GONE.ZEP", "GONE.ZEP: a link that leads nowhere"},
  };
  for (const Case& c : cases) {
    testsupport::StartEmptyDesktop();
    testing::internal::CaptureStderr();
    LoadProgram(c.name);
    std::string err = testing::internal::GetCapturedStderr();
    std::vector<Window> windows = LiveWindows();
    ASSERT_EQ(windows.size(), 1u) << c.name;
    EXPECT_EQ(windows[0].title, c.title) << c.name;
    EXPECT_EQ(machine::machine.fileProblem, c.problem) << c.name;
    EXPECT_EQ(err, *c.problem ? std::string(program_invocation_short_name) + ": cannot read " + c.problem + "\n" : "");
  }
  std::filesystem::remove(outside);
}

// A byte-order mark at the start is no part of the first item.
TEST_F(Loader, AByteOrderMarkIsSkipped) {
  WriteFile("BOM.ZEP", "\xEF\xBB\xBF" "CREATEWINDOW 10 20 30 40 MARKED\r\n");
  testsupport::StartEmptyDesktop();
  LoadProgram("BOM");
  EXPECT_EQ(g.programLines[1], "CREATEWINDOW 10 20 30 40 MARKED");
  EXPECT_EQ(LiveWindows(), (std::vector<Window>{{10, 20, 40, 60, 30, 40, "MARKED"}}));
}

}  // namespace
