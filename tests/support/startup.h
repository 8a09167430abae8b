// The one start-up of the tests that drive the system in-process: the
// system's own entry point RunSystem on a fresh machine, run until the main
// loop's first poll, where control comes back to the test with the desktop
// exactly as start-up leaves it. The first poll is caught inside the mouse
// driver before it reads the mouse, so nothing of the main loop has run; the
// test then plays main-loop turns, polls or single operations itself.
//
//   testsupport::StartDesktop();        // the demo desktop, window 1 active
//   testsupport::StartEmptyDesktop();   // the same without the demo's windows
//
// Start-up reads KAV.CFG "1 8 3" (active titles blue, inactive titles dark
// grey, desktop cyan) from a scratch folder of its own, so the test's
// current folder is neither needed nor touched.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "hosts/common/run_system.h"
#include "machine/machine.h"
#include "render/render.h"
#include "services/state.h"

namespace testsupport {

constexpr const char* kDefaultConfig = "1\n8\n3\n";
constexpr int kActiveTitle = 1, kInactiveTitle = 8, kDesktop = 3;  // the colours kDefaultConfig gives

namespace startup_detail {

// The poll hook during start-up: the first poll is the main loop's.
inline void EndAtFirstPoll(void* reached) {
  *static_cast<bool*>(reached) = true;
  machine::EndProgram(machine::EndReason::HostEnd, 0);
}

// KAV.CFG in a folder of its own, the current directory while start-up reads
// it; the folder the test stood in is current again afterwards.
class ConfigFolder {
 public:
  explicit ConfigFolder(std::string_view config) : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-startup-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make start-up's scratch folder");
    path_ = pattern;
    std::ofstream(path_ / "KAV.CFG", std::ios::binary) << config;
    std::filesystem::current_path(path_);
  }
  ~ConfigFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ConfigFolder(const ConfigFolder&) = delete;
  ConfigFolder& operator=(const ConfigFolder&) = delete;

 private:
  std::filesystem::path previous_, path_;
};

}  // namespace startup_detail

// A fresh machine, then RunSystem, as the hosts run it, up to the main
// loop's first poll. The poll hook is left empty. Throws when start-up ended before reaching the main
// loop (a stop such as "Input past end of file").
inline void StartDesktop(std::string_view config = kDefaultConfig) {
  machine::ResetMachine();
  bool reachedMainLoop = false;
  {
    startup_detail::ConfigFolder folder(config);
    hosts::RunSystemUnderHook(&startup_detail::EndAtFirstPoll, &reachedMainLoop);
  }
  if (!reachedMainLoop) throw std::runtime_error("start-up ended before the main loop: " + machine::TextLine(0));
}

// The desktop start-up leaves, then without the windows and widgets of the
// demo: the object model's tables as before any creation, no window focused,
// the desktop repainted. Everything else start-up set (the colours, the
// mouse driver, the pointer shown) stays.
inline void StartEmptyDesktop() {
  StartDesktop();
  const egadesk::SystemState empty{};
  egadesk::SystemState& g = egadesk::g;
  g.windowTable = empty.windowTable;
  g.windowTitles = empty.windowTitles;
  g.buttonTable = empty.buttonTable;
  g.buttonCaptions = empty.buttonCaptions;
  g.checkboxTable = empty.checkboxTable;
  g.checkboxCaptions = empty.checkboxCaptions;
  g.radioTable = empty.radioTable;
  g.radioCaptions = empty.radioCaptions;
  g.frameTable = empty.frameTable;
  g.frameCaptions = empty.frameCaptions;
  g.labelTable = empty.labelTable;
  g.labelTexts = empty.labelTexts;
  g.textFieldTable = empty.textFieldTable;
  g.textFieldTexts = empty.textFieldTexts;
  g.lastCreatedWindow = empty.lastCreatedWindow;
  g.activeWindow = egadesk::NoWindow;
  egadesk::RedrawAll();
}

}  // namespace testsupport
