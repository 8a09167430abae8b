// SDL events as steps of the shared input queue: which events count, and
// which keys stay with the window host.
#include "hosts/sdl/input_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "machine/machine.h"

namespace sdlhost {
namespace {

using hosts::ApplySteps;
using hosts::Clock;
using hosts::InputQueue;
using hosts::kButtonHold;
using hosts::kLeftBit;
using hosts::kRightBit;
using hosts::Point;
using hosts::Size;

// A 960 x 720 window: 1.5 points per column, 720/350 points per line.
const Size kWindow{960, 720};
// A fixed time in place of the real clock, so holds are measured exactly and no test has to sleep.
const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x, e.motion.y = y;
  return e;
}

// The default place is the middle of the 960 x 720 window, for tests that look only at the
// buttons.
SDL_Event Button(uint8_t button, bool down, int x = 480, int y = 360) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.x = x, e.button.y = y;
  return e;
}

SDL_Event KeyDown(SDL_Keycode key, uint16_t modifiers = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = modifiers;
  return e;
}

// The copy stops one byte short of the array and the event starts zeroed, so the text ends in a
// null even when it is cut.
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}

SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

// The machine is one global that outlives a test, so it is reset before each one; the queue is new
// with each fixture.
class SdlEventQueueTest : public ::testing::Test {
 protected:
  void SetUp() override { machine::ResetMachine(); }
  // Also expects that the event is no host key. Tests of host keys call QueueEvent themselves and
  // check what it returns.
  void Queue(const SDL_Event& e) { EXPECT_EQ(QueueEvent(queue_, e), HostKey::None); }
  bool Apply(Clock::time_point at) { return ApplySteps(queue_, at, kWindow, kWindow); }
  int Buttons() const { return machine::machine.mouse.buttons; }
  Point Position() const { return {machine::machine.mouse.x, machine::machine.mouse.y}; }
  InputQueue queue_;
};

TEST_F(SdlEventQueueTest, MotionAndThePressWhereItHappened) {
  Queue(Motion(0, 0));
  Queue(Button(SDL_BUTTON_LEFT, true, 480, 360));
  Queue(Motion(959, 719));
  // The first motion is passed on the way to the press, and the motion after the press stays
  // queued. The press lands at 480 / 1.5 = 320 and 360 * 350 / 720 = 175.
  Apply(t0);
  EXPECT_EQ(Buttons(), kLeftBit);
  EXPECT_EQ(Position(), (Point{320, 175}));
  // The same time again: a motion after a press has no hold to wait for. 959 / 1.5 and 719 * 350 /
  // 720 are rounded down to 639 and 349, the last column and line.
  Apply(t0);
  EXPECT_EQ(Position(), (Point{639, 349}));
}

TEST_F(SdlEventQueueTest, BothButtonsInTheirOrderAndTheMiddleIgnored) {
  const SDL_Event events[] = {Button(SDL_BUTTON_LEFT, true), Button(SDL_BUTTON_MIDDLE, true),
                              Button(SDL_BUTTON_RIGHT, true), Button(SDL_BUTTON_LEFT, false),
                              Button(SDL_BUTTON_RIGHT, false)};
  for (const SDL_Event& e : events) Queue(e);
  // Five events but four states, since the middle press makes no step.
  const int expected[] = {kLeftBit, kLeftBit | kRightBit, kRightBit, 0};
  Clock::time_point at = t0;
  for (int buttons : expected) {
    Apply(at);
    EXPECT_EQ(Buttons(), buttons);
    // Each change of the buttons gets its full hold before the next one is looked for.
    at += kButtonHold;
  }
  EXPECT_TRUE(queue_.steps.empty());
}

TEST_F(SdlEventQueueTest, LosingTheFocusLetsGoOfHeldButtons) {
  Queue(FocusLost());  // nothing held: nothing to let go
  EXPECT_TRUE(queue_.steps.empty());
  Queue(Button(SDL_BUTTON_RIGHT, true));
  // The release is queued behind the press and does not cancel it, so the press is still seen at
  // t0 and the release one hold later.
  Queue(FocusLost());
  Apply(t0);
  EXPECT_EQ(Buttons(), kRightBit);
  Apply(t0 + kButtonHold);
  EXPECT_EQ(Buttons(), 0);
}

TEST_F(SdlEventQueueTest, KeysReachTheBufferButHostKeysDoNot) {
  EXPECT_EQ(QueueEvent(queue_, KeyDown(SDLK_F5, KMOD_LCTRL)), HostKey::Screenshot);
  EXPECT_EQ(QueueEvent(queue_, KeyDown(SDLK_RETURN, KMOD_LALT)), HostKey::ToggleFullscreen);
  // If this press gave a key as well, "a" would be read twice below.
  Queue(KeyDown(SDLK_a));  // its character comes as text
  Queue(Text("a\xC3\xA9"));
  Queue(KeyDown(SDLK_RETURN));
  Queue(KeyDown(SDLK_F1));
  Apply(t0);
  // The two bytes C3 A9 are one character, 0x82 in the PC set. F1 reads as a null and its scan
  // code 59, which is ';', so the string needs its length given. The empty string at the end shows
  // that the buffer holds no more, and "a" coming first shows that Ctrl+F5 and Alt+Enter left
  // nothing in it.
  const std::string expected[] = {"a", "\x82", "\r", std::string("\0;", 2), ""};
  for (const std::string& key : expected) EXPECT_EQ(machine::ReadKey(), key);
}

}  // namespace
}  // namespace sdlhost
