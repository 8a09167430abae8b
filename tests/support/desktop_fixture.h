// A test fixture that runs the whole desktop in-process through the headless
// runner: each test gets a fresh scratch folder holding KAV.CFG, made the
// current directory for the test's life and removed afterwards.
//
//   class MyTest : public testsupport::DesktopFixture {};
//   TEST_F(MyTest, Something) {
//     headless::Result r = RunDesktop("move 60 55\npress left\nrelease left\n");
//     EXPECT_EQ(r.end, "script");
//     EXPECT_EQ(egadesk::g.activeWindow, 1);              // final system state
//     EXPECT_EQ(machine::PixelAt(0, 0), 3);               // final screen
//   }
//
// The default KAV.CFG is "1 8 3": active titles blue, inactive titles dark
// grey, desktop cyan. WriteFile("KAV.CFG", ...) replaces it before a run.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "hosts/script/state_dump.h"  // the dumps the runs write, read back by the tests
#include "hosts/headless/runner.h"
#include "machine/machine.h"
#include "services/state.h"
#include "support/startup.h"

namespace testsupport {

// Runner options: end-of-run PNG and JSON files ("" for none), and whether
// the mouse driver is missing.
inline headless::Options RunOptions(std::string snapPath, std::string statePath = "", bool noMouse = false) {
  headless::Options options;
  options.snapPath = std::move(snapPath);
  options.statePath = std::move(statePath);
  options.noMouse = noMouse;
  return options;
}

class DesktopFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "cannot make a scratch folder";
    dir_ = pattern;
    std::filesystem::current_path(dir_);
    WriteFile("KAV.CFG", kDefaultConfig);
  }

  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Writes a file into the scratch folder (a program file, another KAV.CFG).
  void WriteFile(const std::string& name, std::string_view content) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << content;
  }

  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Runs the system on the script. Afterwards machine::machine and egadesk::g
  // hold the final state, as the run left them.
  headless::Result RunDesktop(std::string_view script, const headless::Options& options = {}) {
    return headless::RunScript(script, options);
  }

  const std::filesystem::path& Dir() const { return dir_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

}  // namespace testsupport
