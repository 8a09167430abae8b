// Helpers of the program-file, context-menu and load-dialog tests: a
// scratch folder as the current directory, the count of raster operations,
// and a scripted mouse that plays one step per poll. The desktop they start
// from is start-up's own (support/startup.h).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/machine.h"
#include "model/model.h"
#include "support/startup.h"

namespace testsupport {

using Screen = decltype(machine::machine.pixels);

// A fresh folder that is the current directory for the fixture's lifetime.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-programs-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_, previous_;
};

inline void WriteFile(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The count of raster operations that `work` performs. Each operation
// raises the machine's frame counter once, so a repaint of unchanged tables
// always costs the same.
inline uint64_t RasterOperations(const std::function<void()>& work) {
  uint64_t before = machine::machine.frame;
  work();
  return machine::machine.frame - before;
}

struct MouseStep {
  int x, y;
  int buttons;  // bit 0 left, bit 1 right
};
constexpr int kLeft = 1, kRight = 2;

// Plays one step per mouse poll; the screen as each poll found it is kept
// in `screens`. A poll after the last step ends the run as the host would,
// so a loop that waits for more input than the script gives cannot hang.
class ScriptedMouse {
 public:
  explicit ScriptedMouse(std::vector<MouseStep> steps) : steps_(std::move(steps)) {
    machine::machine.pollHook = &ScriptedMouse::Poll;
    machine::machine.pollUser = this;
  }
  ~ScriptedMouse() { machine::machine.pollHook = nullptr; }
  ScriptedMouse(const ScriptedMouse&) = delete;
  ScriptedMouse& operator=(const ScriptedMouse&) = delete;

  size_t polls() const { return next_; }
  bool finished() const { return next_ == steps_.size(); }
  std::vector<Screen> screens;

 private:
  static void Poll(void* user) {
    auto* self = static_cast<ScriptedMouse*>(user);
    self->screens.push_back(machine::machine.pixels);
    if (self->next_ == self->steps_.size()) machine::EndProgram(machine::EndReason::HostEnd, 0);
    const MouseStep& step = self->steps_[self->next_++];
    machine::HostMouseMove(step.x, step.y);
    machine::HostMouseButtons(step.buttons);
  }

  std::vector<MouseStep> steps_;
  size_t next_ = 0;
};

}  // namespace testsupport
