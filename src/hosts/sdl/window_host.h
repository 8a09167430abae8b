// The window host: the system running on the emulated machine, shown in an
// SDL window with the host's mouse and keyboard as the machine's.
#pragma once

namespace sdlhost {

// Opens the window, runs the system in it until it ends and returns the
// process's exit code: 0 after ShutDown (the text screen's lines then go to
// standard output) or when the window is closed; 1 after a start-up stop
// (shown until a key is pressed or the window is closed) or when no window
// can be opened.
int RunWindowHost();

}  // namespace sdlhost
