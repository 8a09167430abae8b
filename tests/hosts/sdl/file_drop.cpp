/*
 * Acts as the source side of an XDND drag on an X connection of its own. DropFileOnto creates a
 * tiny unmapped window to own the drag's selection, then sends enter and position messages to the
 * target. From there the target's replies drive the loop: its status triggers the drop, its
 * selection request is answered with the file's URI, and its finished message ends the wait. One
 * deadline covers the whole exchange, so a silent target costs at most about ten seconds.
 */
#include "file_drop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstring>

namespace testsupport {

namespace {

constexpr long kXdndVersion = 5;
constexpr auto kPatience = std::chrono::seconds(10);

struct Drag {
  Display* display = nullptr;
  Window source = 0, target = 0;
  Atom enter, position, status, drop, finished, selection, actionCopy, uriList;
};

// The source window goes first in each message, since the target addresses its replies to it. With
// an empty event mask the X server delivers the event to the client that created the target
// window, whatever events that client selected.
void Send(const Drag& d, Atom type, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.display = d.display;
  e.xclient.window = d.target;
  e.xclient.message_type = type;
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(d.source);
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d.display, d.target, False, NoEventMask, &e);
  XFlush(d.display);
}

// The next event, waiting at most until `end`.
bool NextEvent(Display* display, XEvent& e, std::chrono::steady_clock::time_point end) {
  // Xlib may already have read events into its own queue, where poll on the socket would not
  // notice them, so the queue is asked first. A wake-up need not bring a whole event; the loop
  // then waits again for the time left.
  while (!XPending(display)) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    // Less than a millisecond left counts as expired. This also keeps a negative timeout, which
    // means waiting without limit, from reaching poll.
    if (left <= 0) return false;
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, static_cast<int>(left));
  }
  XNextEvent(display, &e);
  return true;
}

// Hands the file's URI to the window that asks for the drag's selection.
void AnswerRequest(const Drag& d, const XSelectionRequestEvent& request, const std::string& uri) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = d.display;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // None tells the requestor that the conversion was refused; it stands for any target but
  // text/uri-list.
  reply.xselection.property = None;
  if (request.target == d.uriList) {
    // The data must be in the property before the notification goes out, because the requestor
    // reads it on being notified.
    XChangeProperty(d.display, request.requestor, request.property, d.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
    reply.xselection.property = request.property;
  }
  XSendEvent(d.display, request.requestor, False, NoEventMask, &reply);
  XFlush(d.display);
}

}  // namespace

bool DropFileOnto(const std::string& display, unsigned long window, const std::string& path, std::string& error) {
  Drag d;
  d.display = XOpenDisplay(display.c_str());
  if (!d.display) {
    error = "cannot open display " + display;
    return false;
  }
  d.target = window;
  d.source = XCreateSimpleWindow(d.display, DefaultRootWindow(d.display), 0, 0, 1, 1, 0, 0, 0);
  for (auto [atom, name] : {std::pair{&d.enter, "XdndEnter"}, {&d.position, "XdndPosition"}, {&d.status, "XdndStatus"},
                            {&d.drop, "XdndDrop"}, {&d.finished, "XdndFinished"}, {&d.selection, "XdndSelection"},
                            {&d.actionCopy, "XdndActionCopy"}, {&d.uriList, "text/uri-list"}})
    *atom = XInternAtom(d.display, name, False);
  XSetSelectionOwner(d.display, d.selection, d.source, CurrentTime);

  // Enter with the one type offered, move over the window's middle, drop.
  XWindowAttributes where{};
  XGetWindowAttributes(d.display, d.target, &where);
  int x = 0, y = 0;
  Window child = 0;
  // XDND positions are in root coordinates. A 960 x 720 window at (100, 50) gives x = 580 and y =
  // 410, sent below as 580 << 16 | 410.
  XTranslateCoordinates(d.display, d.target, DefaultRootWindow(d.display), where.width / 2, where.height / 2, &x, &y,
                        &child);
  Send(d, d.enter, kXdndVersion << 24, static_cast<long>(d.uriList), 0, 0);
  Send(d, d.position, 0, static_cast<long>(x) << 16 | y, CurrentTime, static_cast<long>(d.actionCopy));

  const std::string uri = "file://" + path + "\r\n";
  auto end = std::chrono::steady_clock::now() + kPatience;
  bool accepted = false, dropped = false, handed = false;
  for (XEvent e; NextEvent(d.display, e, end);) {
    // Only a status that comes before the drop counts, so the drop is sent once. Bit 0 of its
    // second value says whether the target accepts.
    if (e.type == ClientMessage && e.xclient.message_type == d.status && !dropped) {
      accepted = (e.xclient.data.l[1] & 1) != 0;
      if (!accepted) break;
      Send(d, d.drop, 0, CurrentTime, 0, 0);
      dropped = true;
    } else if (e.type == SelectionRequest) {
      AnswerRequest(d, e.xselectionrequest, uri);
      handed = true;
    } else if (e.type == ClientMessage && e.xclient.message_type == d.finished) {
      break;
    }
  }
  XDestroyWindow(d.display, d.source);
  XCloseDisplay(d.display);
  // A target that sends no status before the deadline gets the same error as one that refuses.
  // Once a request was answered, a missing finished message does not turn success into failure.
  if (!accepted) error = "the window did not accept the drag";
  else if (!handed) error = "the window never asked for the dropped file";
  return accepted && handed;
}

}  // namespace testsupport
