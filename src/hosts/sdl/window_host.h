// The window host: the system running on the emulated machine, shown in an
// SDL window with the host's mouse and keyboard as the machine's.
#pragma once

#include <cstdint>
#include <string>

namespace sdlhost {

// What the command line asks of the window.
struct WindowOptions {
  int scale = 0;            // the first size is 640*scale x 480*scale; 0 chooses from the display
  bool fullscreen = false;  // start in fullscreen
  std::string recordPath;   // write the session as a script here ("" for none)
  std::string replayPath;   // play this script first ("" for none)
  bool fast = false;        // play it as fast as possible instead of at its pace
  std::string statePath;    // write the state dump here at the end ("" for none)
  std::string gifPath;      // write the replay, or with recordPath the session, as a GIF ("" for none)
  int64_t gifTickMs = -1;   // the GIF's milliseconds per tick of a replay (-1: as the runner chooses)
  bool gifPointer = false;  // draw the pointer into the GIF's frames
  bool resume = false;      // resume the session kept in the working folder, and keep this one there
  // The option ("--state") whose file is standard output ("" for none); the
  // closing lines then go to standard error.
  std::string standardOutput;
};

// Opens the window, runs the system in it until it ends and returns the
// process's exit code: 0 after ShutDown (the text screen's lines then go to
// standard output) or when the window is closed; 1 after a start-up stop
// (shown until a key is pressed or the window is closed) or when no window
// can be opened.
int RunWindowHost(const WindowOptions& options);

// Says why the desktop cannot start in a message box as well, for a person
// who started it from the desktop entry and has no terminal to read standard
// error in; returns once the box is dismissed, at once without a display.
void ShowStartError(const std::string& message);

}  // namespace sdlhost
