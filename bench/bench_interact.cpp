// The interaction's drawing while the user works, beside a full repaint of
// the demo desktop in the same run as the yardstick: one step of the drag
// outline (restore, save, draw; target within 2% of the repaint) and one
// keystroke's redraw of a text field (target within 5%).
#include <benchmark/benchmark.h>

#include "demo_desktop.h"
#include "interact/interact.h"
#include "machine/machine.h"
#include "model/model.h"
#include "render/render.h"

namespace {

void Interact_RedrawAllDemo(benchmark::State& state) {
  PrepareDemoDesktop(1);
  for (auto _ : state) {
    egadesk::RedrawAll();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Interact_RedrawAllDemo);

// The outline of the largest demo window (300 x 100) moving back and forth
// by one pixel over the desktop, as a slow drag does.
void Interact_OutlineStep(benchmark::State& state) {
  PrepareDemoDesktop(4);
  double x1 = 40, y1 = 60, x2 = 340, y2 = 160;
  egadesk::DragOutline(x1, y1, x2, y2, 1, 0, 15);
  int step = 0;
  for (auto _ : state) {
    double shift = (++step & 1) ? 1 : 0;
    x1 = 40 + shift, y1 = 60 + shift, x2 = 340 + shift, y2 = 160 + shift;
    egadesk::DragOutline(x1, y1, x2, y2, 1, 1, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Interact_OutlineStep);

// The full-screen-wide outline, the most any step touches.
void Interact_OutlineStepFullScreen(benchmark::State& state) {
  PrepareDemoDesktop(4);
  double x1 = 2, y1 = 2, x2 = 635, y2 = 344;
  egadesk::DragOutline(x1, y1, x2, y2, 1, 0, 15);
  for (auto _ : state) {
    x1 = 2, y1 = 2, x2 = 635, y2 = 344;
    egadesk::DragOutline(x1, y1, x2, y2, 1, 1, 15);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Interact_OutlineStepFullScreen);

// What one typed character redraws: the demo's first field, with its caret.
void Interact_KeystrokeRedraw(benchmark::State& state) {
  PrepareDemoDesktop(4);
  for (auto _ : state) {
    egadesk::DrawTextField(1, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Interact_KeystrokeRedraw);

}  // namespace
