// Fuzz target for the program-file loader: the input is written as a .ZEP
// file into a scratch folder and loaded onto an empty desktop. Besides the
// sanitizers, the loader's bounds and the windows' corners are checked after
// every load, and the checker's windows against the loader's.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/common/program_check.h"
#include "machine/machine.h"
#include "programs/programs.h"
#include "render/render.h"
#include "services/state.h"

namespace {

constexpr const char* kProgramName = "FUZZ";

std::filesystem::path scratchFolder;

void RemoveScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(scratchFolder, ec);
}

void Check(bool holds) {
  if (!holds) std::abort();
}

constexpr int kFieldLowest = -32768, kFieldHighest = 32767;

// One axis of a window: the far edge is near edge + size, give or take the
// rounding of a sum of fractional numbers, and exactly where it lies on a
// 16-bit limit.
void CheckAxis(int nearEdge, int size, int farEdge) {
  const int off = farEdge - (nearEdge + size);
  Check(off >= -1 && off <= 1);
  if (farEdge == kFieldLowest || farEdge == kFieldHighest) Check(off == 0);
}

}  // namespace

// The scratch folder is the current directory only while a program loads,
// so the fuzzer's own folders may be given relative to where it started. It
// is removed when the fuzzer exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratchFolder = pattern;
  std::atexit(RemoveScratchFolder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    std::ofstream out(scratchFolder / (std::string(kProgramName) + ".ZEP"), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  machine::ResetMachine();
  egadesk::ResetState();
  egadesk::SetGraphicsMode();
  egadesk::g.activeTitleColour = 1;
  egadesk::g.inactiveTitleColour = 8;
  egadesk::g.desktopColour = 3;
  egadesk::g.activeWindow = egadesk::NoWindow;
  const int pointerCounter = machine::machine.mouse.counter;

  const std::filesystem::path started = std::filesystem::current_path();
  std::filesystem::current_path(scratchFolder);
  egadesk::LoadProgram(kProgramName);
  std::filesystem::current_path(started);

  using egadesk::g;
  Check(g.programLineCount >= 0 && g.programLineCount <= egadesk::kProgramLines);
  Check(g.lastCreatedWindow >= 0 && g.lastCreatedWindow <= egadesk::kWindowSlots);
  Check(g.activeWindow == egadesk::NoWindow);
  Check(g.windowTable[egadesk::NoWindow].inUse == 0);
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) {
    Check(g.windowTable[slot].inUse == 0 || g.windowTable[slot].inUse == egadesk::kLive);
    Check(g.windowTitles[slot].size() <= 128);
    const egadesk::WindowRecord& w = g.windowTable[slot];
    if (w.inUse != egadesk::kLive) continue;
    CheckAxis(w.x1, w.width, w.x2);
    CheckAxis(w.y1, w.height, w.y2);
  }
  Check(machine::machine.mouse.counter == pointerCounter);  // every hide was shown again

  // The checker reads the same bytes as the loader: the windows it
  // announces are the ones the load made, slot for slot.
  hosts::CheckReport report =
      hosts::CheckProgram("FUZZ.ZEP", std::string_view(reinterpret_cast<const char*>(data), size), 0);
  size_t announced = 0;
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) {
    const egadesk::WindowRecord& w = g.windowTable[slot];
    if (w.inUse != egadesk::kLive) continue;
    Check(announced < report.windows.size());
    const hosts::AnnouncedWindow& a = report.windows[announced++];
    Check(a.slot == slot && a.x1 == w.x1 && a.y1 == w.y1 && a.x2 == w.x2 && a.y2 == w.y2 &&
          a.title == g.windowTitles[slot]);
  }
  Check(announced == report.windows.size());
  return 0;
}
