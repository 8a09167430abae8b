/*
 * Writes and reads the version line that marks a script as a kept desktop, and tries such a script
 * out. TryPlaying loads the text through LoadState, then runs the system with a hook that plays
 * one tick per call until the script is over.
 */
#include "hosts/script/state_file.h"

#include <charconv>

#include "hosts/common/command_line.h"
#include "hosts/common/run_system.h"
#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace hosts {

namespace {

constexpr std::string_view kMark = "# egadesk state ";

void OnTrialTick(void* user) {
  // Throwing HostEnd is how a script played to its end leaves the run, which TryPlaying tells from
  // Exit and Stop.
  if (!static_cast<ScriptPlayer*>(user)->Tick()) throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
}

}  // namespace

std::string StateHeader() {
  return std::string(kMark) + std::to_string(kStateVersion) + " (egadesk " + kVersion +
         "): a desktop kept as the session that made it; play it with egadesk-headless --script\n";
}

int StateVersion(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  if (!text.starts_with(kMark)) return 0;
  text.remove_prefix(kMark.size());
  int version = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), version);
  // The number must end at a space, a line end or the end of the text, tested first so that
  // nothing past it is read: "1 (" gives 1, "1x" gives -1.
  bool ended = end == text.data() + text.size() || *end == ' ' || *end == '\r' || *end == '\n';
  return error == std::errc{} && ended && version > 0 ? version : -1;
}

Error CheckStateVersion(std::string_view text) {
  int version = StateVersion(text);
  if (version < 0) return Error("a state file whose first line gives no version number");
  if (version > kStateVersion)
    return Error("a state of version " + std::to_string(version) +
                 ", written by a later egadesk; this one reads states up to version " + std::to_string(kStateVersion));
  return Error();
}

Error LoadState(std::string_view text, ScriptPlayer& player) {
  if (Error error = player.Load(text)) return error;
  if (player.HoldsCaptures()) return Error("it holds snap or state entries, which would write files as it plays");
  return Error();
}

Error TryPlaying(std::string_view text) {
  ScriptPlayer player;
  if (Error error = LoadState(text, player)) return error;
  // Both checks come before the reset, so a refused text leaves the machine as it was.
  if (Error error = player.CheckFolder()) return error;
  machine::ResetMachine();
  player.LayFiles();
  machine::EndReason end = RunSystemUnderHook(&OnTrialTick, &player).reason;
  if (end == machine::EndReason::Exit) return Error("the desktop shuts down before its end");
  if (end == machine::EndReason::Stop) return Error("the desktop stops at start-up");
  return Error();
}

}  // namespace hosts
