// The egadesk-headless command line, run as its own process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/desktop_fixture.h"

namespace {

// Runs the headless binary as a child process and checks what a caller sees: exit code, standard
// output, standard error and the files left behind. Each test puts its input files in the
// fixture's scratch folder, passes a shell line to Run, and compares the Outcome. The codes
// expected are 0 for a finished script or a shutdown, 1 for a stop at start-up, and 2 for bad
// options or scripts.
class CommandLineTest : public testsupport::DesktopFixture {
 protected:
  struct Outcome {
    int exitCode;
    std::string out, err;
  };

  // Runs the binary in the scratch folder through the shell, so `arguments`
  // may carry redirections and pipes.
  Outcome Run(const std::string& arguments) {
    std::string binary = std::string(EGADESK_BINARY_DIR) + "/egadesk-headless";
    std::string command = "cd '" + Dir().string() + "' && " + arguments;
    // The path goes in single quotes, so a build folder with spaces stays one shell word.
    size_t at;
    while ((at = command.find("$BIN")) != std::string::npos) command.replace(at, 4, "'" + binary + "'");
    // In a pipeline these redirections bind to the last command, so "printf ... | $BIN" captures
    // the binary's output, not printf's.
    command += " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    // -1 means the shell did not exit normally or could not be started, so it matches none of the
    // expected codes.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
  }
};

TEST_F(CommandLineTest, RunsAScriptFileAndWritesTheEndFiles) {
  WriteFile("s.txt", "move 60 60\nsnap mid.png\n");
  Outcome o = Run("$BIN --script s.txt --snap end.png --state end.json");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, "");  // graphics to the end: the text screen is empty
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(std::filesystem::exists(Dir() / "mid.png"));
  EXPECT_TRUE(std::filesystem::exists(Dir() / "end.png"));
  nlohmann::json state = nlohmann::json::parse(ReadFile("end.json"));
  EXPECT_EQ(state["end"], "script");
  EXPECT_EQ(state["globals"]["mouseX"], 60);
}

TEST_F(CommandLineTest, ReadsTheScriptFromStandardInputAndPrintsTheClosingLines) {
  // The doubled backslashes leave \n for the shell's printf to turn into line ends.
  Outcome o = Run("printf 'idle 2\\nkey Esc\\n' | $BIN --script - --state end.json");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(o.out, std::string("Email ") + egadesk::kContactEmail +
                       " for suggestions and comments. Or visit our web page!\n" + egadesk::kWebAddress + "\n");
  EXPECT_EQ(nlohmann::json::parse(ReadFile("end.json"))["end"], "shutdown");
}

TEST_F(CommandLineTest, StartUpStopsExitWithOne) {
  Outcome o = Run("$BIN --no-mouse --state end.json");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "Mouse not found\n");
  // The state file is written even when start-up stops.
  EXPECT_EQ(nlohmann::json::parse(ReadFile("end.json"))["end"], "stop");

  // The mouse is present in this run, so the missing configuration alone causes the stop.
  std::filesystem::remove(Dir() / "KAV.CFG");
  o = Run("$BIN");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "File not found\n");
}

TEST_F(CommandLineTest, BadOptionsAndScriptsExitWithTwoAndSayWhy) {
  WriteFile("bad.txt", "move 1 1\n\nkey Nope\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"$BIN --frobnicate", "unknown option '--frobnicate'"},
      {"$BIN --snap", "--snap needs a file name"},
      {"$BIN --state ''", "--state needs a file name"},
      {"$BIN --script", "--script needs a file name"},
      {"$BIN --script nowhere.txt", "cannot read script nowhere.txt"},
      {"$BIN --script bad.txt --state end.json", "script line 3: unknown key 'Nope'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  // Only the bad.txt case names end.json; a rejected script must leave no state file.
  EXPECT_FALSE(std::filesystem::exists(Dir() / "end.json"));
}

}  // namespace
