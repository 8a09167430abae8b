// RedrawAll of the demo desktop timed inside the page's own module, so it
// runs as the page runs it (the same build, asyncify and exceptions
// included). scripts/web-speed.sh calls it on a page opened with ?bench,
// where the desktop itself never starts, beside the native benchmark
// Programs_RedrawAllDemo.
#include <emscripten.h>

#include "../demo_desktop.h"

extern "C" EMSCRIPTEN_KEEPALIVE double web_bench_redraw_all(int iterations) {
  PrepareDemoDesktop();
  double start = emscripten_get_now();
  for (int i = 0; i < iterations; ++i) egadesk::RedrawAll();
  return (emscripten_get_now() - start) * 1e6 / iterations;  // nanoseconds a call
}
