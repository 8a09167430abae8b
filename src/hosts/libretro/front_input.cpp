/*
 * Turns the front end's device readings and keyboard events into entries of the input queue.
 * QueueFrame compares a frame's reading with what Devices kept from the last one, queues the
 * differences and stores the new reading. QueueCallbackKey sets a flag in the same Devices that
 * stops polled keys from typing, so retro_run hands over the callback's keys before it calls
 * QueueFrame; in the other order a first press could be typed twice.
 */
#include "hosts/libretro/front_input.h"

#include <libretro.h>

#include <algorithm>
#include <string>

// QueueFrame indexes the key bits with both Shift codes, and a bitset's operator[] promises no
// range check.
static_assert(RETROK_LSHIFT < retrohost::kPolledKeys && RETROK_RSHIFT < retrohost::kPolledKeys &&
              RETROK_F10 < retrohost::kPolledKeys);

namespace retrohost {

namespace {

using hosts::NamedKey;

std::optional<NamedKey> NamedKeyFor(unsigned keycode) {
  switch (keycode) {
    case RETROK_RETURN:
    case RETROK_KP_ENTER: return NamedKey::Enter;
    case RETROK_BACKSPACE: return NamedKey::Backspace;
    case RETROK_ESCAPE: return NamedKey::Escape;
    case RETROK_TAB: return NamedKey::Tab;
    case RETROK_UP: return NamedKey::Up;
    case RETROK_DOWN: return NamedKey::Down;
    case RETROK_LEFT: return NamedKey::Left;
    case RETROK_RIGHT: return NamedKey::Right;
    case RETROK_HOME: return NamedKey::Home;
    case RETROK_END: return NamedKey::End;
    case RETROK_PAGEUP: return NamedKey::PageUp;
    case RETROK_PAGEDOWN: return NamedKey::PageDown;
    case RETROK_INSERT: return NamedKey::Insert;
    case RETROK_DELETE: return NamedKey::Delete;
    default: break;
  }
  // The sum needs F1 to F10 to be consecutive in both enumerations: RETROK_F3 is two past
  // RETROK_F1 and gives the key two past NamedKey::F1.
  if (keycode >= RETROK_F1 && keycode <= RETROK_F10)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + static_cast<int>(keycode - RETROK_F1));
  return std::nullopt;
}

// The US keyboard's characters for the keys whose code is their unshifted
// character, and what Shift makes of them.
constexpr std::string_view kUnshifted = "`1234567890-=[]\\;',./";
// Paired with kUnshifted by index, so both must keep the same length and order: 2 and @ both stand
// at index 2.
constexpr std::string_view kShifted = "~!@#$%^&*()_+{}|:\"<>?";

// 0xE9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9. From 0x110000 up the result
// is empty.
std::string Utf8(uint32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

constexpr int kOffPicture = -0x8000;

// A pointer reading as a place on the surface: -0x7FFF is the picture's
// first point, 0x7FFF its last.
hosts::Point PointerPlace(int x, int y) {
  // With a length of 640, a reading of 0 gives 32767 * 640 / 65535 = 319 and 0x7FFF gives 639; the
  // clamp holds readings beyond the range on the surface.
  auto along = [](int v, int length) {
    long scaled = (static_cast<long>(v) + 0x7FFF) * length / 0xFFFF;
    return static_cast<int>(std::clamp<long>(scaled, 0, length - 1));
  };
  return {along(x, kSurface.w), along(y, kSurface.h)};
}

}  // namespace

std::optional<hosts::PcKey> PolledKey(unsigned keycode, bool shift) {
  if (std::optional<NamedKey> named = NamedKeyFor(keycode)) return hosts::PcKeyFor(*named);
  char c = 0;
  if (keycode >= RETROK_a && keycode <= RETROK_z) {
    c = static_cast<char>((shift ? 'A' : 'a') + (keycode - RETROK_a));
  } else if (keycode == RETROK_SPACE) {
    c = ' ';
  } else if (size_t at = kUnshifted.find(static_cast<char>(keycode)); keycode < 128 && at != std::string_view::npos) {
    // The search sees only the code's low byte, so the test against 128 is what keeps out the left
    // Shift: 304 cut to a char is 48, the digit 0.
    c = shift ? kShifted[at] : kUnshifted[at];
  }
  if (c == 0) return std::nullopt;
  return hosts::PcKey{static_cast<uint8_t>(c), 0};
}

void QueueFrame(hosts::InputQueue& queue, Devices& devices, const FrameInput& input) {
  // Only a changed pointer reading counts; one that stands still must not pull back a place the
  // mouse has since moved. Off the picture the last reading is kept.
  bool pointerMoved = input.pointerX != kOffPicture && input.pointerY != kOffPicture &&
                      (input.pointerX != devices.pointerX || input.pointerY != devices.pointerY);
  if (pointerMoved) {
    devices.pointerX = input.pointerX, devices.pointerY = input.pointerY;
    devices.place = PointerPlace(input.pointerX, input.pointerY);
  } else if (input.mouseDx != 0 || input.mouseDy != 0) {
    devices.place.x = std::clamp(devices.place.x + input.mouseDx, 0, kSurface.w - 1);
    devices.place.y = std::clamp(devices.place.y + input.mouseDy, 0, kSurface.h - 1);
  }
  if (pointerMoved || input.mouseDx != 0 || input.mouseDy != 0) hosts::QueueMove(queue, devices.place);
  int buttons = (input.mouseLeft || input.pointerPressed ? hosts::kLeftBit : 0) |
                (input.mouseRight ? hosts::kRightBit : 0);
  // Buttons follow the move, so a click lands on this frame's place. A finger and the left mouse
  // button share one bit: letting go of one while the other holds queues nothing.
  for (int bit : {hosts::kLeftBit, hosts::kRightBit})
    if ((buttons & bit) != (devices.buttons & bit)) hosts::QueueButton(queue, devices.place, bit, buttons & bit);
  devices.buttons = buttons;

  if (!devices.callbackKeys) {
    bool shift = input.keys[RETROK_LSHIFT] || input.keys[RETROK_RSHIFT];
    for (unsigned k = 0; k < kPolledKeys; ++k) {
      // A key types only on the frame it goes down; holding it does not repeat.
      if (!input.keys[k] || devices.keys[k]) continue;
      if (std::optional<hosts::PcKey> key = PolledKey(k, shift)) hosts::QueueKey(queue, *key);
    }
  }
  devices.keys = input.keys;
}

void QueueCallbackKey(hosts::InputQueue& queue, Devices& devices, bool down, unsigned keycode, uint32_t character,
                      uint16_t modifiers) {
  // Set before the test of `down`, so even a release marks the callback as the keyboard.
  devices.callbackKeys = true;
  if (!down) return;
  bool ctrl = modifiers & RETROKMOD_CTRL, alt = modifiers & RETROKMOD_ALT, meta = modifiers & RETROKMOD_META;
  if (std::optional<NamedKey> named = NamedKeyFor(keycode)) {
    // A named key held with Ctrl, Alt or Meta queues nothing, and the return below keeps its
    // character from being typed as text instead.
    if (!ctrl && !alt && !meta) hosts::QueueKey(queue, hosts::PcKeyFor(*named));
    return;
  }
  // Ctrl with Alt is AltGr on some systems, which types characters.
  if (character == 0 || meta || ctrl != alt) return;
  hosts::QueueText(queue, Utf8(character));
}

}  // namespace retrohost
