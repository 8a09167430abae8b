// The rendering's speed, beside a memset of the whole 224,000-byte screen in
// the same run as the yardstick: a full repaint of the demo desktop (target:
// within 6x of the memset), one demo window, and a 40-character title.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "demo_desktop.h"
#include "machine/machine.h"
#include "model/model.h"
#include "render/render.h"

namespace {

void Render_ScreenMemset(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(machine::machine.pixels.data(), static_cast<int>(state.iterations() & 15), machine::machine.pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(machine::machine.pixels.size()));
}
BENCHMARK(Render_ScreenMemset);

void Render_RedrawAllDemo(benchmark::State& state) {
  PrepareDemoDesktop();
  for (auto _ : state) {
    egadesk::RedrawAll();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Render_RedrawAllDemo);

// Window 3: two frames, seven radio buttons and three push buttons.
void Render_DrawWindowDemo(benchmark::State& state) {
  PrepareDemoDesktop();
  for (auto _ : state) {
    egadesk::DrawWindow(3);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Render_DrawWindowDemo);

void Render_DrawText40(benchmark::State& state) {
  PrepareDemoDesktop();
  const std::string title = "WINDOW DEMO 1: A TITLE OF FORTY LETTERS.";
  for (auto _ : state) {
    egadesk::DrawText(title, 10, 10, 15, 1);
    benchmark::ClobberMemory();
  }
  state.counters["characters"] = static_cast<double>(title.size());
}
BENCHMARK(Render_DrawText40);

}  // namespace
