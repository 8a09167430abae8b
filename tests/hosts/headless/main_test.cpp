// The egadesk-headless command line, run as its own process.
//
// Sections:
//   the fixture                  the command line run in a scratch folder
//   scripts and exit codes       scripts from a file or standard input, bad ones
//   written files                failed writes lose nothing, files replaced whole
//   the folder's files           KAV.CFG, byte-order marks, program files from the folder
//   outputs and messages         outputs refused or sent to standard output, the home folder
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "hosts/script/script_file.h"
#include "support/desktop_fixture.h"
#include "support/full_folder.h"

namespace {

// ---- the fixture --------------------------------------------------------------

// Every `name` in `text` replaced by `value`.
void Replace(std::string& text, std::string_view name, const std::string& value) {
  for (size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
}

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
    std::string window = std::string(EGADESK_BINARY_DIR) + "/egadesk";
    std::string command = "cd '" + Dir().string() + "' && " + arguments;
    Replace(command, "$BIN", "'" + binary + "'");
    Replace(command, "$WIN", "'" + window + "'");
    Replace(command, "$DIR", Dir().string());
    command += " >out.txt 2>err.txt";
    int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("out.txt"), ReadFile("err.txt")};
  }
};

// ---- scripts and exit codes ---------------------------------------------------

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
  EXPECT_EQ(nlohmann::json::parse(ReadFile("end.json"))["end"], "stop");

  std::filesystem::remove(Dir() / "KAV.CFG");
  o = Run("$BIN");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "File not found\n");
}

