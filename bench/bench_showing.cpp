// What a host's look at the screen costs (the pixels' version the window
// and the page ask at every poll): while the open menu writes its items
// again at every poll, which mostly leaves the pixels as they were, and
// after a full repaint, which changes all of them.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "demo_desktop.h"
#include "hosts/common/enlarge.h"
#include "hosts/common/layout.h"
#include "hosts/common/showing.h"
#include "machine/host.h"
#include "mainloop/mainloop.h"

namespace {

// The mouse of one menu over the bare desktop at (450, 20), each poll looked
// at as a host does: the right press that opens it and its release; then
// the pointer on each item's row and on the margin between items, held for
// kPollsPerPlace polls each (about what a host's poll rate gives one move);
// then a left press beside the menu that closes it, and its release.
struct LookedMenu {
  static constexpr int kPollsPerPlace = 65;
  static constexpr std::array<int, 6> kRows = {25, 33, 41, 30, 38, 22};  // items 1..3, then the margins
  int poll = 0;
  int total = 0;
  hosts::PixelsWatch watch;

  static void Poll(void* user) {
    auto* self = static_cast<LookedMenu*>(user);
    const int n = self->poll++, places = static_cast<int>(kRows.size()) * kPollsPerPlace;
    if (n == 0) {
      machine::HostMouseMove(450, 20), machine::HostMouseButtons(2);
    } else if (n == 1) {
      machine::HostMouseButtons(0);
    } else if (n < 2 + places) {
      machine::HostMouseMove(470, kRows[static_cast<size_t>((n - 2) / kPollsPerPlace)]);
    } else {
      machine::HostMouseMove(300, 200), machine::HostMouseButtons(n == 2 + places ? 1 : 0);
    }
    benchmark::DoNotOptimize(hosts::PixelsVersion(self->watch));
    ++self->total;
  }
};

void Showing_OpenMenuPollsLooked(benchmark::State& state) {
  PrepareDemoDesktop();
  LookedMenu menu;
  machine::SetPollHook(&LookedMenu::Poll, &menu);
  for (auto _ : state) {
    menu.poll = 0;
    egadesk::PollInput();  // reads the right press and runs the whole menu
  }
  machine::ClearPollHook();
  state.SetItemsProcessed(menu.total);  // items: polls, each with its look
}
BENCHMARK(Showing_OpenMenuPollsLooked);

void Showing_RedrawAllLooked(benchmark::State& state) {
  PrepareDemoDesktop();
  hosts::PixelsWatch watch;
  hosts::PixelsVersion(watch);
  int colour = 3;
  for (auto _ : state) {
    egadesk::g.desktopColour = colour = colour == 3 ? 9 : 3;  // every repaint changes the desktop
    egadesk::RedrawAll();
    benchmark::DoNotOptimize(hosts::PixelsVersion(watch));
  }
}
BENCHMARK(Showing_RedrawAllLooked);

}  // namespace

// The window's picture enlarged from the screen: all of it at the default
// size on a 1600 x 1200 display (a full present), and the part a menu
// item's highlight reaches.
void Showing_EnlargeWhole1280x960(benchmark::State& state) {
  PrepareDemoDesktop();
  const hosts::Enlargement e = hosts::MakeEnlargement({1280, 960}, hosts::PrescaleSize({0, 0, 1280, 960}, 0));
  const hosts::SpreadPalette palette = hosts::Spread(hosts::kArgbColours);
  std::vector<uint32_t> shown(1280 * 960);
  const machine::ScreenView screen = machine::ScreenPixels();
  for (auto _ : state) {
    hosts::Enlarge(e, screen, palette, {0, 0, 1280, 960}, shown.data(), 1280);
    benchmark::DoNotOptimize(shown.data());
  }
}
BENCHMARK(Showing_EnlargeWhole1280x960);

void Showing_EnlargeMenuItem1280x960(benchmark::State& state) {
  PrepareDemoDesktop();
  const hosts::Enlargement e = hosts::MakeEnlargement({1280, 960}, hosts::PrescaleSize({0, 0, 1280, 960}, 0));
  const hosts::SpreadPalette palette = hosts::Spread(hosts::kArgbColours);
  std::vector<uint32_t> shown(1280 * 960);
  const machine::ScreenView screen = machine::ScreenPixels();
  const hosts::Rect item = hosts::Reach(e, {455, 25, 45, 6});
  for (auto _ : state) {
    hosts::Enlarge(e, screen, palette, item, shown.data(), 1280);
    benchmark::DoNotOptimize(shown.data());
  }
}
BENCHMARK(Showing_EnlargeMenuItem1280x960);
