// The command line both hosts share: the parser on its own, then each
// program as a person starts it, and its --help held against the docs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/command_line.h"
#include "support/desktop_fixture.h"

namespace {

// Rows for the parser's own tests, so these do not depend on the options of a real program. A
// nullptr value name marks an option that takes no value. The value name also shows in the
// refusals expected below: FILE gives "needs a file name" and N gives "needs a number".
constexpr hosts::OptionRule kSpecs[] = {
    {"script", "FILE", "the script"},
    {"scale", "N", "the scale"},
    {"fast", nullptr, "no value"},
};

// What one parse gave: `line` holds the options and words and is compared only after a success,
// `error` holds the refusal's message.
struct Parsed {
  bool ok;
  hosts::CommandLine line;
  std::string error;
};

// Takes the arguments by value because it inserts a program name in front, as main receives one,
// and hands out pointers into these strings. The insertion has to come before the pointers are
// gathered, since it moves the strings. No null entry closes argv, so the parser has to go by the
// count.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "program");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  Parsed p;
  p.error = hosts::ParseCommandLine(static_cast<int>(argv.size()), argv.data(), kSpecs, p.line).Message();
  // An empty message is how success is told from refusal.
  p.ok = p.error.empty();
  return p;
}

TEST(CommandLineParser, TakesBothValueFormsFlagsAndWords) {
  struct Case {
    std::vector<std::string> args;
    std::string script;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {{"--script", "a.txt"}, "a.txt", {}},
      {{"--script=a.txt"}, "a.txt", {}},
      {{"--script=a=b.txt"}, "a=b.txt", {}},    // only the first '=' splits
      {{"--script", "-"}, "-", {}},             // standard input is a value
      {{"--script=--odd"}, "--odd", {}},        // the joined form takes any value
      {{"dir", "--script", "s"}, "s", {"dir"}},  // words stand anywhere
      {{"--", "--script"}, "", {"--script"}},   // after "--" nothing is an option
  };
  // An option that was not given reads as the empty string, which is what the "--" row expects of
  // "script" while "--script" turns up among the words.
  for (const Case& c : cases) {
    Parsed p = Parse(c.args);
    SCOPED_TRACE(c.args.front());
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.line.Value("script"), c.script);
    EXPECT_EQ(p.line.words, c.words);
  }
  // An option without a value is asked for with Has, and Has must also answer false for one that
  // was left out.
  Parsed flag = Parse({"--fast"});
  ASSERT_TRUE(flag.ok);
  EXPECT_TRUE(flag.line.Has("fast"));
  EXPECT_FALSE(flag.line.Has("script"));
}

// Messages are compared whole, so a change of wording in the parser has to be made here too. In
// the joined form the message names only the part before '=': "--frob=1" is reported as '--frob'.
TEST(CommandLineParser, RefusesWithAReason) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--script"}, "--script needs a file name"},
      {{"--script="}, "--script needs a file name"},
      {{"--script", "--fast"}, "--script needs a file name"},  // not a file called "--fast"
      {{"--scale"}, "--scale needs a number"},
      {{"--fast=yes"}, "--fast takes no value"},
      {{"--script", "a", "--script=b"}, "--script given more than once"},
      {{"--fast", "--fast"}, "--fast given more than once"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    Parsed p = Parse(c.args);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// ---- the programs --------------------------------------------------------

struct Outcome {
  // The program's exit code, or -1 if the shell that ran it did not exit normally.
  int exitCode;
  std::string out, err;
};

// Reads a whole file unchanged. One that cannot be opened gives an empty string, so a missing page
// of the docs fails at the search for its table of options.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProgramsTest : public testsupport::DesktopFixture {
 protected:
  // Runs `binary arguments` in the scratch folder through the shell.
  Outcome Run(const std::string& binary, const std::string& arguments) {
    // The output files are opened only after cd succeeds, so they land in the scratch folder. The
    // paths are quoted but `arguments` is not: the shell splits "--folder nowhere" into two words.
    // With both display variables unset the window host is pointed at no desktop, and /dev/null
    // gives end of file at once to a program that reads standard input.
    std::string command = "cd '" + Dir().string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY '" +
                          std::string(EGADESK_BINARY_DIR) + "/" + binary + "' " + arguments +
                          " >out.txt 2>err.txt </dev/null";
    int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: on Linux an exit with 2 arrives as 512,
    // which WEXITSTATUS turns back into 2.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
  }

  // Lets a test pass over a program that was not built instead of failing on it.
  static bool Built(const std::string& binary) {
    return std::filesystem::exists(std::filesystem::path(EGADESK_BINARY_DIR) / binary);
  }
};

