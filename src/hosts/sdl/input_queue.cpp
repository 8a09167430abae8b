#include "hosts/sdl/input_queue.h"

#include "machine/machine.h"

namespace sdlhost {

namespace {

void QueueButtons(InputQueue& queue, int buttons) {
  queue.queuedButtons = buttons;
  queue.steps.push_back(Step{Step::Buttons, {}, buttons, {}});
}

void QueueMouseButton(InputQueue& queue, const SDL_MouseButtonEvent& e) {
  int bit = e.button == SDL_BUTTON_LEFT ? kLeftBit : e.button == SDL_BUTTON_RIGHT ? kRightBit : 0;
  if (bit == 0) return;
  queue.steps.push_back(Step{Step::Move, {e.x, e.y}, 0, {}});
  QueueButtons(queue, e.state == SDL_PRESSED ? queue.queuedButtons | bit : queue.queuedButtons & ~bit);
}

void QueueText(InputQueue& queue, const char* text) {
  for (char c : TextToCodePage437(text))
    queue.steps.push_back(Step{Step::Key, {}, 0, PcKey{static_cast<uint8_t>(c), 0}});
}

bool KeyBufferFull() {
  const machine::KeyBuffer& k = machine::machine.keyboard;
  return (k.tail + 1) % machine::kKeyBufferSize == k.head;
}

void MovePointer(InputQueue& queue, Point windowPoint, Size window, Size drawable) {
  Rect destination = DestinationRect(drawable);
  const machine::MouseDriver& m = machine::machine.mouse;
  Point p = MapPointer(windowPoint, window, drawable, destination, PointerRange{m.minX, m.maxX, m.minY, m.maxY});
  machine::HostMouseMove(p.x, p.y);
  queue.overPicture = OverPicture(windowPoint, window, drawable, destination);
}

}  // namespace

HostKey QueueEvent(InputQueue& queue, const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      queue.steps.push_back(Step{Step::Move, {e.motion.x, e.motion.y}, 0, {}});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      QueueMouseButton(queue, e.button);
      break;
    case SDL_KEYDOWN:
      if (HostKey host = HostKeyFor(e.key.keysym.sym, e.key.keysym.mod); host != HostKey::None) return host;
      if (auto key = KeyForPress(e.key.keysym.sym, e.key.keysym.mod)) queue.steps.push_back(Step{Step::Key, {}, 0, *key});
      break;
    case SDL_TEXTINPUT:
      QueueText(queue, e.text.text);
      break;
    case SDL_WINDOWEVENT:  // nothing stays held while another window has the input
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && queue.queuedButtons != 0) QueueButtons(queue, 0);
      break;
    default:
      break;
  }
  return HostKey::None;
}

bool ApplySteps(InputQueue& queue, Clock::time_point now, Size window, Size drawable) {
  bool applied = false;
  while (!queue.steps.empty()) {
    const Step& s = queue.steps.front();
    if (s.kind == Step::Move) {
      MovePointer(queue, s.point, window, drawable);
    } else if (s.kind == Step::Key) {
      if (KeyBufferFull()) break;
      machine::HostPushKey(s.key.character, s.key.scanCode);
    } else if (s.buttons != machine::machine.mouse.buttons) {
      if (now - queue.lastButtonChange < kButtonHold) break;
      machine::HostMouseButtons(s.buttons);
      queue.lastButtonChange = now;
      queue.steps.pop_front();
      return true;
    }
    queue.steps.pop_front();
    applied = true;
  }
  return applied;
}

Clock::time_point NextStepDue(const InputQueue& queue) {
  if (queue.steps.empty()) return Clock::time_point::max();
  return queue.lastButtonChange + kButtonHold;
}

}  // namespace sdlhost
