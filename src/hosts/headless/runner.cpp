#include "hosts/headless/runner.h"

#include "hosts/script/gif_movie.h"
#include "hosts/common/output.h"
#include "hosts/common/run_system.h"
#include "hosts/script/script_player.h"
#include "hosts/script/state_dump.h"
#include "machine/host.h"

namespace headless {

namespace {

struct Run {
  hosts::ScriptPlayer player;
  hosts::MoviePointer movie;  // the run as a GIF, when one is asked for
  uint64_t tickMs = 0;        // the GIF's milliseconds per tick
};

uint64_t RunMs(const Run& run) { return hosts::ScriptMs(run.player, run.tickMs); }

// The poll hook: one tick of the script; with no input entry left, the
// host ends the run.
void OnTick(void* user) {
  if (!static_cast<Run*>(user)->player.Tick()) throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
}

// The same for a run filmed as a GIF: the screen as the tick begins goes
// into the movie first. A hook of its own keeps the test off the ticks of a
// run without one.
void OnFilmedTick(void* user) {
  Run& run = *static_cast<Run*>(user);
  hosts::MovieTick(*run.movie, hosts::MachineScreen(), RunMs(run));
  OnTick(user);
}

const char* EndName(machine::EndReason reason) {
  switch (reason) {
    case machine::EndReason::Exit: return "shutdown";
    case machine::EndReason::Stop: return "stop";
    case machine::EndReason::HostEnd: break;
  }
  return "script";
}

}  // namespace

Result RunScript(std::string_view scriptText, const Options& options) {
  Result result;
  Run run;
  hosts::ScriptPlayer& player = run.player;
  hosts::Error refused = player.Load(scriptText);
  if (!refused) refused = player.CheckCaptures();
  if (!refused) refused = player.CheckFolder();
  if (!refused && !options.standardOutput.empty())
    if (int line = player.CapturesToStandardOutput())
      refused = hosts::Error("script line " + std::to_string(line) + " writes to standard output (-), which " +
                             options.standardOutput + " - takes already; give one a file");
  if (refused) {
    result.error = refused.Message();
    result.exitCode = 2;
    return result;
  }
  result.closingLinesToStandardError = !options.standardOutput.empty() || player.CapturesToStandardOutput() != 0;
  if (!options.gifPath.empty())
    if (hosts::Error refusedTick = hosts::MovieTickError(options.gifTickMs, player)) {
      result.error = refusedTick.Message();
      result.exitCode = 2;
      return result;
    }
  if (!options.gifPath.empty()) {
    run.movie = hosts::StartMovie({.pointer = options.gifPointer});
    run.tickMs = hosts::MovieTickMs(options.gifTickMs, player);
  }

  machine::ResetMachine();
  player.LayFiles();
  if (options.noMouse) machine::UnplugMouse();
  const machine::EndReason reason = hosts::RunSystemUnderHook(run.movie ? &OnFilmedTick : &OnTick, &run).reason;

  result.end = EndName(reason);
  result.ticks = player.Ticks();
  // A run the system ended still carries out the captures that stood next,
  // so a script can capture the closing screen.
  player.FinishCaptures(result.end);
  // The first failure is the one told; the other end files are written all the same.
  std::string runError = player.Failure();
  auto keep = [&](hosts::Error error) {
    if (error && runError.empty()) runError = error.Message();
  };
  if (run.movie) keep(hosts::EndMovie(*run.movie, RunMs(run), run.tickMs, options.gifPath));
  if (!options.snapPath.empty()) keep(hosts::WriteScreenPng(options.snapPath));
  if (!options.statePath.empty()) keep(hosts::WriteState(options.statePath, result.end, result.ticks));

  for (int row = 0; row < machine::kTextRows; ++row) {
    std::string line = machine::TextLine(row);
    if (!line.empty()) result.output += line + '\n';
  }
  result.error = runError;
  if (!result.error.empty()) result.exitCode = 2;
  else result.exitCode = reason == machine::EndReason::Stop ? 1 : 0;
  return result;
}

}  // namespace headless
