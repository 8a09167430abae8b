// The page's polls: the system runs in the browser's main thread and gives
// the browser its turn at the mouse polls where it has nothing new to hand
// over (asyncify unwinds the stack there and winds it back once the page
// wakes it). A replay's poll plays the script's input at its pace instead.
#include <algorithm>
#include <chrono>
#include <string>

#include "hosts/common/run_system.h"
#include "hosts/script/desktop_notes.h"
#include "hosts/web/page.h"
#include "machine/host.h"

namespace webhost {

namespace {

using hosts::Clock;
using std::chrono::milliseconds;

// A system that keeps finding news still lets the page in this often, so
// the page takes input and draws.
constexpr auto kLongestBusy = milliseconds(50);

// Waits for input, for a held-back step to fall due, or for the display
// frame at which a waiting change is presented. A system that has gone
// quiet presents what waits at once instead where the frame under way has
// had no present: nothing changes before the next input, and the browser
// shows the canvas at its next frame either way, so the desktop rests once
// for such an input rather than for the frame and again after it. A system
// that is still busy only lets the page in and goes on at once when nothing
// is to be drawn. The clock, slow to read in the browser, is read only for
// a held-back step.
void Rest() {
  bool busy = !hosts::Quiet(host.presenting) || machine::KeyWaiting();
  if (!busy && NeedsPresent() && FrameFree()) Present();
  bool frame = NeedsPresent();
  int timeout = -1;  // input, or the frame when one is wanted, wakes it
  if (busy && !frame)
    timeout = 0;
  else if (Clock::time_point due = NextStepDue(host.input); due != Clock::time_point::max())
    timeout = static_cast<int>(std::max<long long>(0, std::chrono::ceil<milliseconds>(due - Clock::now()).count()));
  bool idle = !frame && !busy && host.input.steps.empty();
  ShowIdle(idle);
  if (idle) PersistKeptAtRest();
  int woke = WaitForPage(timeout, frame);
  host.lastRest = Clock::now();
  if (woke == WokeForFrame) Present();
  // Input wakes the desktop within the page's task that received it, and
  // the desktop rests again, saying whether it is idle, before that task
  // ends: nothing else in the page can look in between, so the stage's
  // idle mark is not written twice for each move of the mouse.
  if (woke == WokeForInput) hosts::Woken(host.presenting);
}

// The page's tree follows the desk: in the poll after the screen changed
// or a button or key was handed over, what the system made of it is in
// the tables.
void WatchDesk() {
  uint64_t screen = NowShowing().screen;
  if (!host.deskDue && screen == host.deskScreen) return;
  host.deskScreen = screen;
  host.deskDue = false;
  if (std::string desk = DeskNews(host.desk); !desk.empty()) DeskChanged(desk.c_str());
}

}  // namespace

// A phone's keyboard comes up while a text field of the desktop has the
// keyboard, so the page learns when that changes.
void ShowFieldFocus(bool focused) {
  if (focused == host.fieldShown) return;
  host.fieldShown = focused;
  SetFieldFocus(focused);
}

void ShowIdle(bool idle) {
  if (idle == host.idleShown) return;
  host.idleShown = idle;
  SetIdle(idle);
}

void Pause(Clock::time_point end) {
  for (Clock::time_point now; !host.restart && (now = Clock::now()) < end;) {
    int left = static_cast<int>(std::chrono::ceil<milliseconds>(end - now).count());
    if (WaitForPage(left, NeedsPresent()) == WokeForFrame) Present();
    host.input.steps.clear();
  }
  host.lastRest = Clock::now();
}

// One tick of the replay, as the runner plays it: its captures, then one
// input entry, at the replay's pace.
void ReplayTick() {
  host.input.steps.clear();
  if (Clock::time_point due = hosts::ReplayBeginTick(host.replay); due != Clock::time_point::min()) Pause(due);
  if (!hosts::ReplayFinishTick(host.replay)) {
    EndReplay("");
    return;
  }
  RecordPoll();
  if (Clock::now() - host.lastRest >= kLongestBusy) {
    bool frame = NeedsPresent();
    if (WaitForPage(frame ? -1 : 0, frame) == WokeForFrame) Present();
    host.lastRest = Clock::now();
  }
}

void OnPoll(void*) {
  WatchDesk();
  if (host.restart) machine::EndProgram(machine::EndReason::HostEnd, 0);
  if (hosts::Replaying(host.replay)) {
    UpdateCursor();
    ReplayTick();
    return;
  }
  if (std::string note = hosts::LoadWithoutRoom(host.loadsSaid); !note.empty()) SayOnStatusLine(note.c_str());
  bool news = machine::KeyWaiting();
  const int buttons = machine::MouseButtons(), keys = machine::KeyBufferTail();
  const hosts::Size steps{host.points.w * kStepsPerPoint, host.points.h * kStepsPerPoint};
  if (!host.input.steps.empty()) news |= ApplySteps(host.input, Clock::now(), steps, host.pixels);
  // A move alone changes no table; a press, a release or a key may, even
  // where the screen stays as it was (a press into a text field).
  host.deskDue = machine::MouseButtons() != buttons || machine::KeyBufferTail() != keys;
  RecordPoll();
  UpdateCursor();
  ShowFieldFocus(hosts::FieldHasKeys());
  // The browser's clock is slow to read beside a poll, so the quiet polls
  // after a move do not read it: a busy desktop finds news at each poll,
  // and that is where its share of the page's time is judged.
  if (hosts::CountQuiet(host.presenting, news, NowShowing())) {
    Rest();
    return;
  }
  if (host.presenting.quietPolls > 0) return;  // a quiet poll, on the way to resting
  if (Clock::now() - host.lastRest >= kLongestBusy) Rest();
}

}  // namespace webhost
