// What the host's keyboard gives the PC's keyboard buffer.
//
// Typed text comes from the host's text input, so it follows the host's
// keyboard layout; it is converted to the PC character set (code page 437).
// Keys without a character come from key presses, as a zero byte and the
// key's scan code. Two combinations belong to the host and never reach the
// system.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sdlhost {

// One key as the BIOS stores it: the character (0 for none) and the scan code.
struct PcKey {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool operator==(const PcKey&) const = default;
};

enum class HostKey { None, ToggleFullscreen, Screenshot };

// Alt+Enter toggles fullscreen; Ctrl+F5 saves a screenshot.
HostKey HostKeyFor(SDL_Keycode key, uint16_t modifiers);

// The PC key for a host key press, or none when the key's character (if it
// has one) arrives as text input instead. Keypad navigation keys count only
// while Num Lock is off; with it on they type digits.
std::optional<PcKey> KeyForPress(SDL_Keycode key, uint16_t modifiers);

// UTF-8 text to code-page-437 bytes 32 to 255. Characters the code page does
// not have, control characters and malformed bytes are dropped; so are the
// code page's pictures in positions 1 to 31, which the keyboard buffer would
// read as control keys.
std::string TextToCodePage437(std::string_view utf8);

}  // namespace sdlhost
