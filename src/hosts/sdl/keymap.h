// SDL's keys as the PC keyboard buffer's keys.
//
// Typed text comes from SDL's text input, so it follows the host's keyboard
// layout. Keys without a character come from key presses. Two combinations
// belong to the window host and never reach the system.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>

#include "hosts/common/keys.h"

namespace sdlhost {

using hosts::PcKey;
using hosts::TextToCodePage437;

enum class HostKey { None, ToggleFullscreen, Screenshot, SaveState, RestoreState };

// Alt+Enter toggles fullscreen; Ctrl+F5 saves a screenshot; Ctrl+F6 saves
// the desktop's state, Ctrl+F7 restores the newest saved one.
HostKey HostKeyFor(SDL_Keycode key, uint16_t modifiers);

// The PC key for a host key press, or none when the key's character (if it
// has one) arrives as text input instead. Keypad navigation keys count only
// while Num Lock is off; with it on they type digits.
std::optional<PcKey> KeyForPress(SDL_Keycode key, uint16_t modifiers);

}  // namespace sdlhost
