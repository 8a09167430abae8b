// Start-up, the polls, the main loop: the system's entry point and its only
// loop. Shut-down is a service (services.h), as the keyboard and the menu call it.
#pragma once

#include "services/state.h"

namespace egadesk {

// Start-up in order, then the main loop; leaves only by the machine's ProgramEnd
// (ShutDown, a start-up stop, or the host ending the run).
[[noreturn]] void RunSystem();

void StartUp();
void PaintDesktop();
void PollInput();
// One turn of the main loop.
void MainLoopTurn();

}  // namespace egadesk
