/*
 * Looks up SDL key codes in two steps: keys that mean the same in any Num Lock state first, then
 * the keypad's navigation keys. Characters match neither table and come back empty, which leaves
 * them to the text input event. Host keys are a separate test that the caller makes first.
 */
#include "hosts/sdl/keymap.h"

namespace sdlhost {

namespace {

using hosts::NamedKey;

std::optional<NamedKey> NamedKeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return NamedKey::Enter;
    case SDLK_BACKSPACE: return NamedKey::Backspace;
    case SDLK_ESCAPE: return NamedKey::Escape;
    case SDLK_TAB: return NamedKey::Tab;
    case SDLK_UP: return NamedKey::Up;
    case SDLK_DOWN: return NamedKey::Down;
    case SDLK_LEFT: return NamedKey::Left;
    case SDLK_RIGHT: return NamedKey::Right;
    case SDLK_HOME: return NamedKey::Home;
    case SDLK_END: return NamedKey::End;
    case SDLK_PAGEUP: return NamedKey::PageUp;
    case SDLK_PAGEDOWN: return NamedKey::PageDown;
    case SDLK_INSERT: return NamedKey::Insert;
    case SDLK_DELETE: return NamedKey::Delete;
    default: break;
  }
  // Counts on F1 to F10 being consecutive in both enumerations: SDLK_F3 is 2 past SDLK_F1 and
  // gives the value 2 past NamedKey::F1. F11 and F12 fall through to none.
  if (key >= SDLK_F1 && key <= SDLK_F10)
    return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (key - SDLK_F1));
  return std::nullopt;
}

// The keypad's second meaning while Num Lock is off.
std::optional<NamedKey> KeypadNavigationKey(SDL_Keycode key) {
  switch (key) {
    case SDLK_KP_8: return NamedKey::Up;
    case SDLK_KP_2: return NamedKey::Down;
    case SDLK_KP_4: return NamedKey::Left;
    case SDLK_KP_6: return NamedKey::Right;
    case SDLK_KP_7: return NamedKey::Home;
    case SDLK_KP_1: return NamedKey::End;
    case SDLK_KP_9: return NamedKey::PageUp;
    case SDLK_KP_3: return NamedKey::PageDown;
    case SDLK_KP_0: return NamedKey::Insert;
    case SDLK_KP_PERIOD: return NamedKey::Delete;
    default: return std::nullopt;
  }
}

}  // namespace

HostKey HostKeyFor(SDL_Keycode key, uint16_t modifiers) {
  bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
  // KMOD_ALT and KMOD_CTRL cover the left and right keys, and further modifiers don't matter:
  // Ctrl+Shift+F5 is still a screenshot.
  if (enter && (modifiers & KMOD_ALT)) return HostKey::ToggleFullscreen;
  if (key == SDLK_F5 && (modifiers & KMOD_CTRL)) return HostKey::Screenshot;
  if (key == SDLK_F6 && (modifiers & KMOD_CTRL)) return HostKey::SaveState;
  if (key == SDLK_F7 && (modifiers & KMOD_CTRL)) return HostKey::RestoreState;
  return HostKey::None;
}

std::optional<PcKey> KeyForPress(SDL_Keycode key, uint16_t modifiers) {
  std::optional<NamedKey> named = NamedKeyFor(key);
  // With Num Lock off, keypad 8 becomes Up; with it on, the result stays empty and the digit comes
  // as text.
  if (!named && !(modifiers & KMOD_NUM)) named = KeypadNavigationKey(key);
  if (!named) return std::nullopt;
  return hosts::PcKeyFor(*named);
}

}  // namespace sdlhost
