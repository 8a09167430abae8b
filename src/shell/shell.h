// The shell's start-up, polls, main loop and shut-down: the system's entry
// point and its only loop.
#pragma once

#include "shell/state.h"

namespace egadesk {

// Start-up in order, then the main loop; leaves only by machine::ProgramEnd
// (ShutDown, a start-up stop, or the host ending the run).
[[noreturn]] void RunSystem();

void StartUp();
void PaintDesktop();
void PollInput();
// One turn of the main loop.
void MainLoopTurn();

}  // namespace egadesk
