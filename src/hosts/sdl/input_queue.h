// SDL events as steps of the shared input queue (hosts/common/input_queue.h).
#pragma once

#include <SDL.h>

#include "hosts/common/input_queue.h"
#include "hosts/common/layout.h"
#include "hosts/common/pointer.h"
#include "hosts/sdl/keymap.h"

namespace sdlhost {

// The window host's names for the shared pieces.
using hosts::ApplySteps;
using hosts::Clock;
using hosts::DefaultWindowSize;
using hosts::DestinationRect;
using hosts::DrawPointer;
using hosts::InputQueue;
using hosts::kBaseHeight;
using hosts::kBaseWidth;
using hosts::kButtonHold;
using hosts::kLeftBit;
using hosts::kRightBit;
using hosts::NextStepDue;
using hosts::Point;
using hosts::PrescaleSize;
using hosts::Rect;
using hosts::Size;
using hosts::Step;

// Queues what a mouse, keyboard, text or focus event means for the machine.
// Alt+Enter and Ctrl+F5 are not queued: the host key is returned for the
// host to act on.
HostKey QueueEvent(InputQueue& queue, const SDL_Event& event);

}  // namespace sdlhost
