#include "hosts/common/run_system.h"

#include "mainloop/mainloop.h"

namespace hosts {

namespace {

// The hook for as long as the run lives: what it reaches may end with the
// caller, so it must not outlive the run.
struct HookGuard {
  HookGuard(machine::PollHook hook, void* user) { machine::SetPollHook(hook, user); }
  ~HookGuard() { machine::ClearPollHook(); }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
};

}  // namespace

machine::ProgramEnd RunSystemUnderHook(machine::PollHook hook, void* user) {
  HookGuard guard(hook, user);
  try {
    egadesk::RunSystem();
  } catch (const machine::ProgramEnd& end) {
    return end;
  }
}

bool FieldHasKeys() { return egadesk::g.fieldHasFocus == 1; }

}  // namespace hosts
