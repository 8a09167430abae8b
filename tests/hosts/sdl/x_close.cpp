/*
 * Sends a close request over a short-lived display connection, without waiting for the window to
 * react.
 */
#include "x_close.h"

#include <X11/Xlib.h>

namespace testsupport {

bool CloseAsWindowManager(const std::string& display, unsigned long target) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, target, False, NoEventMask, &e);
  // XSendEvent only queues the event; closing the connection is what flushes it to the server.
  XCloseDisplay(d);
  return true;
}

}  // namespace testsupport
