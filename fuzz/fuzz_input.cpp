// Fuzz target for the input timeline: the bytes are read as a sequence of
// events (moves anywhere, presses and releases of both buttons, keys with and
// without a character, program names typed, idle ticks) and played on the
// demo desktop, one event per poll, as a person's mouse and keyboard would
// hand them over. The folder holds a few program files, so the menu, the
// load dialog and loading are all within reach.
//
// Each run starts from the desktop as start-up leaves it and turns the main
// loop until the events are spent. Events that run out inside a busy loop
// (a drag, the menu, a held button) are followed by releasing both buttons
// and a left press and release at (0, 0), which ends every such loop, so the
// run always stops between two turns: at rest, where every invariant holds,
// the repaint included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "support/invariants.h"
#include "support/startup.h"
#include "interact/interact.h"
#include "machine/machine.h"
#include "model/model.h"
#include "render/render.h"
#include "mainloop/mainloop.h"

namespace {

using egadesk::g;

// Program files in the folder, typed by the "program" event.
using fuzzsupport::kPrograms;
constexpr int kProgramCount = sizeof kPrograms / sizeof kPrograms[0];

// Points worth landing on: the demo windows' title bars, close boxes and
// widgets, the load dialog's body (where window 1 does not cover it, so a
// press there focuses the dialog), field, RUN and close box, and the
// screen's corners.
constexpr int kSpots[][2] = {
    {60, 55},   {142, 57},  {67, 74},   {67, 84},   {67, 94},   {250, 105}, {392, 107}, {200, 255},
    {442, 257}, {164, 279}, {164, 289}, {164, 299}, {164, 309}, {234, 279}, {234, 289}, {234, 299},
    {395, 283}, {395, 304}, {395, 327}, {100, 155}, {292, 157}, {60, 181},  {60, 196},  {60, 211},
    {210, 183}, {170, 135}, {100, 111}, {130, 128}, {177, 87},  {0, 0},     {639, 349}, {639, 0},
    {0, 349}};
constexpr int kSpotCount = sizeof kSpots / sizeof kSpots[0];
// Spots past the table: the context menu's three items, from where the
// right button last went down.
constexpr int kMenuItemRows[] = {6, 14, 22};

// The bytes, read from the front; zeros once they are spent.
struct ByteReader {
  const uint8_t* data;
  size_t size, at = 0;
  bool Spent() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  int16_t Word() {
    const uint8_t high = Byte();
    return static_cast<int16_t>(high << 8 | Byte());
  }
};

enum Event : uint8_t {
  kMoveTo, kMoveToSpot, kMoveBy, kPressLeft, kReleaseLeft, kPressRight, kReleaseRight,
  kKey, kExtendedKey, kProgram, kIdle, kEventKinds
};

// The run in progress, reached from the poll hook.
struct Player {
  ByteReader bytes;
  int idleLeft = 0;
  int menuX = 0, menuY = 0;  // where the right button last went down
  int closing = 0;           // steps of the closing sequence taken
  uint64_t ticksAfterClosing = 0;
};

constexpr int kClosingSteps = 4;
// Past this many polls after the closing sequence the desktop is stuck in a
// loop that no input ends.
constexpr uint64_t kStuckTicks = 100000;

std::string LiveWindows() {
  std::string live;
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot)
    if (g.windowTable[slot].inUse == egadesk::kLive) live += " " + std::to_string(slot);
  return live;
}

void Move(int x, int y) { machine::HostMouseMove(x, y); }
void Buttons(int set, int clear) {
  machine::HostMouseButtons((machine::machine.mouse.buttons | set) & ~clear);
}

// With EGADESK_FUZZ_TRACE set, each event is printed as it is played, to
// follow what an input that the fuzzer reports does.
const bool kTrace = std::getenv("EGADESK_FUZZ_TRACE") != nullptr;

