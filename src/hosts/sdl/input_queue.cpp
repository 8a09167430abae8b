/*
 * Sorts one SDL event into steps on the caller's queue or a host key returned to the caller.
 * Events that match no case leave the queue alone and return HostKey::None, so the caller can pass
 * in everything it receives.
 */
#include "hosts/sdl/input_queue.h"

namespace sdlhost {

namespace {

void QueueMouseButton(hosts::InputQueue& queue, const SDL_MouseButtonEvent& e) {
  // Middle and extra buttons give 0 and are dropped, press and release alike.
  int bit = e.button == SDL_BUTTON_LEFT ? hosts::kLeftBit : e.button == SDL_BUTTON_RIGHT ? hosts::kRightBit : 0;
  if (bit != 0) hosts::QueueButton(queue, {e.x, e.y}, bit, e.state == SDL_PRESSED);
}

}  // namespace

HostKey QueueEvent(hosts::InputQueue& queue, const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      hosts::QueueMove(queue, {e.motion.x, e.motion.y});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      QueueMouseButton(queue, e.button);
      break;
    case SDL_KEYDOWN:
      // Tested before KeyForPress, which ignores Ctrl: otherwise Ctrl+F5 would reach the machine
      // as a plain F5.
      if (HostKey host = HostKeyFor(e.key.keysym.sym, e.key.keysym.mod); host != HostKey::None) return host;
      if (auto key = KeyForPress(e.key.keysym.sym, e.key.keysym.mod)) hosts::QueueKey(queue, *key);
      break;
    case SDL_TEXTINPUT:
      hosts::QueueText(queue, e.text.text);
      break;
    case SDL_WINDOWEVENT:  // nothing stays held while another window has the input
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) hosts::ReleaseButtons(queue);
      break;
    default:
      break;
  }
  return HostKey::None;
}

}  // namespace sdlhost
