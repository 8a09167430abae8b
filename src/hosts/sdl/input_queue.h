// Host input on its way to the machine: SDL events become steps, kept in
// arrival order, and each poll hands over what the machine can take.
//
// A press and its release often arrive together (a quick click, a touchpad
// tap). Handed over at once, the system would never see the button down, so
// every button state lasts at least kButtonHold; what comes after a held-back
// change waits behind it. A button change also ends a hand-over, so the
// system's next read sees it at the place it happened. Keys wait while the
// keyboard buffer is full instead of being dropped.
#pragma once

#include <SDL.h>

#include <chrono>
#include <deque>

#include "hosts/sdl/keymap.h"
#include "hosts/sdl/layout.h"

namespace sdlhost {

using Clock = std::chrono::steady_clock;

// Long enough for a press to focus a window in one turn of the main loop and
// act on it in a later one, as a person's shortest click does.
constexpr auto kButtonHold = std::chrono::milliseconds(30);

constexpr int kLeftBit = 1, kRightBit = 2;  // the driver's button bits

// One input change.
struct Step {
  enum Kind { Move, Buttons, Key } kind;
  Point point;  // Move: window points
  int buttons = 0;
  PcKey key;
};

struct InputQueue {
  std::deque<Step> steps;
  int queuedButtons = 0;  // the button state after the last queued step
  Clock::time_point lastButtonChange;
  bool overPicture = false;  // where the last move handed over lay
};

// Queues what a mouse, keyboard, text or focus event means for the machine.
// Alt+Enter and Ctrl+F5 are not queued: the host key is returned for the
// host to act on.
HostKey QueueEvent(InputQueue& queue, const SDL_Event& event);

// Hands queued steps to the machine's mouse driver and keyboard buffer;
// positions map through the window's size in points and pixels. True when
// anything was handed over.
bool ApplySteps(InputQueue& queue, Clock::time_point now, Size window, Size drawable);

// When the step at the head of the queue can next be handed over.
Clock::time_point NextStepDue(const InputQueue& queue);

}  // namespace sdlhost
