// The machine's hot paths, each beside a plain memset of the 224,000-byte
// screen measured in the same run: the whole-screen fill and flood fill, a
// radio button's small flood fill, and the stroke interpreter as text
// drawing drives it (one absolute move and one glyph per character).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"

namespace {

using namespace machine;

void Fresh() {
  ResetMachine();
  SetGraphicsMode();
}

void BM_MemsetScreen(benchmark::State& state) {
  Fresh();
  uint8_t colour = 0;
  for (auto _ : state) {
    std::memset(machine::machine.pixels.data(), ++colour & 15, machine::machine.pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_MemsetScreen);

void BM_FillBoxScreen(benchmark::State& state) {
  Fresh();
  int colour = 0;
  for (auto _ : state) {
    FillBox(0, 0, 639, 349, ++colour & 15);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_FillBoxScreen);

// Each fill covers the whole screen: the colours alternate, so every pixel
// is open to the next fill, as on a cleared screen.
void BM_FloodFillScreen(benchmark::State& state) {
  Fresh();
  int colour = 0;
  for (auto _ : state) {
    colour = colour == 1 ? 2 : 1;
    FloodFill(0, 0, colour, -1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_FloodFillScreen);

// The worst case for a scanline fill: a serpentine of one-pixel corridors,
// with a separate border colour so already-filled pixels must be told apart.
void BM_FloodFillMaze(benchmark::State& state) {
  Fresh();
  for (int x = 2; x < kScreenWidth; x += 2) DrawLine(x, x % 4 == 2 ? 0 : 1, x, x % 4 == 2 ? 348 : 349, 7);
  int colour = 0;
  for (auto _ : state) {
    colour = colour == 1 ? 2 : 1;
    FloodFill(0, 0, colour, 7);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kScreenWidth * kScreenHeight);
}
BENCHMARK(BM_FloodFillMaze);

// The inside of a radio button's disc, as the repaint fills it: a circle of
// radius 4 in dark grey on the window body's grey, filled up to the circle.
// The two fill colours alternate so every fill repaints the whole inside.
void BM_FloodFillRadio(benchmark::State& state) {
  Fresh();
  FillBox(0, 0, 639, 349, 7);
  DrawCircle(100, 100, 4, 8);
  int colour = 7;
  for (auto _ : state) {
    colour = colour == 7 ? 15 : 7;
    FloodFill(100, 100, colour, 8);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFillRadio);

// A selected radio button's dot: a circle of radius 1 in black leaves one
// pixel inside, which the fill colours black. The pixel is put back to the
// disc's white before each fill so that every fill has it to do.
void BM_FloodFillRadioDot(benchmark::State& state) {
  Fresh();
  FillBox(0, 0, 639, 349, 7);
  DrawCircle(100, 100, 4, 8);
  FloodFill(100, 100, 15, 8);
  DrawCircle(100, 100, 1, 0);
  for (auto _ : state) {
    machine::machine.pixels[100 * kScreenWidth + 100] = 15;
    FloodFill(100, 100, 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FloodFillRadioDot);

void BM_StrokesMove(benchmark::State& state) {
  Fresh();
  for (auto _ : state) {
    DrawStrokes("bm 55,  20");
    benchmark::DoNotOptimize(machine::machine.pen.x);
  }
}
BENCHMARK(BM_StrokesMove);

void BM_StrokesGlyph(benchmark::State& state) {
  Fresh();
  for (auto _ : state) {
    DrawStrokes("bm 55,  20");
    DrawStrokes("bd1d3u3erfd3u1l");  // "A"
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrokesGlyph);

// What a 40-character title costs the interpreter: per character an
// absolute move to its cell and its glyph, at both scales.
void BM_StrokesTitle40(benchmark::State& state) {
  static const char* const glyphs[] = {"d4rrehleh",    "bdd2frlhu2er",    "d4r2l2u2r2l2u2r2", "d4u2r2u2d4",
                                       "bdd2freu2hl",  "d3fefeu3",        "brrlgfrfgl2",      "r2ld4"};
  Fresh();
  const bool doubled = state.range(0) == 2;
  std::vector<std::string> moves;
  for (int i = 0; i < 40; ++i) moves.push_back("bm " + std::to_string(10 + i * (doubled ? 8 : 5)) + ",  20");
  for (auto _ : state) {
    if (doubled) DrawStrokes("S8");
    DrawStrokes("C 15");
    for (int i = 0; i < 40; ++i) {
      DrawStrokes(moves[static_cast<size_t>(i)]);
      DrawStrokes(glyphs[i % 8]);
    }
    DrawStrokes("S4");
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_StrokesTitle40)->Arg(1)->Arg(2);

// The drag outline's strips, saved and put back at every pointer move: the
// top or bottom strip and a side strip of the largest demo window.
void BM_SaveRestoreStrip(benchmark::State& state) {
  Fresh();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  std::vector<uint32_t> buffer(BlockElements(w, h));
  for (auto _ : state) {
    SaveBlock(100, 100, 100 + w - 1, 100 + h - 1, buffer);
    RestoreBlock(100, 100, buffer);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SaveRestoreStrip)->Args({302, 3})->Args({3, 103});

}  // namespace
