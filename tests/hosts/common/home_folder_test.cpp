// The folder of the person's own: where it is, how it is made from the
// examples the first time, and that it is left alone from then on.
#include "hosts/common/home_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace hosts {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  // A null `value` unsets the variable. The old value is copied before the change, because the
  // text getenv points to may not survive setenv or unsetenv.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // A variable that was set but empty comes back empty, and one that was unset is unset again; the
  // optional keeps the two apart.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HomeFolderPath, FromXdgDataHomeOrTheHomeFolder) {
  // The account's record does not depend on HOME, so it gives the expected folder for the rows
  // where HOME is missing or relative. The path is copied into a string because a later getpwuid
  // call may overwrite the record.
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(account, nullptr);
  const std::string accountHome = account->pw_dir;
  struct Case {
    const char* xdgDataHome;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me/egadesk"},
      {"/data/me/", "/home/me", "/data/me/egadesk"},
      {nullptr, "/home/me", "/home/me/.local/share/egadesk"},
      {"", "/home/me", "/home/me/.local/share/egadesk"},           // empty counts as unset
      {"data/me", "/home/me", "/home/me/.local/share/egadesk"},    // a relative path is not taken
      {nullptr, nullptr, accountHome + "/.local/share/egadesk"},   // no HOME: the account's
      {nullptr, "relative", accountHome + "/.local/share/egadesk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdgDataHome ? c.xdgDataHome : "(unset)") +
                 " HOME=" + (c.home ? c.home : "(unset)"));
    // Both variables are set for one row only and restored at the end of each turn, even when an
    // assertion leaves the test early.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdgDataHome);
    ScopedEnv home("HOME", c.home);
    fs::path folder;
    std::string error = HomeFolderPath(folder).Message();
    ASSERT_TRUE(error.empty()) << error;
    // Normalised first, so a doubled slash or a "." in the answer does not count as a difference.
    EXPECT_EQ(folder.lexically_normal(), fs::path(c.expected));
  }
}

// Gives each test a scratch folder with a small set of installed examples and a home folder path
// that does not exist yet.
class FillHomeFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's in place, so the pattern must be a writable
    // string and is the folder's path only after the call.
    std::string pattern = (fs::temp_directory_path() / "egadesk-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch_ = pattern;
    examples_ = scratch_ / "share" / "egadesk";
    fs::create_directories(examples_ / "sub");
    Write(examples_ / "KAV.CFG", "1\n8\n3\n");
    Write(examples_ / "HELLO.ZEP", "CREATEWINDOW 10 10 100 50 HELLO\n");
    Write(examples_ / "tour.txt", "key Esc\n");
    Write(examples_ / "sub" / "NESTED.ZEP", "not copied\n");
    // An installed file may be read-only; its copy is the person's to change.
    fs::permissions(examples_ / "HELLO.ZEP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    // Neither "data" nor "deeper" is made here, so filling the folder has to create its parents as
    // well.
    home_ = scratch_ / "data" / "deeper" / "egadesk";
  }
  void TearDown() override { fs::remove_all(scratch_); }

  // Replaces a file's whole content but makes no folders. The stream is a temporary, closed at the
  // end of the statement, so the text can be read back straight after.
  static void Write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Bare names of everything directly in the folder, subfolders and dot files included. A set
  // makes the comparison independent of the order in which the folder is listed; a folder that
  // does not exist throws.
  static std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  fs::path scratch_, examples_, home_;
};

