// The system run by a host: every host (and the tests and fuzz targets that
// play the desktop in-process) starts it the same way and learns the same
// way how it ended.
#pragma once

#include "machine/host.h"

namespace hosts {

// Runs the system from its start-up on the machine as it stands, with
// `hook` called at every poll, until it ends; returns how it ended
// (ShutDown, a start-up stop, or the hook ending the run with
// machine::EndProgram or by throwing machine::ProgramEnd). The hook is
// cleared however the run ends, another exception included.
machine::ProgramEnd RunSystemUnderHook(machine::PollHook hook, void* user = nullptr);

// Whether a text field of the desktop has the keyboard (a phone's keyboard
// comes up for it).
bool FieldHasKeys();

}  // namespace hosts
