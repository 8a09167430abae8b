// egadesk-headless --check: a table of program files, each with one of the
// mistakes people make, checked by the binary (its lines and exit code) and
// then loaded by the runner as a person loads them (right button, "Load",
// the name, Enter): the windows the state dump shows are the ones the
// checker announced, slot for slot.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/desktop_fixture.h"

namespace {

// Holds what the checker binary says about a program file against what the desktop does with that
// same file. Check runs the binary through the shell in the fixture's folder, Read sorts its
// printed lines into findings and announced windows, and Loaded has the desktop open the file and
// collects its windows from the state dump. The table test takes each row through all three in
// that order, with the file written first. The remaining tests need only Check: they hold the
// excerpt and caret lines, the program's examples, and the exit code for unreadable files.
struct Said {
  int line, column;
  std::string severity;
  std::string fragment;  // a part of the message
};

struct Window {
  int slot, x1, y1, x2, y2;
  std::string title;
  bool operator==(const Window&) const = default;
};

// gtest prints a Window through this when two lists differ; without it the failure would show raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Window& w) {
  return out << "window " << w.slot << " (" << w.x1 << ", " << w.y1 << ") to (" << w.x2 << ", " << w.y2 << ") \""
             << w.title << "\"";
}

struct Case {
  const char* name;  // the file's name; loaded by its name without .ZEP
  std::string content;
  std::vector<Said> said;  // every warning and error, in order
  // A negative count ends the row once its findings are compared, so nothing is loaded.
  int windows;             // how many windows the file creates
};

std::string ThreePerLine(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i)
    for (int k = 0; k < 3; ++k)
      text += "CREATEWINDOW " + std::to_string(10 * (3 * i + k)) + " 10 50 50 W" + std::to_string(3 * i + k) +
              (k == 2 ? "\r\n" : " ");
  return text;
}

// One window to an item, to reach the item limit. Lines(11) loses its eleventh line; Lines(9)
// behind two empty lines is also 11 items, so 8 windows are made and the ninth is lost.
std::string Lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "CREATEWINDOW " + std::to_string(i) + " 10 50 50 W" + std::to_string(i) + "\r\n";
  return text;
}

