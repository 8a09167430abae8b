// The context menu and the program-file loader beside full repaints of the
// same desktop: opening and closing the menu (save, draw, restore; target:
// within 10% of one repaint of the demo desktop), and loading a ten-line
// program file beside ten repaints.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo_desktop.h"
#include "interact/interact.h"
#include "machine/machine.h"
#include "model/model.h"
#include "programs/programs.h"
#include "render/render.h"
#include "mainloop/mainloop.h"

namespace {

// The mouse of one menu: the right press that opens it at (450, 20) over
// the bare desktop, its release, a left press on the menu's corner (no
// item), its release.
struct MenuMouse {
  struct Step {
    int x, y, buttons;
  };
  static constexpr std::array<Step, 4> kSteps = {{{450, 20, 2}, {450, 20, 0}, {450, 20, 1}, {450, 20, 0}}};
  size_t next = 0;

  static void Poll(void* user) {
    auto* self = static_cast<MenuMouse*>(user);
    const Step& step = kSteps[self->next++ % kSteps.size()];
    machine::HostMouseMove(step.x, step.y);
    machine::HostMouseButtons(step.buttons);
  }
};

void Programs_MenuOpenClose(benchmark::State& state) {
  PrepareDemoDesktop();
  MenuMouse mouse;
  machine::machine.pollHook = &MenuMouse::Poll;
  machine::machine.pollUser = &mouse;
  for (auto _ : state) {
    egadesk::PollInput();  // reads the right press and runs the whole menu
    benchmark::ClobberMemory();
  }
  machine::machine.pollHook = nullptr;
}
BENCHMARK(Programs_MenuOpenClose);

void Programs_RedrawAllDemo(benchmark::State& state) {
  PrepareDemoDesktop();
  for (auto _ : state) {
    egadesk::RedrawAll();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Programs_RedrawAllDemo);

// A scratch folder holding TEN.ZEP, ten lines of one command each, and an
// empty EMPTY.ZEP, as the current directory while the benchmark runs.
class TenLineProgram {
 public:
  TenLineProgram() {
    std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    std::ofstream out("TEN.ZEP", std::ios::binary);
    for (int i = 0; i < 10; ++i)
      out << "CREATEWINDOW " << 300 + 10 * i << " " << 20 + 25 * i << " 200 80 Program" << i << "\r\n";
    std::ofstream("EMPTY.ZEP", std::ios::binary);
  }
  ~TenLineProgram() {
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::filesystem::path folder_, previous_;
};

// Each load starts from the demo desktop alone; putting the tables back is
// left out of the time.
void Programs_LoadTenLines(benchmark::State& state) {
  TenLineProgram program;
  PrepareDemoDesktop();
  const egadesk::SystemState demo = egadesk::g;
  for (auto _ : state) {
    state.PauseTiming();
    egadesk::g = demo;
    state.ResumeTiming();
    egadesk::LoadProgram("TEN");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Programs_LoadTenLines);

// What finding, opening and reading a file costs: an empty one repaints nothing.
void Programs_LoadEmptyFile(benchmark::State& state) {
  TenLineProgram program;
  PrepareDemoDesktop();
  for (auto _ : state) {
    egadesk::LoadProgram("EMPTY");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Programs_LoadEmptyFile);

// Ten repaints of the desktop that the load leaves: the demo and the ten
// windows. The load's own repaints grow from 5 to 14 windows.
void Programs_TenRedrawAllsLoaded(benchmark::State& state) {
  TenLineProgram program;
  PrepareDemoDesktop();
  egadesk::LoadProgram("TEN");
  for (auto _ : state) {
    for (int i = 0; i < 10; ++i) egadesk::RedrawAll();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Programs_TenRedrawAllsLoaded);

}  // namespace
