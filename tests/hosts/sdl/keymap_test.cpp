// Host keys to the PC keyboard buffer's characters and scan codes, and host
// text to the PC character set. Expected codes are the PC's own numbers.
#include "hosts/sdl/keymap.h"

#include <gtest/gtest.h>

namespace sdlhost {
namespace {

// A PcKey is written as character, then scan code. Keys without a character, such as the arrows
// and F1 to F10, have 0 in the first place and are told apart by the second alone.
TEST(KeyForPress, ControlAndExtendedKeys) {
  struct Case {
    const char* what;
    SDL_Keycode key;
    uint16_t modifiers;
    // Empty when the press itself puts nothing in the buffer, either because the character comes
    // as a text event or because the key has no code here.
    std::optional<PcKey> expected;
  };
  // Function keys count up from 59, so F5 is 63 and F10 is 68. With Num Lock off a keypad key
  // gives the code of the key it doubles: 8 is Up with 72, 7 is Home with 71. With Num Lock on it
  // must give nothing, or the digit would arrive twice, once here and once as text. Keypad Enter
  // is the same key either way.
  const Case cases[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, PcKey{13, 28}},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NUM, PcKey{13, 28}},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, PcKey{8, 14}},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, PcKey{27, 1}},
      {"Tab", SDLK_TAB, KMOD_NONE, PcKey{9, 15}},
      {"Up", SDLK_UP, KMOD_NONE, PcKey{0, 72}},
      {"Down", SDLK_DOWN, KMOD_NONE, PcKey{0, 80}},
      {"Left", SDLK_LEFT, KMOD_NONE, PcKey{0, 75}},
      {"Right", SDLK_RIGHT, KMOD_SHIFT, PcKey{0, 77}},
      {"Home", SDLK_HOME, KMOD_NONE, PcKey{0, 71}},
      {"End", SDLK_END, KMOD_NONE, PcKey{0, 79}},
      {"PgUp", SDLK_PAGEUP, KMOD_NONE, PcKey{0, 73}},
      {"PgDn", SDLK_PAGEDOWN, KMOD_NONE, PcKey{0, 81}},
      {"Ins", SDLK_INSERT, KMOD_NONE, PcKey{0, 82}},
      {"Del", SDLK_DELETE, KMOD_NONE, PcKey{0, 83}},
      {"F1", SDLK_F1, KMOD_NONE, PcKey{0, 59}},
      {"F5 without Ctrl", SDLK_F5, KMOD_NONE, PcKey{0, 63}},
      {"F10", SDLK_F10, KMOD_NONE, PcKey{0, 68}},
      {"F11 has no PC code here", SDLK_F11, KMOD_NONE, std::nullopt},
      {"a letter comes as text", SDLK_a, KMOD_NONE, std::nullopt},
      {"space comes as text", SDLK_SPACE, KMOD_NONE, std::nullopt},
      {"a modifier alone", SDLK_LSHIFT, KMOD_SHIFT, std::nullopt},
      {"keypad 8, Num Lock off", SDLK_KP_8, KMOD_NONE, PcKey{0, 72}},
      {"keypad 7, Num Lock off", SDLK_KP_7, KMOD_NONE, PcKey{0, 71}},
      {"keypad 3, Num Lock off", SDLK_KP_3, KMOD_NONE, PcKey{0, 81}},
      {"keypad point, Num Lock off", SDLK_KP_PERIOD, KMOD_NONE, PcKey{0, 83}},
      {"keypad 8, Num Lock on: a digit as text", SDLK_KP_8, KMOD_NUM, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(KeyForPress(c.key, c.modifiers), c.expected) << c.what;
}

// Either Alt or either Ctrl will do, and Num Lock or Shift held as well does not get in the way.
TEST(HostKeyFor, OnlyAltEnterAndCtrlF5ToF7) {
  struct Case {
    SDL_Keycode key;
    uint16_t modifiers;
    HostKey expected;
  };
  // The rows that expect None pair a host key with no modifier or the wrong one, such as
  // Ctrl+Enter or Alt+F5, and F8 stands just past the end of the range.
  const Case cases[] = {
      {SDLK_RETURN, KMOD_LALT, HostKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_RALT, HostKey::ToggleFullscreen},
      {SDLK_KP_ENTER, KMOD_LALT | KMOD_NUM, HostKey::ToggleFullscreen},
      {SDLK_RETURN, KMOD_NONE, HostKey::None},
      {SDLK_RETURN, KMOD_LCTRL, HostKey::None},
      {SDLK_F5, KMOD_LCTRL, HostKey::Screenshot},
      {SDLK_F5, KMOD_RCTRL | KMOD_SHIFT, HostKey::Screenshot},
      {SDLK_F5, KMOD_NONE, HostKey::None},
      {SDLK_F5, KMOD_LALT, HostKey::None},
      {SDLK_F6, KMOD_LCTRL, HostKey::SaveState},
      {SDLK_F7, KMOD_RCTRL, HostKey::RestoreState},
      {SDLK_F6, KMOD_NONE, HostKey::None},  // F6 and F7 alone are the desktop's keys
      {SDLK_F7, KMOD_LALT, HostKey::None},
      {SDLK_F8, KMOD_LCTRL, HostKey::None},
  };
  // These rows have no text of their own, so a failure is named by its key and modifiers.
  for (const Case& c : cases)
    EXPECT_EQ(HostKeyFor(c.key, c.modifiers), c.expected) << SDL_GetKeyName(c.key) << " mod " << c.modifiers;
}

}  // namespace
}  // namespace sdlhost