void PlayEvent(Player& p) {
  ByteReader& b = p.bytes;
  const machine::MouseDriver& mouse = machine::machine.mouse;
  const int kind = b.Byte() % kEventKinds;
  if (kTrace)
    std::fprintf(stderr, "event %d at (%d, %d) buttons %d active %d windows live:%s\n", kind, mouse.x, mouse.y,
                 mouse.buttons, g.activeWindow, LiveWindows().c_str());
  switch (kind) {
    case kMoveTo: {
      const int x = b.Word();
      Move(x, b.Word());
      break;
    }
    case kMoveToSpot: {
      const int spot = b.Byte() % (kSpotCount + 3);
      if (spot < kSpotCount) Move(kSpots[spot][0], kSpots[spot][1]);
      else Move(p.menuX + 20, p.menuY + kMenuItemRows[spot - kSpotCount]);
      break;
    }
    case kMoveBy: {
      const int dx = static_cast<int8_t>(b.Byte());
      Move(mouse.x + dx, mouse.y + static_cast<int8_t>(b.Byte()));
      break;
    }
    case kPressLeft: Buttons(1, 0); break;
    case kReleaseLeft: Buttons(0, 1); break;
    case kPressRight:
      p.menuX = mouse.x;
      p.menuY = mouse.y;
      Buttons(2, 0);
      break;
    case kReleaseRight: Buttons(0, 2); break;
    case kKey: machine::HostPushKey(b.Byte(), 0); break;  // 27 is Esc, 0 a key with scan code 0
    case kExtendedKey: machine::HostPushKey(0, b.Byte()); break;
    case kProgram:
      for (const char* c = kPrograms[b.Byte() % kProgramCount].name; *c != '\0'; ++c)
        machine::HostPushKey(static_cast<uint8_t>(*c), 0);
      break;
    case kIdle: p.idleLeft = b.Byte() % 32; break;
  }
}

// Releases both buttons, moves to (0, 0) and clicks there: no menu item and
// no window lies under that point, so the click ends the menu without a
// choice and every other busy loop has ended at the release.
void PlayClosingStep(Player& p) {
  switch (p.closing++) {
    case 0: Buttons(0, 3); break;
    case 1: Move(0, 0); break;
    case 2: Buttons(1, 0); break;
    case 3: Buttons(0, 1); break;
    default:
      fuzzsupport::Check(++p.ticksAfterClosing < kStuckTicks, "the desktop polls on after every button is up");
  }
}

// One tick: one event, or one tick of an idle.
void OnPoll(void* user) {
  Player& p = *static_cast<Player*>(user);
  if (p.idleLeft > 0) {
    --p.idleLeft;
  } else if (!p.bytes.Spent()) {
    PlayEvent(p);
  } else {
    PlayClosingStep(p);
  }
}

bool Finished(const Player& p) {
  return p.bytes.Spent() && p.idleLeft == 0 && (p.closing == 0 || p.closing >= kClosingSteps);
}

egadesk::SystemState startState;
machine::Machine startMachine;

// The desktop as start-up leaves it, entering the main loop: the tests' own
// start-up, RunSystem run to the main loop's first poll.
void StartDesktop() {
  testsupport::StartDesktop();
  startState = egadesk::g;
  startMachine = machine::machine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::MakeScratchFolder();
  fuzzsupport::WriteDesktopFiles();
  StartDesktop();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g = startState;
  machine::machine = startMachine;
  Player player{ByteReader{data, size}};
  machine::machine.pollHook = &OnPoll;
  machine::machine.pollUser = &player;
  testsupport::Moment moment = testsupport::Moment::AtRest;
  {
    fuzzsupport::InScratchFolder in;
    try {
      while (!Finished(player)) egadesk::MainLoopTurn();
    } catch (const machine::ProgramEnd& end) {
      fuzzsupport::Check(end.reason == machine::EndReason::Exit, "the desktop ended other than by shutting down");
      moment = testsupport::Moment::InPoll;  // it shut down from inside a turn
    }
  }
  machine::machine.pollHook = nullptr;
  if (kTrace) std::fprintf(stderr, "end: active %d windows live:%s\n", g.activeWindow, LiveWindows().c_str());
  fuzzsupport::AbortOnViolations(testsupport::Violations(moment));
  return 0;
}