// Findings are matched by index, so each row lists them in the order the checker prints them: by
// line, then by column. Columns count from 1: "CREATEWINDOW 10" is 15 characters, which puts the
// first comma of COMMAS.ZEP at 16. In EDGES.ZEP the right edge is -32768 + -20000 = -52768. The
// literal in CTRLZ.ZEP is split after \x1A because the C that follows is a hex digit and would be
// taken into the escape.
const Case kCases[] = {
    {"HELLO.ZEP", "createwindow 100 50 200 120 Hello\r\n", {}, 1},
    {"COMMAS.ZEP", "CREATEWINDOW 10,10,100,50,Commas\r\n", {{1, 16, "warning", "a comma ends the item: CREATEWINDOW gets 1 of its 5"}}, 1},
    {"TABS.ZEP", "CREATEWINDOW\t10\t10\t100\t50\tTabs\r\n", {{1, 13, "warning", "a tab does not separate words"}}, 0},
    {"SPACES.ZEP", "CREATEWINDOW  10 10 100 50 Shifted\r\n",
     {{1, 14, "warning", "two spaces in a row leave an empty word, and it counts as an argument: the x is 0"}}, 1},
    {"FEW.ZEP", "CREATEWINDOW 100 50 200\r\n", {{1, 1, "warning", "CREATEWINDOW has 3 of its 5 arguments"}}, 1},
    {"TITLE.ZEP", "CREATEWINDOW 1 2 30 40 CREATEWINDOW 50 60 70 80 Second\r\n",
     {{1, 24, "warning", "the title CREATEWINDOW starts another command"}}, 2},
    {"QUOTE.ZEP", "\"Open\r\nCREATEWINDOW 10 10 50 50 A\r\nCREATEWINDOW 20 20 50 50 B\r\n",
     {{1, 1, "warning", "never closed: the item runs to the end of the file and swallows lines 2 to 3; the 2 CREATEWINDOW"}},
     0},
    {"AFTERQ.ZEP", "\"CREATEWINDOW 1 1 50 50 A\" trailing\r\n",
     {{1, 27, "warning", "the text after the closing quote, \" trailing\", is dropped"}}, 1},
    {"ITEMS.ZEP", Lines(11), {{11, 1, "warning", "a file has at most 10 items: none is read from here on (1 item, 1 CREATEWINDOW)"}}, 10},
    {"EMPTIES.ZEP", "\r\n\r\n" + Lines(9),
     {{11, 1, "warning", "none is read from here on (1 item, 1 CREATEWINDOW); 2 of the 10 are empty lines"}}, 8},
    {"WORDS.ZEP", "a b c d e f g h i j k l m n o p CREATEWINDOW 1 2 3 4 T\r\n",
     {{1, 33, "warning", "CREATEWINDOW is word 17 of this item"}, {1, 51, "warning", "an item has at most 20 words"}}, 0},
    {"SLOTS.ZEP", ThreePerLine(6),
     {{6, 31, "warning", "no window slot is left for this window"}, {6, 61, "warning", "no window slot is left"}}, 16},
    {"NUMBERS.ZEP", "CREATEWINDOW 40000 10px abc 50 T\r\n",
     {{1, 1, "warning", "lies wholly off the 640 x 350 screen"},
      {1, 14, "warning", "the x 40000 is beyond the 16-bit range -32768 to 32767: it is held to 32767"},
      {1, 22, "warning", "the y \"10px\" reads as 10: \"px\" after the number is ignored"},
      {1, 25, "warning", "the width \"abc\" is not a number: it counts as 0"}},
     1},
    {"EDGES.ZEP", "CREATEWINDOW &H8000 -20000 -20000 2.5 Far\r\nCREATEWINDOW &HFFFF 1e2 2d1 30.5 Near\r\n",
     {{1, 1, "warning", "the window's right edge, -52768, is beyond the 16-bit range"},
      {1, 1, "warning", "the window's left edge, -32768, lies off the screen: the desktop moves the window onto the screen, to x 0"},
      {1, 1, "warning", "top edge, -20000, lies off the screen"},
      {2, 1, "warning", "the window's left edge, -1, lies off"}},
     2},
    {"OFF.ZEP", "CREATEWINDOW 700 400 50 50 Away\r\n", {{1, 1, "warning", "(700, 400) to (750, 450), lies wholly off"}}, 1},
    {"MARKS.ZEP", "CREATEWINDOW 10 10 200 50 A-B/x/c5A/c20C/\r\n",
     {{1, 28, "warning", "the font has no glyph for \"-\""},
      {1, 30, "warning", "\"/x\" is no markup the font knows"},
      {1, 32, "warning", "\"/c5A\" sets colour 5, and \"5A\" is not drawn"},
      {1, 36, "warning", "\"/c20\" names no colour"},
      {1, 41, "warning", "a slash at the end of the title is no markup"}},
     1},
    {"CTRLZ.ZEP", "CREATEWINDOW 1 1 50 50 A\r\n\x1A" "CREATEWINDOW 2 2 50 50 B\r\n",
     {{2, 1, "warning", "a Ctrl-Z byte ends the file here"}}, 1},
    {"my-prog.zep", "CREATEWINDOW 1 1 50 50 A\r\n",
     {{0, 0, "warning", "the Load dialog cannot type this file's name: a program's name must be 1 to 8"}}, -1},
};

class CheckTest : public testsupport::DesktopFixture {
 protected:
  struct Outcome {
    int exitCode;
    std::string out, err;
  };