TEST_F(FillHomeFolderTest, FirstStartCopiesTheExamplesWithNothingLeftBeside) {
  std::string error = FillHomeFolder(home_, examples_).Message();
  ASSERT_TRUE(error.empty()) << error;
  // The exact set also shows that "sub" is not taken over.
  EXPECT_EQ(Names(home_), (std::set<std::string>{"HELLO.ZEP", "KAV.CFG", "tour.txt"}));
  for (const char* name : {"HELLO.ZEP", "KAV.CFG", "tour.txt"}) EXPECT_EQ(Read(home_ / name), Read(examples_ / name));
  // The example itself is read-only for everyone, so this bit cannot come from copying its
  // permissions as they are.
  EXPECT_NE(fs::status(home_ / "HELLO.ZEP").permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_EQ(Names(home_.parent_path()), std::set<std::string>{"egadesk"});  // no copy in the making left over
}

TEST_F(FillHomeFolderTest, LaterStartsLeaveTheFolderAsThePersonLeftIt) {
  std::string error = FillHomeFolder(home_, examples_).Message();
  ASSERT_TRUE(error.empty()) << error;
  // One file changed, one removed, one added, and one more among the examples: a second filling
  // that restored, overwrote or updated something would show in the checks below.
  Write(home_ / "KAV.CFG", "1 8 5\n");
  fs::remove(home_ / "HELLO.ZEP");
  Write(home_ / "MINE.ZEP", "CREATEWINDOW 0 0 50 50 MINE\n");
  Write(examples_ / "NEW.ZEP", "an example added by a later installation\n");

  error = FillHomeFolder(home_, examples_).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(Read(home_ / "KAV.CFG"), "1 8 5\n");
  EXPECT_EQ(Names(home_), (std::set<std::string>{"KAV.CFG", "MINE.ZEP", "tour.txt"}));

  // Even an emptied folder is the person's: it is not filled again.
  for (const std::string& name : Names(home_)) fs::remove(home_ / name);
  // The folder now lacks even KAV.CFG, so its being there has to be what counts, not what it
  // holds.
  error = FillHomeFolder(home_, examples_).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_TRUE(Names(home_).empty());
}

// A start killed while copying leaves its copy beside the folder; the next
// start removes it, but not the copy of a start that still runs.
TEST_F(FillHomeFolderTest, CopiesOfStartsThatEndedAreRemoved) {
  // Yields a process number that is known to have ended. The child leaves by _exit so that it runs
  // none of the exit handlers it shares with the test program.
  pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  // Until it is waited for, an ended child still holds its process number and could pass for a
  // running start.
  waitpid(ended, nullptr, 0);
  const fs::path parent = home_.parent_path();
  const fs::path abandoned = parent / (".egadesk.new-" + std::to_string(ended));
  // The parent of the test program is still running, so its number stands for another start that
  // is busy copying.
  const fs::path running = parent / (".egadesk.new-" + std::to_string(getppid()));
  // The ending is no process number, so a name that merely begins like a copy's must be left
  // alone.
  const fs::path unrelated = parent / ".egadesk.new-notes";
  for (const fs::path& copy : {abandoned, running, unrelated}) {
    fs::create_directories(copy);
    // With a file inside, the abandoned copy can only be removed together with its contents.
    Write(copy / "KAV.CFG", "1 8 3\n");
  }
  std::string error = FillHomeFolder(home_, examples_).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(Names(parent), (std::set<std::string>{"egadesk", running.filename(), unrelated.filename()}));
}

TEST_F(FillHomeFolderTest, RefusesWithoutExamplesOrWhenTheFolderIsAFile) {
  struct Case {
    const char* what;
    fs::path examples;
    bool homeIsAFile;
    std::string message;
  };
  // From here on examples_ has no KAV.CFG, which the second row needs. The last row uses the same
  // folder, so the file in the home folder's place must be reported even when the examples are
  // incomplete.
  fs::remove(examples_ / "KAV.CFG");
  const Case cases[] = {
      {"no examples installed", scratch_ / "nowhere", false, "no examples to fill " + home_.string()},
      {"examples without KAV.CFG", examples_, false, (examples_ / "KAV.CFG").string()},
      {"program not found", fs::path(), false, "beside the program"},
      {"a file where the folder goes", examples_, true, home_.string() + " is not a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row starts without a home folder or its parents, so nothing from the row before can
    // decide the result.
    fs::remove_all(scratch_ / "data");
    if (c.homeIsAFile) {
      fs::create_directories(home_.parent_path());
      Write(home_, "a file");
    }
    std::string error = FillHomeFolder(home_, c.examples).Message();
    EXPECT_FALSE(error.empty());
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(fs::is_directory(home_), false);  // nothing made that a later start would take as filled
  }
}

}  // namespace
}  // namespace hosts
