// What only the X server can tell about the window: SDL takes a fullscreen
// request as done, but on an X display without a window manager nobody
// carries it out and the window keeps its size.
#pragma once

#include <SDL.h>

namespace sdlhost {

// True when fullscreen requests will be carried out: always on displays
// other than X; on X when a window manager that follows the common
// window-manager conventions is running.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace sdlhost
