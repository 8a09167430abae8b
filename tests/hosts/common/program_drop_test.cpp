// A program file dropped onto the window or added to the page: copied into
// the working folder under a name the Load dialog takes, over the file the
// dialog would open for that name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "hosts/common/program_check.h"
#include "hosts/common/program_drop.h"
#include "support/desktop_fixture.h"

namespace {

namespace fs = std::filesystem;

class ProgramDropTest : public testsupport::DesktopFixture {
 protected:
  void SetUp() override {
    DesktopFixture::SetUp();
    fs::create_directory(Dir() / "outside");
  }
  // A file in the folder the person drops from.
  std::string Outside(const std::string& name, const std::string& content = "CREATEWINDOW 1 1 50 50 DROPPED\r\n") {
    WriteFile("outside/" + name, content);
    return (Dir() / "outside" / name).string();
  }
};

TEST_F(ProgramDropTest, CopiesUnderTheNameInCapitalsAndLoads) {
  std::string name, message;
  std::string error = hosts::AddProgramFile(Outside("my_demo9.zep"), name, message).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(name, "MY_DEMO9");
  EXPECT_EQ(message, "my_demo9.zep copied into the folder as MY_DEMO9.ZEP: choose Load and type MY_DEMO9");
  EXPECT_EQ(ReadFile("MY_DEMO9.ZEP"), "CREATEWINDOW 1 1 50 50 DROPPED\r\n");
  // Straight through the Load dialog, as the person would: every kind of
  // character the name may hold, eight of them, is one the field takes.
  headless::Result r = RunDesktop(
      "move 560 300\npress right\nidle 3\nrelease right\nmove 580 314\npress left\nidle 5\nrelease left\n"
      "type my_demo9\nmove 135 128\npress left\nidle 5\nrelease left\nidle 5\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(egadesk::g.windowTitles[static_cast<size_t>(egadesk::g.lastCreatedWindow)], "DROPPED");
}

// The file the Load dialog opens for the name takes the new content, under
// its own spelling, so the next Load runs what the person handed over.
TEST_F(ProgramDropTest, ReplacesTheFileTheDialogWouldOpenAndSaysSo) {
  WriteFile("Hello.zep", "CREATEWINDOW 1 1 50 50 OLD\r\n");
  std::string name, message;
  std::string error = hosts::AddProgramFile(Outside("HELLO.ZEP", "CREATEWINDOW 1 1 50 50 NEW\r\n"), name, message).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(message, "HELLO.ZEP replaced Hello.zep in the folder: choose Load and type HELLO");
  EXPECT_EQ(ReadFile("Hello.zep"), "CREATEWINDOW 1 1 50 50 NEW\r\n");
  EXPECT_FALSE(fs::exists(Dir() / "HELLO.ZEP") && !fs::equivalent(Dir() / "HELLO.ZEP", Dir() / "Hello.zep"))
      << "a second file of the name was made beside the first";
  headless::Result r = RunDesktop(
      "move 560 300\npress right\nidle 3\nrelease right\nmove 580 314\npress left\nidle 5\nrelease left\n"
      "type hello\nmove 135 128\npress left\nidle 5\nrelease left\nidle 5\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(egadesk::g.windowTitles[static_cast<size_t>(egadesk::g.lastCreatedWindow)], "NEW");

  // The folder's own file handed over again is left as it is.
  error = hosts::AddProgramFile((Dir() / "Hello.zep").string(), name, message).Message();
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(message, "Hello.zep is in the folder already: choose Load and type HELLO");
  EXPECT_EQ(ReadFile("Hello.zep"), "CREATEWINDOW 1 1 50 50 NEW\r\n");
}

TEST_F(ProgramDropTest, RefusesWithAReasonAndCopiesNothing) {
  WriteFile("Hello.zep", "already here");
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {Outside("toolongname.zep"), "toolongname.zep is not copied: a program's name must be 1 to 8 letters, digits or _"},
      {Outside("a-b.zep"), "a-b.zep is not copied: a program's name must be 1 to 8 letters, digits or _"},
      {Outside("big.zep", std::string(hosts::kLargestDroppedProgram + 1, 'x')), "big.zep is not copied: larger than 1 MiB"},
      {(Dir() / "outside" / "gone.zep").string(), "gone.zep is not copied: it is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string name, done;
    std::string message = hosts::AddProgramFile(c.source, name, done).Message();
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
  EXPECT_EQ(ReadFile("Hello.zep"), "already here");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Dir())) ++files;
  EXPECT_EQ(files, 3u) << "something was copied";  // KAV.CFG, Hello.zep, outside/
}

// A file taken with mistakes in it is taken, and the message says under
// the first line what the checker finds, a line each.
TEST_F(ProgramDropTest, SaysTheCheckersWarningsUnderWhatWasDone) {
  std::string name, message;
  std::string error =
      hosts::AddProgramFile(Outside("commas.zep", "CREATEWINDOW 10,10,100,50,Commas\r\nCREATEWINDOW 1 1 50 50 Ok\r\n"),
                            name, message).Message();
  ASSERT_EQ(error, "");
  EXPECT_EQ(message,
            "commas.zep copied into the folder as COMMAS.ZEP: choose Load and type COMMAS\n"
            "commas.zep:1:16: warning: a comma ends the item: CREATEWINDOW gets 1 of its 5 arguments here (the missing "
            "ones count as 0 and an empty title), and what follows the comma is read as a new item; separate the "
            "arguments with single spaces");
}

// KAV.CFG from outside: one the desktop would stop on at its next start is
// refused with the reason and the folder's stays; one it starts with
// replaces it, its warnings said.
TEST_F(ProgramDropTest, TakesOnlyAConfigurationTheDesktopCanStartWith) {
  struct Case {
    const char* content;
    bool taken;
    std::string message;
  };
  const Case cases[] = {
      {"blue\r\n", false, "KAV.CFG is not copied: line 1: \"blue\" is not a number: the desktop stops at its start"},
      {"1 8\r\n", false, "KAV.CFG is not copied: the file ends before the desktop colour"},
      {"14,7,1", true, "KAV.CFG replaced; it counts from the next start"},
      {"14 7 99\r\n", true,
       "KAV.CFG replaced; it counts from the next start\nKAV.CFG:1:6: warning: \"99\" is no colour number from 0 to 15"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    std::string before = ReadFile("KAV.CFG"), done;
    hosts::Error error = hosts::AddConfigurationFile(Outside("KAV.CFG", c.content), done);
    EXPECT_EQ(!error, c.taken);
    std::string message = error ? error.Message() : done;
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    EXPECT_EQ(ReadFile("KAV.CFG"), c.taken ? c.content : before);
    EXPECT_EQ(RunDesktop("").end, "script");  // the desktop starts with what the folder holds
  }
}

}  // namespace