const char* const kPrograms[] = {"egadesk-headless", "egadesk"};

TEST_F(ProgramsTest, HelpAndVersionGoToStandardOutput) {
  for (const char* program : kPrograms) {
    if (!Built(program)) continue;  // the window host is optional
    SCOPED_TRACE(program);
    for (const char* help : {"--help", "-h"}) {
      Outcome o = Run(program, help);
      EXPECT_EQ(o.exitCode, 0);
      // rfind with position 0 can match only at the very start, so this asks whether the help
      // begins with "usage: ", the program's name and a space.
      EXPECT_EQ(o.out.rfind(std::string("usage: ") + program + " ", 0), 0u) << o.out;
      EXPECT_EQ(o.err, "");
    }
    Outcome v = Run(program, "--version");
    EXPECT_EQ(v.exitCode, 0);
    EXPECT_EQ(v.out, std::string(program) + " " + hosts::kVersion + "\n");
    // The comparison above would hold for whatever text kVersion has, so the placeholder is ruled
    // out separately.
    EXPECT_NE(std::string(hosts::kVersion), "unknown");
  }
}

TEST_F(ProgramsTest, BadCommandLinesExitWithTwoAndTheUsage) {
  struct Case {
    const char* program;
    const char* arguments;
    const char* message;
  };
  // The window host takes one folder as a bare word, so "one two" is refused at 'two', while the
  // headless host refuses its first bare word. Writing to /dev/full fails on Linux as a full disk
  // does, which tests the report of a failed write without filling one.
  const Case cases[] = {
      {"egadesk-headless", "--frobnicate", "unknown option '--frobnicate'"},
      {"egadesk-headless", "--script=a.txt --script b.txt", "--script given more than once"},
      {"egadesk-headless", "--no-mouse --no-mouse", "--no-mouse given more than once"},
      {"egadesk-headless", "--folder", "--folder needs a folder name"},
      {"egadesk-headless", "stray", "unexpected argument 'stray'"},
      {"egadesk-headless", "--folder nowhere", "cannot use folder nowhere: no such file or directory"},
      {"egadesk", "--frobnicate", "unknown option '--frobnicate'"},
      {"egadesk", "--scale", "--scale needs a number"},
      {"egadesk", "--scale 0", "--scale needs a whole number from 1 to 8"},
      {"egadesk", "--scale=2x", "--scale needs a whole number from 1 to 8"},
      {"egadesk", "--fullscreen --fullscreen", "--fullscreen given more than once"},
      {"egadesk", "one two", "unexpected argument 'two'"},
      {"egadesk", "nowhere", "cannot use folder nowhere: no such file or directory"},
      {"egadesk", "--fast", "--fast goes with --replay"},
      {"egadesk", "--replay nowhere.txt", "nowhere.txt: no such file or directory"},
      {"egadesk", "--replay .", "cannot read script"},
      {"egadesk", "--replay bad.txt", "bad.txt: script line 2: unknown entry 'jump'"},
      {"egadesk", "--record /dev/full", "cannot write /dev/full: no space left on device"},
  };
  WriteFile("bad.txt", "move 1 1\njump\n");
  for (const Case& c : cases) {
    if (!Built(c.program)) continue;
    SCOPED_TRACE(std::string(c.program) + " " + c.arguments);
    Outcome o = Run(c.program, c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    // Searched for, not compared whole, because standard error may hold more than the message.
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

TEST_F(ProgramsTest, HeadlessRunsInTheFolderGivenWithPathsFromTheCurrentOne) {
  std::filesystem::create_directory(Dir() / "desk");
  // Moved, not copied: the current folder must be left without a KAV.CFG, so that the run can only
  // find it through --folder.
  std::filesystem::rename(Dir() / "KAV.CFG", Dir() / "desk" / "KAV.CFG");
  WriteFile("s.txt", "move 70 80\nstate inside.json\n");
  for (const char* form : {"--folder desk --script s.txt --state end.json", "--folder=desk --script=s.txt --state=end.json"}) {
    SCOPED_TRACE(form);
    Outcome o = Run("egadesk-headless", form);
    ASSERT_EQ(o.exitCode, 0) << o.err;
    // end.json is read from the current folder, where the command line's own paths start. The
    // script's "state inside.json" is looked for in desk/ instead.
    nlohmann::json end = nlohmann::json::parse(ReadFile("end.json"));
    EXPECT_EQ(end["globals"]["mouseX"], 70);
    EXPECT_EQ(end["globals"]["desktopColour"], 3);  // KAV.CFG was found in desk/
    EXPECT_TRUE(std::filesystem::exists(Dir() / "desk" / "inside.json"));  // a script's files live in the folder
    // Removed so that the second form has to write its own and cannot pass on the first one's.
    std::filesystem::remove(Dir() / "end.json");
  }
  // The same run without the folder stops as a folder without KAV.CFG does.
  EXPECT_EQ(Run("egadesk-headless", "--script s.txt").exitCode, 1);
}

// Every option --help names has a row in its program's page of the docs,
// and every option row there is one --help names.
TEST_F(ProgramsTest, HelpAndDocsNameTheSameOptions) {
  struct Page {
    const char* program;
    const char* file;
  };
  for (const Page& s : {Page{"egadesk-headless", "docs/runner.md"}, Page{"egadesk", "docs/window.md"}}) {
    if (!Built(s.program)) continue;
    SCOPED_TRACE(s.program);
    std::string section = Slurp(std::filesystem::path(EGADESK_SOURCE_DIR) / s.file);
    ASSERT_NE(section.find("\n| option | meaning |\n"), std::string::npos) << s.file << " has no table of options";

    std::set<std::string> documented, helped;
    // Captures the option with its value's name, such as "--scale N", from the first cell of a
    // row. Value names are therefore compared too, not just the options.
    std::regex row(R"(\n\| `(--[a-z-]+(?: [A-Z.a-z]+)?)`)");
    for (std::sregex_iterator i(section.begin(), section.end(), row), e; i != e; ++i) documented.insert((*i)[1]);
    std::string help = Run(s.program, "--help").out;
    // A help line is two spaces, the option with its value's name, then at least two more spaces
    // before the meaning. Lines laid out otherwise are passed over.
    std::regex line(R"(\n  (--[a-z-]+(?: [A-Z.a-z]+)?)  )");
    for (std::sregex_iterator i(help.begin(), help.end(), line), e; i != e; ++i) helped.insert((*i)[1]);
    EXPECT_FALSE(helped.empty()) << help;
    EXPECT_EQ(documented, helped) << help;
    // Takes the rest of the first line: for "usage: egadesk" and a line break at 14, that is 14 -
    // 7 = 7 characters, "egadesk". The page must show it as a line indented by four spaces.
    std::string synopsis = help.substr(7, help.find('\n') - 7);  // after "usage: "
    EXPECT_NE(section.find("    " + synopsis + "\n"), std::string::npos) << s.file << " lacks the synopsis " << synopsis;
  }
}

}  // namespace
