// The window's events: the person's input queued for the machine, the
// host keys (fullscreen, screenshots), files dropped onto the window, and
// the window's own events; and the title's notes.
#include <SDL.h>

#include <cstdio>

#include "hosts/sdl/input_queue.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/session.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/x11_window.h"

namespace sdlhost {

namespace {

// A host message (a screenshot saved or not) stands this long in the title.
constexpr auto kTitleNoteShown = std::chrono::seconds(4);

// Without a window manager nobody frames the window, so placing it over the
// whole display is fullscreen; SDL's own request would change only what SDL
// believes the window's size to be.
void EnterOwnFullscreen() {
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(host.window), &display) != 0) return;
  SDL_GetWindowPosition(host.window, &host.windowed.x, &host.windowed.y);
  SDL_GetWindowSize(host.window, &host.windowed.w, &host.windowed.h);
  SDL_SetWindowBordered(host.window, SDL_FALSE);
  SDL_SetWindowPosition(host.window, display.x, display.y);
  SDL_SetWindowSize(host.window, display.w, display.h);
  host.ownFullscreen = true;
}

void LeaveOwnFullscreen() {
  SDL_SetWindowSize(host.window, host.windowed.w, host.windowed.h);
  SDL_SetWindowPosition(host.window, host.windowed.x, host.windowed.y);
  SDL_SetWindowBordered(host.window, SDL_TRUE);
  host.ownFullscreen = false;
}

void Screenshot() {
  std::string saved;
  hosts::Error error = SaveScreenshot(saved);
  std::string note = error ? "screenshot failed: " + error.Message() : "screen saved as " + saved;
  std::fprintf(stderr, "egadesk: %s\n", note.c_str());
  ShowInTitle(note);
  if (std::string stopped = error ? "" : SessionSnap(saved); !stopped.empty()) ShowInTitle(stopped);
}

void DoHostKey(HostKey key) {
  if (key == HostKey::ToggleFullscreen) ToggleFullscreen();
  if (key == HostKey::Screenshot) Screenshot();
  if (key == HostKey::SaveState) ShowInTitle(SessionSaveState());
  if (key == HostKey::RestoreState) ShowInTitle(SessionRestoreState());
}

// Closing ends the run; anything else (exposed, resized, restored, ...)
// draws the window again.
void HandleWindowEvent(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_CLOSE)
    host.quit = true;
  else
    host.presenting.mustPresent = true;
}

}  // namespace

void ToggleFullscreen() {
  if (host.ownFullscreen)
    LeaveOwnFullscreen();
  else if (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
    SDL_SetWindowFullscreen(host.window, 0);
  else if (WindowManagerRuns(host.window))
    SDL_SetWindowFullscreen(host.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  else
    EnterOwnFullscreen();
  host.presenting.mustPresent = true;
}

// Standard error is not where a person at the window looks, so a host
// message also stands in the title for a moment.
void ShowInTitle(const std::string& note) {
  SDL_SetWindowTitle(host.window, (std::string(kTitle) + " - " + note).c_str());
  host.titleNoteEnds = hosts::Clock::now() + kTitleNoteShown;
}

void EndTitleNoteWhenDue(hosts::Clock::time_point now) {
  if (now < host.titleNoteEnds) return;
  SDL_SetWindowTitle(host.window, host.plainTitle.c_str());
  host.titleNoteEnds = hosts::Clock::time_point::max();
}

bool HandleHostKey(const SDL_KeyboardEvent& key) {
  HostKey hostKey = HostKeyFor(key.keysym.sym, key.keysym.mod);
  if (!key.repeat) DoHostKey(hostKey);
  return hostKey != HostKey::None;
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      host.quit = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      QueueEvent(host.input, e);  // losing the focus lets go of the buttons
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      TexturesLost();
      break;
    case SDL_DROPFILE: {
      std::string note = SessionDrop(e.drop.file);
      SDL_free(e.drop.file);
      std::fprintf(stderr, "egadesk: %s\n", note.c_str());
      ShowInTitle(note);
      break;
    }
    default:
      if (HostKey key = QueueEvent(host.input, e); key != HostKey::None && !e.key.repeat) DoHostKey(key);
      break;
  }
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  host.lastPump = hosts::Clock::now();
}

}  // namespace sdlhost
