/*
 * Plays the source side of an XDND drag from a small window that is never mapped. It claims the
 * drag selection, announces the file to the target, and then lets the target's replies drive a
 * polling loop: the status releases the drop, the selection request is answered with the file's
 * URI, and the finished message ends the wait.
 */
#include "hosts/sdl/x_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <thread>

namespace testsupport {

using namespace std::chrono_literals;

bool DropFile(const std::string& display, unsigned long target, int x, int y, const std::filesystem::path& file) {
  Display* d = XOpenDisplay(display.c_str());
  if (!d) return false;
  Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
  Atom selection = atom("XdndSelection"), uriList = atom("text/uri-list");
  // Ownership comes before the enter message, because the server sends a target's request for the
  // data to whichever window owns the selection.
  XSetSelectionOwner(d, selection, source, CurrentTime);
  auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = atom(type);
    e.xclient.format = 32;
    // The target addresses its status and finished messages to the window named here.
    e.xclient.data.l[0] = static_cast<long>(source);
    e.xclient.data.l[1] = l1, e.xclient.data.l[2] = l2, e.xclient.data.l[3] = l3, e.xclient.data.l[4] = l4;
    XSendEvent(d, target, False, NoEventMask, &e);
    XFlush(d);
  };
  // The states of the drag, in order: entered and moved (waiting for the
  // status), dropped (answering the selection request), finished.
  send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
  // The point travels as x in the upper 16 bits and y in the lower: (300, 200) becomes 0x012C00C8.
  send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime, static_cast<long>(atom("XdndActionCopy")));
  const std::string uri = "file://" + file.string() + "\r\n";
  bool dropped = false, finished = false;
  auto end = std::chrono::steady_clock::now() + 10s;
  while (!finished && std::chrono::steady_clock::now() < end) {
    // XNextEvent blocks on an empty queue, which would defeat the deadline, so it is called only
    // when an event is waiting.
    if (!XPending(d)) {
      std::this_thread::sleep_for(10ms);
      continue;
    }
    XEvent e;
    XNextEvent(d, &e);
    // A target may send several statuses; the flag keeps a later one from sending a second drop.
    if (e.type == ClientMessage && e.xclient.message_type == atom("XdndStatus") && !dropped) {
      if (!(e.xclient.data.l[1] & 1)) break;  // refused
      send("XdndDrop", 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      XSelectionRequestEvent& request = e.xselectionrequest;
      // The data must be on the requestor's property before the notify below tells it to look
      // there.
      XChangeProperty(d, request.requestor, request.property, uriList, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
      XEvent notify{};
      notify.xselection.type = SelectionNotify;
      notify.xselection.requestor = request.requestor;
      notify.xselection.selection = request.selection;
      notify.xselection.target = request.target;
      notify.xselection.property = request.property;
      notify.xselection.time = request.time;
      XSendEvent(d, request.requestor, False, NoEventMask, &notify);
      XFlush(d);
    } else if (e.type == ClientMessage && e.xclient.message_type == atom("XdndFinished")) {
      finished = true;
    }
  }
  // Success, refusal and timeout all end here; only the first has set the result to true.
  XDestroyWindow(d, source);
  XCloseDisplay(d);
  return finished;
}

}  // namespace testsupport
