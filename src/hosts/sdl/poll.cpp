// The window's polls: at every mouse read the system makes, the person's
// input (or a replay's) is handed over, the picture presented when it
// changed, and once the system has gone quiet the host sleeps until
// something happens.
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "hosts/script/desktop_notes.h"
#include "hosts/sdl/session.h"
#include "hosts/sdl/window.h"
#include "machine/host.h"

namespace sdlhost {

namespace {

using hosts::Clock;
using std::chrono::milliseconds;

// Host events are fetched at most this often while the system is busy.
constexpr auto kPumpGap = std::chrono::microseconds(100);
constexpr int kLongestWaitMs = 1000;

// Sleeps until an input event arrives, a held-back step is due, a present
// that had to wait for its gap may be made, or a title note ends.
void WaitForInput() {
  Clock::time_point now = Clock::now();
  auto due = Clock::time_point::max();
  if (NeedsPresent()) {
    if (now - host.lastPresent >= host.presentGap)
      Present();
    else
      due = host.lastPresent + host.presentGap;
  }
  due = std::min({due, hosts::NextStepDue(host.input), host.titleNoteEnds});
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, WaitMs(due, now))) {
    HandleEvent(e);
    Pump();
    hosts::Woken(host.presenting);
  }
}

// Keeps the window alive until a replay's next entry is due: it is drawn
// and its events are handled, but the machine gets nothing.
void WaitDuringReplay(Clock::time_point due) {
  for (Clock::time_point now = Clock::now(); !host.quit && now < due; now = Clock::now()) {
    EndTitleNoteWhenDue(now);
    auto wake = std::min(due, host.titleNoteEnds);
    if (NeedsPresent()) {
      if (now - host.lastPresent >= host.presentGap)
        Present();
      else
        wake = std::min(wake, host.lastPresent + host.presentGap);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, WaitMs(wake, now))) {
      HandleEvent(e);
      Pump();
    }
  }
}

// A replayed poll: the script's input instead of the person's, who waits
// for its end. True, so the host never sleeps waiting for the person.
bool ReplayPoll() {
  host.input.steps.clear();
  if (Clock::time_point due = ReplayBeginTick(); due != Clock::time_point::min()) WaitDuringReplay(due);
  if (host.quit) machine::EndProgram(machine::EndReason::HostEnd, 0);
  if (std::string note = ReplayFinishTick(); !note.empty()) ShowInTitle(note);
  host.input.queuedButtons = machine::MouseButtons();
  return true;
}

}  // namespace

int WaitMs(Clock::time_point due, Clock::time_point now) {
  if (due == Clock::time_point::max()) return kLongestWaitMs;
  return static_cast<int>(
      std::clamp<long long>(std::chrono::duration_cast<milliseconds>(due - now).count() + 1, 1, kLongestWaitMs));
}

void OnPoll(void*) {
  SessionPollBegins();
  Clock::time_point now = Clock::now();
  if (now - host.lastPump >= kPumpGap) Pump();
  if (host.quit || FreshStartAsked()) machine::EndProgram(machine::EndReason::HostEnd, 0);
  EndTitleNoteWhenDue(now);
  if (std::string note = hosts::LoadWithoutRoom(host.loadsSaid); !note.empty()) {
    std::fprintf(stderr, "egadesk: %s\n", note.c_str());
    ShowInTitle(note);
  }
  bool news = machine::KeyWaiting();
  if (Replaying())
    news |= ReplayPoll();
  else if (!host.input.steps.empty())
    news |= hosts::ApplySteps(host.input, now, WindowPoints(), DrawablePixels());
  if (std::string note = SessionTick(); !note.empty()) ShowInTitle(note);
  UpdateCursor();
  const hosts::Shown seen = NowShowing();
  const bool quiet = hosts::CountQuiet(host.presenting, news, seen);
  if (hosts::NeedsPresent(host.presenting, seen) && now - host.lastPresent >= host.presentGap) Present();
  if (quiet) WaitForInput();
}

}  // namespace sdlhost
