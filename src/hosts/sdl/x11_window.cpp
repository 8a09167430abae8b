// Kept apart from the rest of the host: the X headers define names such as
// None and Status as macros.
#include "hosts/sdl/x11_window.h"

#include <SDL_syswm.h>

namespace sdlhost {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

int IgnoreError(Display*, XErrorEvent*) { return 0; }

// The window named by `property` on `window`, or 0.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &left, &data) ==
          Success &&
      type == XA_WINDOW && format == 32 && count == 1)
    found = *reinterpret_cast<Window*>(data);
  if (data) XFree(data);
  return found;
}

}  // namespace
#endif

// A running manager names a window of its own on the root window, and that
// window names itself; a name left behind by a manager that has gone points
// to a window that no longer exists (its error is ignored).
bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  XSync(display, False);
  auto previous = XSetErrorHandler(IgnoreError);
  Window manager = WindowProperty(display, DefaultRootWindow(display), check);
  bool runs = manager != 0 && WindowProperty(display, manager, check) == manager;
  XSync(display, False);
  XSetErrorHandler(previous);
  return runs;
#else
  (void)window;
  return true;
#endif
}

}  // namespace sdlhost
