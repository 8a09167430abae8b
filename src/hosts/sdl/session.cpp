#include "hosts/sdl/session.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "hosts/common/output.h"
#include "hosts/common/program_drop.h"
#include "hosts/common/recorder.h"
#include "hosts/common/replay_pace.h"
#include "hosts/headless/runner.h"
#include "hosts/sdl/window_host.h"
#include "machine/machine.h"

namespace sdlhost {

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
  hosts::Recorder recorder;
  std::unique_ptr<headless::ScriptPlayer> player;  // set while a script plays
  std::string replayName;
  hosts::ReplayPace pace = hosts::ReplayPace::Recorded;
  // The replay's first poll plus the pauses it has kept; min() until that
  // poll, so the window's opening takes none of the script's time.
  Clock::time_point paced;
  std::string statePath;
  uint64_t ticks = 0;
  bool tickRecorded = false;
  std::string recordingLost;  // why the recording stopped early, for the exit code
};

Session session;

void Say(const std::string& text) { std::fprintf(stderr, "egadesk: %s\n", text.c_str()); }

bool StartReplay(const std::string& path, bool fast, std::string& error) {
  std::string text;
  if (std::string problem = headless::ReadScript(path, text); !problem.empty()) {
    error = "cannot read script " + path + ": " + problem;
    return false;
  }
  auto player = std::make_unique<headless::ScriptPlayer>();
  std::string why;
  if (!player->Load(text, why)) {
    error = path + ": " + why;
    return false;
  }
  session.pace = hosts::PaceOf(player->HasWaits(), fast);
  session.player = std::move(player);
  session.replayName = std::filesystem::path(path).filename().string();
  session.paced = Clock::time_point::min();
  Say("replaying " + session.replayName + " " + hosts::PaceWords(session.pace));
  return true;
}

std::string EndReplay() {
  std::string error = session.player->Error();
  session.player.reset();
  std::string note = error.empty() ? "replay of " + session.replayName + " ended; the desktop is yours"
                                   : "replay of " + session.replayName + " stopped: " + error;
  Say(note);
  return note;
}

// Says once that the recording stopped, and returns the same words.
std::string RecordingFailed() {
  std::string note = "recording stopped: " + session.recorder.error;
  Say(note);
  session.recordingLost = session.recorder.error;
  session.recorder.error.clear();
  return note;
}

// The end of a run as the state dump names it, in words.
std::string HowTheDesktopEnded(std::string_view end) {
  if (end == "shutdown") return "the desktop shut down";
  if (end == "stop") return "the desktop stopped at start-up";
  return "the window was closed";
}

}  // namespace

bool StartSession(const WindowOptions& options, std::string& error) {
  session = Session{};
  session.statePath = options.statePath;
  if (!options.replayPath.empty() && !StartReplay(options.replayPath, options.fast, error)) return false;
  if (!options.recordPath.empty() && !hosts::StartRecording(session.recorder, options.recordPath, error)) return false;
  return true;
}

bool Replaying() { return session.player != nullptr; }

Clock::time_point ReplayBeginTick() {
  if (session.paced == Clock::time_point::min()) session.paced = Clock::now();
  uint64_t waited = session.player->BeginTick();
  uint64_t pause = hosts::ReplayPauseMs(session.pace, waited, session.player->StepStands());
  if (pause == 0) return Clock::time_point::min();
  session.paced += std::chrono::milliseconds(pause);
  return session.paced;
}

std::string ReplayFinishTick() {
  return session.player->FinishTick() ? std::string() : EndReplay();
}

void SessionPollBegins() {
  ++session.ticks;
  session.tickRecorded = false;
}

std::string SessionTick() {
  session.tickRecorded = true;
  if (hosts::Recording(session.recorder) && !hosts::RecordTick(session.recorder)) return RecordingFailed();
  return "";
}

std::string SessionSnap(std::string_view name) {
  if (hosts::Recording(session.recorder) && !hosts::RecordSnap(session.recorder, name, session.tickRecorded))
    return RecordingFailed();
  return "";
}

std::string SessionDrop(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (hosts::IsProgramFileName(path)) {
    std::string name, message;
    if (!hosts::AddProgramFile(path, name, message)) return message;
    if (hosts::Recording(session.recorder) &&
        !hosts::RecordNote(session.recorder, "the person dropped " + file + " into the folder as " + name + ".ZEP"))
      RecordingFailed();
    return message;
  }
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".txt" || extension == ".TXT") {
    if (Replaying()) return file + " is not played: a replay is under way";
    std::string error;
    if (!StartReplay(path, false, error)) return error;
    return "replaying " + file;
  }
  return file + " is neither a program file (.ZEP) nor a script (.txt)";
}

bool EndSession(std::string_view end, std::string& error) {
  bool ok = session.recordingLost.empty();
  error = session.recordingLost;
  if (hosts::Recording(session.recorder) && !hosts::StopRecording(session.recorder)) {
    error = session.recorder.error;
    ok = false;
  }
  std::string why;
  if (!session.statePath.empty() &&
      !hosts::WriteWholeFile(session.statePath, headless::StateJson(end, session.ticks).dump(2) + '\n', why)) {
    error = why;
    ok = false;
  }
  if (session.player) Say("replay of " + session.replayName + " ended as " + HowTheDesktopEnded(end));
  session.player.reset();
  return ok;
}

}  // namespace sdlhost
