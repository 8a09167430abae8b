// SDL events as steps of the shared input queue (hosts/common/input_queue.h).
#pragma once

#include <SDL.h>

#include "hosts/common/input_queue.h"
#include "hosts/sdl/keymap.h"

namespace sdlhost {

// Queues what a mouse, keyboard, text or focus event means for the machine.
// Alt+Enter and Ctrl+F5 are not queued: the host key is returned for the
// host to act on.
HostKey QueueEvent(hosts::InputQueue& queue, const SDL_Event& event);

}  // namespace sdlhost