TEST_F(CommandLineTest, BadOptionsAndScriptsExitWithTwoAndSayWhy) {
  WriteFile("bad.txt", "move 1 1\n\nkey Nope\n");
  WriteFile("later.txt", "# egadesk state 2 (egadesk 9.0): a desktop kept\nmove 1 1\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"$BIN --frobnicate", "unknown option '--frobnicate'"},
      {"$BIN --snap", "--snap needs a file name"},
      {"$BIN --state ''", "--state needs a file name"},
      {"$BIN --script", "--script needs a file name"},
      {"$BIN --script nowhere.txt", "cannot read script nowhere.txt: no such file or directory"},
      {"$BIN --script bad.txt --state end.json", "script line 3: unknown key 'Nope'"},
      {"$BIN --script later.txt --state end.json",
       "script line 1: a state of version 2, written by a later egadesk; this one reads states up to version 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
  EXPECT_FALSE(std::filesystem::exists(Dir() / "end.json"));
}

// A command prefix that runs the binary without the right to read what
// only its owner may read: empty for an ordinary user; for root, a switch to
// the user "nobody" (the scratch folder is then opened to others).
std::string Unprivileged(const std::filesystem::path& dir) {
  if (::geteuid() != 0) return "";
  if (std::system("setpriv --version >/dev/null 2>&1") != 0) return "-";
  std::filesystem::permissions(dir, std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
                               std::filesystem::perm_options::add);
  return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

TEST_F(CommandLineTest, AScriptThatCannotBeReadSaysWhy) {
  std::filesystem::create_directory(Dir() / "folder");
  WriteFile("secret.txt", "move 1 1\n");
  std::filesystem::permissions(Dir() / "secret.txt", std::filesystem::perms::owner_write);
  struct Case {
    std::string arguments;
    std::string message;
  };
  std::vector<Case> cases = {
      {"$BIN --script nowhere.txt", "cannot read script nowhere.txt: no such file or directory"},
      {"$BIN --script folder", "cannot read script folder: is a directory"},
      {"$BIN --script folder/", "cannot read script folder/: is a directory"},
      {"$BIN --script - <folder", "cannot read script -: is a directory"},
      // An endless script is refused once it passes the limit, not when memory runs out.
      {"$BIN --script /dev/zero", "cannot read script /dev/zero: larger than 16 MiB"},
      {"head -c 16777217 /dev/zero | $BIN --script -", "cannot read script -: larger than 16 MiB"},
  };
  std::string unprivileged = Unprivileged(Dir());
  if (unprivileged != "-")
    cases.push_back({unprivileged + "$BIN --script secret.txt", "cannot read script secret.txt: permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments + " --state end.json");
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "egadesk-headless: " + c.message + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(std::filesystem::exists(Dir() / "end.json"));
  }
  if (unprivileged == "-") GTEST_SKIP() << "running as root without setpriv: permission denied not tried";
}

// A script just under the limit is read whole.
TEST_F(CommandLineTest, AScriptUpToTheLimitIsPlayed) {
  std::string script = "move 9 9\n";
  script += std::string(hosts::kMaxScriptBytes - script.size() - 1, ' ') + "\n";
  WriteFile("big.txt", script);
  Outcome o = Run("$BIN --script big.txt --state end.json");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  EXPECT_EQ(nlohmann::json::parse(ReadFile("end.json"))["globals"]["mouseX"], 9);
}

// ---- written files ------------------------------------------------------------

std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every write is checked to its end: a write that fails exits with 2 and
// says why, and leaves neither a partial file nor a temporary one, and an
// earlier file of that name as it was.
TEST_F(CommandLineTest, AWriteThatFailsExitsWithTwoAndLosesNothing) {
  testsupport::FullFolder full(Dir() / "full", {{"old.json", "earlier dump"}, {"old.png", "earlier picture"}});
  std::filesystem::create_directory(Dir() / "folder");
  WriteFile("snap.txt", "snap full/mid.png\nmove 5 5\n");
  struct Case {
    std::string arguments;
    std::string message;
    bool needsFull;
  };
  std::vector<Case> cases = {
      {"$BIN --snap /dev/full", "cannot write /dev/full: no space left on device", false},
      {"$BIN --state /dev/full", "cannot write /dev/full: no space left on device", false},
      {"$BIN --state folder", "cannot write folder: is a directory", false},
      // Nothing is ever created among the devices, not even by root.
      {"$BIN --state /dev/egadesk-none.json", "cannot write /dev/egadesk-none.json: no such file or directory", false},
      {"$BIN --snap nowhere/end.png", "cannot write nowhere/end.png: no such file or directory", false},
      {"$BIN --snap snap.txt/end.png", "cannot write snap.txt/end.png: not a directory", false},
      {"$BIN --snap full/end.png", "cannot write full/end.png: no space left on device", true},
      {"$BIN --snap full/old.png", "cannot write full/old.png: no space left on device", true},
      {"$BIN --state full/old.json", "cannot write full/old.json: no space left on device", true},
      {"$BIN --script snap.txt", "script line 1: cannot write full/mid.png: no space left on device", true},
      // The closing lines go to standard output; a full one is a failed write too.
      {"{ $BIN --no-mouse >/dev/full; }", "cannot write standard output: no space left on device", false},
  };
  // A folder that takes no new file from this user.
  std::string unprivileged = Unprivileged(Dir());
  if (unprivileged != "-")
    cases.push_back({unprivileged + "$BIN --state end.json", "cannot write end.json: permission denied", false});
  for (const Case& c : cases) {
    if (c.needsFull && !full.Mounted()) continue;
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err, "egadesk-headless: " + c.message + "\n");
  }
  EXPECT_EQ(NamesIn(Dir()), (std::vector<std::string>{"KAV.CFG", "err.txt", "folder", "full", "out.txt", "snap.txt"}));
  EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder"));
  EXPECT_FALSE(std::filesystem::exists("/dev/egadesk-none.json"));
  if (!full.Mounted()) GTEST_SKIP() << full.Why();
  EXPECT_EQ(full.Names(), (std::vector<std::string>{"old.json", "old.png"}));
  EXPECT_EQ(ReadFile("full/old.json"), "earlier dump");
  EXPECT_EQ(ReadFile("full/old.png"), "earlier picture");
}

// A regular file is replaced whole and keeps its permissions; a link keeps
// leading to its file, which takes the new content; a device or pipe is
// written in place.
TEST_F(CommandLineTest, WrittenFilesReplaceTheOldOnesWhole) {
  std::filesystem::create_directory(Dir() / "real");
  WriteFile("real/dump.json", "old");
  std::filesystem::permissions(Dir() / "real/dump.json", std::filesystem::perms(0640));
  std::filesystem::create_symlink("real/dump.json", Dir() / "link.json");
  WriteFile("end.png", std::string(100000, 'x'));  // longer than the picture that replaces it

  Outcome o = Run("$BIN --state link.json --snap end.png");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  EXPECT_TRUE(std::filesystem::is_symlink(Dir() / "link.json"));
  EXPECT_EQ(nlohmann::json::parse(ReadFile("real/dump.json"))["end"], "script");
  EXPECT_EQ(std::filesystem::status(Dir() / "real/dump.json").permissions(), std::filesystem::perms(0640));
  EXPECT_EQ(ReadFile("end.png").substr(1, 3), "PNG");
  EXPECT_LT(ReadFile("end.png").size(), 100000u);
  EXPECT_EQ(NamesIn(Dir() / "real"), std::vector<std::string>{"dump.json"});

  o = Run("$BIN --state /dev/stdout | cat >piped.json; { $BIN --state /dev/stdout >>piped.json; }");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  std::string piped = ReadFile("piped.json");
  size_t second = piped.find("\n{");
  ASSERT_NE(second, std::string::npos) << "the second dump is appended to the first";
  EXPECT_EQ(nlohmann::json::parse(piped.substr(0, second))["end"], "script");
  EXPECT_EQ(nlohmann::json::parse(piped.substr(second + 1))["end"], "script");
}

// ---- the folder's files -------------------------------------------------------

// An unreadable KAV.CFG stops start-up with the desktop's own message, as a
// missing one does, and the reason goes to standard error; words that are
// not numbers are shown readable and short.
TEST_F(CommandLineTest, KavCfgProblemsKeepTheDesktopsMessageAndSayWhy) {
  std::string outside = Dir().string() + "-outside.cfg";
  std::ofstream(outside) << "1 8 3\n";
  struct Case {
    std::function<void()> prepare;
    std::string out, err;
  };
  const Case cases[] = {
      {[&] { std::filesystem::create_directory(Dir() / "KAV.CFG"); }, "File not found\n",
       "egadesk-headless: cannot read KAV.CFG: is a directory\n"},
      {[&] { std::filesystem::create_symlink("gone.cfg", Dir() / "KAV.CFG"); }, "File not found\n",
       "egadesk-headless: cannot read KAV.CFG: a link that leads nowhere\n"},
      {[&] { WriteFile("KAV.CFG", "\x01\x02\x1b[31m\xff" + std::string(300, 'z') + " 8 3"); },
       "KAV.CFG: \"\\x01\\x02\\x1B[31m\\xFF" + std::string(12, 'z') + "...\" is not a number\n", ""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(Dir() / "KAV.CFG");
    std::filesystem::remove_all(Dir() / "kav.cfg");
    c.prepare();
    Outcome o = Run("$BIN");
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
  }

  // A KAV.CFG kept elsewhere and linked in by name is the person's own
  // choice: it is read wherever the link leads.
  std::filesystem::remove_all(Dir() / "KAV.CFG");
  std::filesystem::remove_all(Dir() / "kav.cfg");
  std::filesystem::create_symlink(outside, Dir() / "kav.cfg");
  Outcome linked = Run("$BIN");
  EXPECT_EQ(linked.exitCode, 0) << linked.err;
  EXPECT_EQ(linked.err, "");
  std::filesystem::remove(outside);

  std::filesystem::remove_all(Dir() / "kav.cfg");
  WriteFile("KAV.CFG", "1 8 3\n");
  std::filesystem::permissions(Dir() / "KAV.CFG", std::filesystem::perms::owner_write);
  std::string unprivileged = Unprivileged(Dir());
  if (unprivileged == "-") GTEST_SKIP() << "running as root without setpriv: permission denied not tried";
  Outcome o = Run(unprivileged + "$BIN");
  EXPECT_EQ(o.exitCode, 1);
  EXPECT_EQ(o.out, "File not found\n");
  EXPECT_EQ(o.err, "egadesk-headless: cannot read KAV.CFG: permission denied\n");
}

// Text editors elsewhere begin a file with a byte-order mark; it is skipped.
TEST_F(CommandLineTest, AByteOrderMarkIsSkipped) {
  WriteFile("KAV.CFG", "\xEF\xBB\xBF" "4\n8\n3\n");
  WriteFile("s.txt", "\xEF\xBB\xBFmove 20 30\r\n");
  Outcome o = Run("$BIN --script s.txt --state end.json");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  nlohmann::json state = nlohmann::json::parse(ReadFile("end.json"));
  EXPECT_EQ(state["globals"]["activeTitleColour"], 4);
  EXPECT_EQ(state["globals"]["mouseX"], 20);
}

// The load dialog as the binary plays it with a click held as long as a
// recorded one (68 ticks): the dialog keeps the name typed after it, and
// after Enter a press in the very next tick focuses window 1.
TEST_F(CommandLineTest, ALoadChosenByAHeldClickLoadsAndTheNextPressIsThePersons) {
  WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\r\n");
  WriteFile("load.txt", "move 500 250\npress right\nrelease right\nmove 520 265\npress left\nidle 68\n"
                        "release left\ntype hello\nmove 100 57\nkey Enter\npress left\nrelease left\nidle 2\n");
  Outcome o = Run("$BIN --script load.txt --state end.json");
  ASSERT_EQ(o.exitCode, 0) << o.err;
  nlohmann::json state = nlohmann::json::parse(ReadFile("end.json"));
  EXPECT_EQ(state["windows"][4]["title"], "Hello");
  EXPECT_EQ(state["globals"]["loadWindow"], 0);
  EXPECT_EQ(state["globals"]["activeWindow"], 1);
}

// Loaded through the desktop as a person does (right button, "Load", the
// name, Enter): a program file that links outside the folder shows the
// NOT FOUND window and the reason on standard error; one with a byte-order
// mark runs.
TEST_F(CommandLineTest, ProgramFilesLoadOnlyFromTheFolder) {
  std::string outside = Dir().string() + "-outside.zep";
  std::ofstream(outside) << "CREATEWINDOW 300 200 100 50 OUTSIDE\r\n";
  std::filesystem::create_symlink(outside, Dir() / "OUT.ZEP");
  WriteFile("MARKED.ZEP", "\xEF\xBB\xBF" "CREATEWINDOW 300 200 100 50 MARKED\r\n");
  struct Case {
    const char* name;
    const char* title;
    std::string err;
  } cases[] = {
      {"out", "NOT FOUND: OUT.ZEP", "egadesk-headless: cannot read OUT.ZEP: a link that leads outside the folder\n"},
      {"marked", "MARKED", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("load.txt", std::string("move 500 30\npress right\nrelease right\nmove 530 43\npress left\n"
                                      "idle 5\nrelease left\nidle 2\ntype ") + c.name + "\nkey Enter\nidle 2\n");
    Outcome o = Run("$BIN --script load.txt --state end.json");
    EXPECT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.err, c.err);
    nlohmann::json state = nlohmann::json::parse(ReadFile("end.json"));
    int slot = state["globals"]["lastCreatedWindow"];
    ASSERT_GE(slot, 1);
    EXPECT_EQ(state["windows"][slot - 1]["title"], c.title);
  }
  std::filesystem::remove(outside);
}

// ---- outputs and messages -----------------------------------------------------

// The end files come only after the run, so both programs check at start
// that each can be written where it is asked for, and refuse with exit 2
// and the reason before the run: the runner's script shuts the desktop down
// (its closing lines would reach standard output), and the window program
// runs without a display (it would end with 1, "cannot open a window").
TEST_F(CommandLineTest, OutputsThatCannotBeWrittenAreRefusedAtTheStart) {
  WriteFile("esc.txt", "key Esc\n");
  WriteFile("keep.txt", "an earlier recording\n");
  WriteFile("captures.txt", "move 5 5\nsnap nowhere/a.png\n");
  std::filesystem::create_directory(Dir() / "folder");
  const std::string runner = "$BIN --script esc.txt ";
  const std::string window = "env -u DISPLAY -u WAYLAND_DISPLAY $WIN ";
  struct Case {
    std::string arguments;
    std::string message;  // after the program's name
  };
  std::vector<Case> cases;
  for (const auto& [program, name] : {std::pair{runner, "egadesk-headless"}, {window, "egadesk"}}) {
    for (const char* option : {"--state", "--snap", "--record"}) {
      bool takes = std::string(name) == "egadesk" ? std::string(option) != "--snap" : std::string(option) != "--record";
      if (!takes) continue;
      std::string prefix = std::string(name) + ": ";
      cases.push_back({program + option + " /nonexistent/x.out", prefix + "cannot write /nonexistent/x.out: no such file or directory"});
      cases.push_back({program + option + " $DIR/esc.txt/x.out", prefix + "cannot write $DIR/esc.txt/x.out: not a directory"});
      cases.push_back({program + option + " $DIR/folder", prefix + "cannot write $DIR/folder: is a directory"});
    }
  }
  cases.push_back({runner + "--gif /nonexistent/x.gif", "egadesk-headless: cannot write /nonexistent/x.gif: no such file or directory"});
  cases.push_back({window + "--replay esc.txt --gif /nonexistent/x.gif", "egadesk: cannot write /nonexistent/x.gif: no such file or directory"});
  cases.push_back({"$BIN --script captures.txt", "egadesk-headless: script line 2: cannot write nowhere/a.png: no such file or directory"});
  cases.push_back({window + "--replay captures.txt",
                   "egadesk: $DIR/captures.txt: script line 2: cannot write nowhere/a.png: no such file or directory"});
  // A recording never replaces a file; standard output takes the closing lines.
  cases.push_back({window + "--record keep.txt",
                   "egadesk: cannot write $DIR/keep.txt: it exists, and a recording never replaces a file (name a new one)"});
  cases.push_back({window + "--record -", "egadesk: --record needs a file: standard output takes the closing lines"});
  // A folder that takes no new file from this user, where that user may run
  // the programs at all (a checkout in root's own home is closed to others).
  std::string unprivileged = Unprivileged(Dir());
  if (unprivileged != "-") {
    if (Run(unprivileged + "$BIN --version").exitCode == 0)
      cases.push_back({unprivileged + runner + "--state end.json", "egadesk-headless: cannot write end.json: permission denied"});
    if (Run(unprivileged + "env $WIN --version").exitCode == 0)
      cases.push_back({unprivileged + window + "--state end.json", "egadesk: cannot write $DIR/end.json: permission denied"});
  }
  for (Case& c : cases) {
    Replace(c.message, "$DIR", Dir().string());
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n') + 1), c.message + "\n");
    EXPECT_EQ(o.out, "");
  }
  EXPECT_EQ(ReadFile("keep.txt"), "an earlier recording\n");
  EXPECT_EQ(NamesIn(Dir()), (std::vector<std::string>{"KAV.CFG", "captures.txt", "err.txt", "esc.txt", "folder", "keep.txt", "out.txt"}));
  EXPECT_TRUE(std::filesystem::is_empty(Dir() / "folder"));
}

// "-" names standard output for the end files, as it names standard input
// for the script: no file called "-" is made. The window program runs on a
// driver that shows nothing, asked for by name, until told to quit.
TEST_F(CommandLineTest, ADashWritesTheEndFilesToStandardOutput) {
  struct Case {
    const char* arguments;
    const char* end;
  };
  const Case cases[] = {
      {"printf 'move 7 7\\n' | $BIN --script - --state -", "script"},
      {"$BIN --state=-", "script"},
      {"SDL_VIDEODRIVER=dummy timeout -s TERM 2 $WIN --state -", "closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    nlohmann::json state = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_TRUE(state.is_object()) << o.out << o.err;
    EXPECT_EQ(state["end"], c.end);
    EXPECT_FALSE(std::filesystem::exists(Dir() / "-"));
  }
  Outcome picture = Run("$BIN --snap -");
  EXPECT_EQ(picture.exitCode, 0) << picture.err;
  EXPECT_EQ(picture.out.substr(1, 3), "PNG");
  EXPECT_FALSE(std::filesystem::exists(Dir() / "-"));
}

// Without KAV.CFG the desktop stops with its own "File not found"; standard
// error names the file and the folder it was looked for in.
TEST_F(CommandLineTest, AMissingConfigurationIsNamedWithItsFolder) {
  std::filesystem::remove(Dir() / "KAV.CFG");
  std::filesystem::create_directory(Dir() / "desk");
  struct Case {
    const char* arguments;
    std::string folder;
  };
  const Case cases[] = {
      {"$BIN", Dir().string()},
      {"$BIN --folder desk", (Dir() / "desk").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "File not found\n");
    EXPECT_EQ(o.err, "egadesk-headless: cannot read KAV.CFG: no such file in " + c.folder + "\n");
  }
}

}  // namespace

// Standard output carries only what was asked for there: with a file
// written to "-", the closing lines go to standard error, so a tool reading
// the pipe reads the file alone. Both programs, the window playing the
// tour on a driver that shows nothing.
TEST_F(CommandLineTest, AFileOnStandardOutputLeavesTheClosingLinesToStandardError) {
  std::filesystem::copy_file(EGADESK_SOURCE_DIR "/examples/tour.txt", Dir() / "tour.txt");
  WriteFile("esc.txt", "idle 2\nkey Esc\n");
  const std::string closing = std::string("Email ") + egadesk::kContactEmail;
  struct Case {
    const char* arguments;
    const char* end;
  };
  const Case cases[] = {
      {"( $BIN --script tour.txt --state - | python3 -m json.tool )", "shutdown"},
      {"( SDL_VIDEODRIVER=dummy $WIN --replay tour.txt --fast --state - | python3 -m json.tool )", "shutdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 0) << o.err;
    nlohmann::json state = nlohmann::json::parse(o.out, nullptr, false);
    ASSERT_TRUE(state.is_object()) << o.out;
    EXPECT_EQ(state["end"], c.end);
    EXPECT_NE(o.err.find(closing), std::string::npos) << o.err;
  }

  // The picture alone, from its signature to its closing chunk.
  Outcome picture = Run("$BIN --script esc.txt --snap -");
  EXPECT_EQ(picture.exitCode, 0) << picture.err;
  EXPECT_EQ(picture.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
  ASSERT_GE(picture.out.size(), 12u);
  EXPECT_EQ(picture.out.substr(picture.out.size() - 12), std::string("\0\0\0\0IEND\xAE\x42\x60\x82", 12));
  EXPECT_NE(picture.err.find(closing), std::string::npos) << picture.err;
}

// Two files on standard output would run together: refused before anything
// runs, with exit code 2, in both programs; so is a script's capture entry
// that writes there while an option's file does.
TEST_F(CommandLineTest, TwoFilesOnStandardOutputAreRefused) {
  WriteFile("s.txt", "move 7 7\nsnap -\n");
  WriteFile("plain.txt", "move 7 7\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const Case cases[] = {
      {"$BIN --snap - --state -",
       "egadesk-headless: --snap - and --state - both ask for standard output, where the two would run together; "
       "give one a file"},
      {"$BIN --script plain.txt --state - --gif -", "egadesk-headless: --state - and --gif - both ask for standard output"},
      {"$BIN --script s.txt --state -",
       "egadesk-headless: script line 2 writes to standard output (-), which --state - takes already; give one a file"},
      {"SDL_VIDEODRIVER=dummy $WIN --replay plain.txt --fast --state - --gif -",
       "egadesk: --state - and --gif - both ask for standard output"},
      {"SDL_VIDEODRIVER=dummy $WIN --replay s.txt --fast --state -",
       "script line 2 writes to standard output (-), which --state - takes already"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    Outcome o = Run(c.arguments);
    EXPECT_EQ(o.exitCode, 2);
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(o.out, "");
  }
}

// Run where it was built, with nothing installed beside it, --home fills
// the person's folder from the checkout's examples.
TEST_F(CommandLineTest, HomeFromTheBuildFolderTakesTheCheckoutsExamples) {
  Outcome o = Run("XDG_DATA_HOME='" + Dir().string() + "/data' $BIN --home --state '" + Dir().string() + "/end.json'");
  EXPECT_EQ(o.exitCode, 0) << o.err;
  const std::filesystem::path own = Dir() / "data" / "egadesk";
  for (const char* name : {"KAV.CFG", "HELLO.ZEP", "tour.txt"}) {
    SCOPED_TRACE(name);
    std::ifstream made(own / name, std::ios::binary), example(std::string(EGADESK_SOURCE_DIR "/examples/") + name,
                                                               std::ios::binary);
    std::stringstream a, b;
    a << made.rdbuf();
    b << example.rdbuf();
    EXPECT_FALSE(a.str().empty());
    EXPECT_EQ(a.str(), b.str());
  }
  EXPECT_EQ(nlohmann::json::parse(ReadFile("end.json"))["end"], "script");
}
