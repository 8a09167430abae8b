// What a host's keyboard gives the PC's keyboard buffer, whatever the host.
//
// Typed text arrives from the host as UTF-8 and is converted to the PC
// character set (code page 437). Keys without a character of their own in
// that text (Enter, Esc, the arrows, ...) arrive as a key the host names;
// each gives the character and scan code the PC's keyboard gives for it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace hosts {

// One key as the BIOS stores it: the character (0 for none) and the scan code.
struct PcKey {
  uint8_t character = 0;
  uint8_t scanCode = 0;
  bool operator==(const PcKey&) const = default;
};

// The keys a host reports by name rather than as text. F1 to F10 follow
// each other, so F1 + n - 1 is function key n.
enum class NamedKey : uint8_t {
  Enter, Backspace, Escape, Tab,
  Up, Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10,
};

constexpr int kFunctionKeys = 10;

// Enter, Backspace, Esc and Tab give their control character and scan
// code; the others a zero byte and the scan code.
PcKey PcKeyFor(NamedKey key);

// UTF-8 text to code-page-437 bytes 32 to 255. Characters the code page does
// not have, control characters and malformed bytes are dropped; so are the
// code page's pictures in positions 1 to 31, which the keyboard buffer would
// read as control keys.
std::string TextToCodePage437(std::string_view utf8);

}  // namespace hosts
