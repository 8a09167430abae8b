// The mouse driver behind interrupt 33h and the BIOS keyboard buffer.
#include <algorithm>

#include "machine/machine.h"

namespace machine {

namespace {

// std::clamp needs low <= high, which SetRange ensures by ordering the ends it stores.
void HoldToRange() {
  MouseDriver& m = machine.mouse;
  m.x = std::clamp(m.x, m.minX, m.maxX);
  m.y = std::clamp(m.y, m.minY, m.maxY);
}

// The ends may come in either order: 400 and 100 store low = 100, high = 400.
void SetRange(int& low, int& high, int16_t a, int16_t b) {
  low = std::min(a, b);
  high = std::max(a, b);
}

}  // namespace

// The functions other than 3 (see MouseCall).
void MouseCallOther(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  MouseDriver& m = machine.mouse;
  if (!m.installed) return;  // no driver: the interrupt returns the registers unchanged
  switch (ax) {
    case 0:  // reset: pointer hidden, centred, full range
      m.counter = -1;
      m.minX = 0, m.maxX = kScreenWidth - 1, m.minY = 0, m.maxY = kScreenHeight - 1;
      m.x = kScreenWidth / 2, m.y = kScreenHeight / 2;
      ax = -1;
      bx = 2;
      ++machine.frame;
      break;
    case 1:
      // Shows stop at 0 but hides keep counting down, so they nest: two hides from 0 reach -2, and
      // two shows are needed before the pointer appears again.
      if (m.counter < 0) ++m.counter;
      ++machine.frame;
      break;
    case 2:
      --m.counter;
      ++machine.frame;
      break;
    case 7:
      SetRange(m.minX, m.maxX, cx, dx);
      HoldToRange();
      break;
    case 8:
      SetRange(m.minY, m.maxY, cx, dx);
      HoldToRange();
      break;
    default:
      break;
  }
}

bool PointerVisible() { return machine.mouse.installed && machine.mouse.counter >= 0; }

void HostMouseMove(int x, int y) {
  machine.mouse.x = x;
  machine.mouse.y = y;
  HoldToRange();
}

void HostMouseButtons(int buttons) { machine.mouse.buttons = buttons & 3; }

std::string ReadKey() {
  KeyBuffer& k = machine.keyboard;
  if (k.head == k.tail) return {};
  uint16_t key = k.keys[k.head];
  k.head = (k.head + 1) % kKeyBufferSize;
  char character = static_cast<char>(key & 0xFF);
  if (character != '\0') return std::string(1, character);
  // The initializer list keeps the leading NUL as a real character, so the length is 2: key 0x4800
  // (scan code 72) gives NUL followed by 'H'.
  return std::string{'\0', static_cast<char>(key >> 8)};
}

void HostPushKey(uint8_t character, uint8_t scanCode) {
  KeyBuffer& k = machine.keyboard;
  int next = (k.tail + 1) % kKeyBufferSize;
  // Head equal to tail means empty, so the tail may not catch up with the head: with head 0 and
  // tail 15, next wraps to 0 and the key is refused.
  if (next == k.head) return;  // full: the key is dropped
  k.keys[k.tail] = static_cast<uint16_t>(scanCode << 8 | character);
  k.tail = next;
}

// Leaving by exception unwinds the stack, so destructors of locals run on the way to the host's
// catch.
[[noreturn]] void EndProgram(EndReason reason, int code) { throw ProgramEnd{reason, code}; }

}  // namespace machine
