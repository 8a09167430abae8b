// The window host's own record and what its files give each other: the
// window's life (window_host.cpp), its presents (present.cpp), its events
// (events.cpp), its polls (poll.cpp) and its session (session.h).
#pragma once

#include <SDL.h>

#include <chrono>
#include <string>

#include "hosts/common/input_queue.h"
#include "hosts/common/layout.h"
#include "hosts/common/showing.h"
#include "hosts/sdl/surface_picture.h"

namespace sdlhost {

// Presents come at most once per display frame: more could never be seen.
// Displays that do not tell their rate count as 60 Hz.
constexpr int kAssumedRefreshHz = 60;
constexpr const char* kTitle = "egadesk";

struct Window {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // 640 x 350: the screen with the pointer over it
  SDL_Texture* scaled = nullptr;  // the screen enlarged by whole factors, nearest-neighbour
  hosts::Size scaledSize;
  int maxTexture = 0;
  hosts::PictureTurns pictures;  // the texture holds `shown`, so a present updates only changed rows
  bool scaledFresh = true;       // the enlarged copy holds nothing yet: the next present fills it whole
  hosts::PixelsWatch pixels;     // the screen's version rises only when its pixels differ
  // Without a renderer (the software path) the host draws into the window's
  // surface itself.
  SurfacePicture surface;
  // The desktop's pointer as the window's own cursor, at the picture's
  // size; null where the display takes no such cursor, and the pointer is
  // then painted into the picture.
  SDL_Cursor* desktopCursor = nullptr;
  hosts::Size cursorMadeFor;
  hosts::Cursor cursorShown = hosts::Cursor::Unset;

  hosts::InputQueue input;
  hosts::Clock::time_point lastPump, lastPresent;
  hosts::Clock::duration presentGap = std::chrono::microseconds(1000000 / kAssumedRefreshHz);
  bool quit = false;
  hosts::Presenting presenting;
  // Fullscreen the host makes itself where no window manager would: the
  // window moved and sized over the whole display, and where it stood before.
  bool ownFullscreen = false;
  SDL_Rect windowed{};
  hosts::Clock::time_point titleNoteEnds = hosts::Clock::time_point::max();  // max: the title is plain
  std::string plainTitle = kTitle;  // the title between notes
  int loadsSaid = 0;  // the Loads that found no window slot, said already
};

extern Window host;

hosts::Size WindowPoints();
hosts::Size DrawablePixels();

// ---- presents (present.cpp) ----------------------------------------------

hosts::Shown NowShowing();
bool NeedsPresent();
// Nearest-neighbour up to whole factors, then smooth to the 4:3 rectangle:
// on the window's surface only where the picture changed; with a renderer
// (a GPU's) the changed band into the screen's texture, and the enlarged
// copy drawn whole, which the GPU does fastest.
void Present();
// The window's cursor as the pointer, the picture and the mouse's place ask.
void UpdateCursor();
// The renderer lost its targets: the copies are made and filled anew.
void TexturesLost();

// ---- events (events.cpp) -------------------------------------------------

// Handles every event waiting; at the end of the run's polls as well.
void Pump();
void HandleEvent(const SDL_Event& e);
// True when the key belonged to the host (Alt+Enter, Ctrl+F5).
bool HandleHostKey(const SDL_KeyboardEvent& key);
void ToggleFullscreen();
// A host message stands in the title for a moment.
void ShowInTitle(const std::string& note);
void EndTitleNoteWhenDue(hosts::Clock::time_point now);

// ---- polls (poll.cpp) ----------------------------------------------------

// Called at the start of every mouse read the system makes.
void OnPoll(void*);
// Milliseconds to wait for `due`, at least 1 and at most a second.
int WaitMs(hosts::Clock::time_point due, hosts::Clock::time_point now);

}  // namespace sdlhost
