// Host input on its way to the machine: the host queues steps in arrival
// order, and each poll hands over what the machine can take.
//
// A press and its release often arrive together (a quick click, a touchpad
// tap). Handed over at once, the system would never see the button down, so
// every button state lasts at least kButtonHold; what comes after a held-back
// change waits behind it. A button change also ends a hand-over, so the
// system's next read sees it at the place it happened. Keys wait while the
// keyboard buffer is full instead of being dropped.
#pragma once

#include <chrono>
#include <deque>
#include <string_view>

#include "hosts/common/keys.h"
#include "hosts/common/layout.h"

namespace hosts {

using Clock = std::chrono::steady_clock;

// Long enough for a press to focus a window in one turn of the main loop and
// act on it in a later one, as a person's shortest click does.
constexpr auto kButtonHold = std::chrono::milliseconds(30);

constexpr int kLeftBit = 1, kRightBit = 2;  // the driver's button bits

// One input change.
struct Step {
  enum Kind { Move, Buttons, Key } kind;
  Point point;  // Move: host points
  int buttons = 0;
  PcKey key;
};

struct InputQueue {
  std::deque<Step> steps;
  int queuedButtons = 0;  // the button state after the last queued step
  Clock::time_point lastButtonChange;
  bool overPicture = false;  // where the last move handed over lay
};

// The pointer moved to a host point.
void QueueMove(InputQueue& queue, Point hostPoint);

// A button (kLeftBit or kRightBit) went down or up at a host point; the
// pointer moves there first, so the system reads the change where it
// happened.
void QueueButton(InputQueue& queue, Point hostPoint, int bit, bool down);

// Every held button lets go, as when the host's input goes elsewhere.
void ReleaseButtons(InputQueue& queue);

void QueueKey(InputQueue& queue, PcKey key);

// Typed UTF-8 text, one key per character of the PC set it holds.
void QueueText(InputQueue& queue, std::string_view utf8);

// Hands queued steps to the machine's mouse driver and keyboard buffer;
// positions map through the host's size in points and pixels (the two
// differ on a high-density display). True when anything was handed over.
bool ApplySteps(InputQueue& queue, Clock::time_point now, Size points, Size pixels);

// When the step at the head of the queue can next be handed over.
Clock::time_point NextStepDue(const InputQueue& queue);

}  // namespace hosts