  // The arguments go into the command unquoted, so one string can carry several files or none; a
  // caller whose paths may hold spaces quotes them itself. The cd lets files be given by bare
  // name, which is how Read expects the lines to begin.
  Outcome Check(const std::string& arguments) {
    std::string command = "cd '" + Dir().string() + "' && '" + EGADESK_BINARY_DIR + "/egadesk-headless' --check " +
                          arguments + " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    // A binary ended by a signal has no exit code; -1 stands for that and equals no code the tests
    // expect.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
  }

  // The warnings and errors, and the windows announced, of the checker's output.
  static void Read(const std::string& name, const std::string& out, std::vector<Said>& said, std::vector<Window>& windows) {
    // The dots of the name are escaped to match only themselves. The position is optional, since a
    // finding about the file as a whole has none.
    std::regex finding("^" + std::regex_replace(name, std::regex("[.]"), "\\.") +
                       "(?::(\\d+):(\\d+))?: (warning|error|note): (.*)$");
    std::regex window("window (\\d+): \\((-?\\d+), (-?\\d+)\\) to \\((-?\\d+), (-?\\d+)\\), title \"(.*)\"");
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m, w;
      // Excerpts, caret lines and the closing summary do not have this shape and are passed over.
      if (!std::regex_match(line, m, finding)) continue;
      // A missing position becomes 0, 0, as the my-prog.zep row expects.
      int at = m[1].matched ? std::stoi(m[1]) : 0, column = m[2].matched ? std::stoi(m[2]) : 0;
      std::string message = m[4];
      // Notes never count as findings; one that announces no window is dropped.
      if (m[3] != "note") said.push_back({at, column, m[3], message});
      else if (std::regex_match(message, w, window))
        windows.push_back({std::stoi(w[1]), std::stoi(w[2]), std::stoi(w[3]), std::stoi(w[4]), std::stoi(w[5]), w[6]});
    }
  }

  // The windows the desktop holds after the file is loaded by its name, past
  // the demo's four.
  std::vector<Window> Loaded(const std::string& program) {
    // The second move is aimed at the Load entry of the menu opened by the right press at 500, 30,
    // so the two positions must be changed together.
    std::string script = "move 500 30\npress right\nrelease right\nmove 530 43\npress left\nidle 5\nrelease left\n"
                         "idle 2\ntype " + program + "\nkey Enter\nidle 2\n";
    headless::Result r = RunDesktop(script, testsupport::RunOptions("", "end.json"));
    EXPECT_EQ(r.exitCode, 0) << r.error;
    nlohmann::json state = nlohmann::json::parse(ReadFile("end.json"));
    std::vector<Window> windows;
    for (int slot = 1; slot <= 20; ++slot) {
      // Slots count from 1 and the JSON array from 0: slot 5 is element 4.
      const nlohmann::json& w = state["windows"][slot - 1];
      if (w["inUse"] != 1) continue;
      if (slot <= 4) continue;  // the demo's, live from the start
      windows.push_back({slot, w["x1"], w["y1"], w["x2"], w["y2"], w["title"]});
    }
    // The loop above skips these slots, so a load that closed a demo window would otherwise go
    // unnoticed.
    for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(state["windows"][slot - 1]["inUse"], 1) << "demo window " << slot;
    return windows;
  }
};

