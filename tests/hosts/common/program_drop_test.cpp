// A program file dropped onto the window: copied into the working folder
// under a name the Load dialog takes, never over a file that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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
  ASSERT_TRUE(hosts::AddProgramFile(Outside("my_demo.zep"), name, message)) << message;
  EXPECT_EQ(name, "MY_DEMO");
  EXPECT_EQ(ReadFile("MY_DEMO.ZEP"), "CREATEWINDOW 1 1 50 50 DROPPED\r\n");
  // Straight through the Load dialog, as the person would.
  headless::Result r = RunDesktop(
      "move 560 300\npress right\nidle 3\nrelease right\nmove 580 314\npress left\nidle 5\nrelease left\n"
      "type my_demo\nmove 135 128\npress left\nidle 5\nrelease left\nidle 5\n");
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(egadesk::g.windowTitles[static_cast<size_t>(egadesk::g.lastCreatedWindow)], "DROPPED");
}

TEST_F(ProgramDropTest, RefusesWithAReasonAndCopiesNothing) {
  WriteFile("Hello.zep", "already here");
  struct Case {
    std::string source;
    std::string message;
  };
  const Case cases[] = {
      {Outside("HELLO.ZEP"), "HELLO.ZEP is not copied: the folder already holds Hello.zep"},
      {Outside("toolongname.zep"), "toolongname.zep is not copied: a program's name must be 1 to 8 letters, digits or _"},
      {Outside("a-b.zep"), "a-b.zep is not copied: a program's name must be 1 to 8 letters, digits or _"},
      {Outside("big.zep", std::string(hosts::kLargestDroppedProgram + 1, 'x')), "big.zep is not copied: larger than 1 MiB"},
      {(Dir() / "outside" / "gone.zep").string(), "gone.zep is not copied: it is not a plain file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    std::string name, message;
    EXPECT_FALSE(hosts::AddProgramFile(c.source, name, message));
    EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
  }
  EXPECT_EQ(ReadFile("Hello.zep"), "already here");
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Dir())) ++files;
  EXPECT_EQ(files, 3u) << "something was copied";  // KAV.CFG, Hello.zep, outside/
}

}  // namespace