TEST_F(CheckTest, EachMistakeIsSaidWhereItStandsAndTheRunnerMakesTheWindowsAnnounced) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteFile(c.name, c.content);
    Outcome o = Check(c.name);
    EXPECT_EQ(o.exitCode, c.said.empty() ? 0 : 1) << o.out << o.err;
    EXPECT_EQ(o.err, "");
    std::vector<Said> said;
    std::vector<Window> announced;
    Read(c.name, o.out, said, announced);
    // Stops here on a mismatch, because the loop below indexes both lists with the same i.
    ASSERT_EQ(said.size(), c.said.size()) << o.out;
    for (size_t i = 0; i < said.size(); ++i) {
      EXPECT_EQ(said[i].line, c.said[i].line) << o.out;
      EXPECT_EQ(said[i].column, c.said[i].column) << o.out;
      EXPECT_EQ(said[i].severity, c.said[i].severity);
      // Read stores the whole message in fragment, while the table holds only a piece of it.
      EXPECT_NE(said[i].fragment.find(c.said[i].fragment), std::string::npos) << said[i].fragment;
    }
    if (c.windows < 0) continue;  // a name the Load dialog cannot type
    // Without the count, a checker and a desktop that both made no window would agree and pass.
    EXPECT_EQ(static_cast<int>(announced.size()), c.windows) << o.out;
    std::string program = std::string(c.name).substr(0, std::string(c.name).find('.'));
    EXPECT_EQ(Loaded(program), announced) << o.out;
  }
}

// Every line under a message shows its item with the caret under the place
// the message names, tabs copied so the caret stands right in a terminal.
TEST_F(CheckTest, TheCaretStandsUnderThePlace) {
  WriteFile("T.ZEP", "CREATEWINDOW\t1 2 3 4 A\r\nCREATEWINDOW 1 2 3 4 B,C\r\n");
  Outcome o = Check("T.ZEP");
  EXPECT_NE(o.out.find("T.ZEP:1:13: warning: a tab does not separate words (only a single space does): "
                       "\"CREATEWINDOW\\x091\" is one word, so its CREATEWINDOW starts no command\n"
                       " CREATEWINDOW\t1 2 3 4 A\n"
                       "             ^\n"),
            std::string::npos)
      << o.out;
  // All five arguments stand before this comma, so the message differs from the one for
  // COMMAS.ZEP, where arguments are missing.
  EXPECT_NE(o.out.find("T.ZEP:2:23: warning: a comma ends the item: what follows it is read as a new item, not as part of this command\n"),
            std::string::npos)
      << o.out;
  EXPECT_NE(o.out.find(" CREATEWINDOW 1 2 3 4 B,C\n                       ^\n"), std::string::npos) << o.out;
  // The one window is B: the tab keeps the first line from starting a command, and C is an item
  // without one.
  EXPECT_NE(o.out.find("T.ZEP: 1 window, 2 warnings\n"), std::string::npos) << o.out;
}

TEST_F(CheckTest, EveryExampleIsClean) {
  std::string examples = std::string(EGADESK_SOURCE_DIR) + "/examples";
  std::string files;
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".ZEP") || name == "KAV.CFG") files += " '" + entry.path().string() + "'";
  }
  // With no files the binary exits with 2, as the last test shows; this names the real cause, an
  // examples folder without programs.
  ASSERT_NE(files, "");
  Outcome o = Check(files);
  EXPECT_EQ(o.exitCode, 0) << o.out;
  EXPECT_EQ(o.out.find(": warning:"), std::string::npos) << o.out;
  EXPECT_EQ(o.err, "");
}

// A file that cannot be read gives 2, whatever the others give; the others
// are still checked.
TEST_F(CheckTest, AFileThatCannotBeReadGivesTwo) {
  WriteFile("GOOD.ZEP", "CREATEWINDOW 1 1 50 50 A\r\n");
  std::filesystem::create_directory(Dir() / "FOLDER.ZEP");
  // The readable file comes last, so its summary proves that the check went on past both failures.
  Outcome o = Check("MISSING.ZEP FOLDER.ZEP GOOD.ZEP");
  EXPECT_EQ(o.exitCode, 2);
  EXPECT_EQ(o.err,
            "egadesk-headless: cannot read MISSING.ZEP: no such file or directory\n"
            "egadesk-headless: cannot read FOLDER.ZEP: is a directory\n");
  EXPECT_NE(o.out.find("GOOD.ZEP: 1 window, no warnings"), std::string::npos) << o.out;
  // Naming no file at all gives 2 as well.
  EXPECT_EQ(Check("").exitCode, 2);
}

}  // namespace
