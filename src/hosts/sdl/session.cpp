#include "hosts/sdl/session.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "hosts/script/gif_movie.h"
#include "hosts/common/output.h"
#include "hosts/common/program_check.h"
#include "hosts/common/program_drop.h"
#include "hosts/script/recorder.h"
#include "hosts/script/replay.h"
#include "hosts/script/script_file.h"
#include "hosts/script/state_dump.h"
#include "hosts/sdl/keeping.h"
#include "hosts/sdl/window_host.h"
#include "machine/host.h"

namespace sdlhost {

namespace {

using Clock = std::chrono::steady_clock;

struct Session {
  hosts::Recorder recorder;
  hosts::Replay replay;
  std::string replayName;
  // False until the replay's first poll, which starts its pace, so the
  // window's opening takes none of the script's time.
  bool paceStarted = false;
  std::string statePath;
  std::string standardOutput;               // the option whose file is standard output ("" for none)
  bool replayWritesStandardOutput = false;  // a capture entry of the replay writes there
  uint64_t ticks = 0;
  bool tickRecorded = false;
  std::string recordingLost;  // why the recording stopped early, for the exit code
  // A script to play from a fresh start: dropped (at its pace) or a saved
  // state restored (fast); no name for none.
  std::string freshName, freshText;
  bool freshFast = false;
  bool resume = false;         // the session is kept in the working folder
  bool resumingKept = false;   // the kept session's replay is under way
  std::string startNote;       // for the title once the window shows
  // The GIF: of the replay in the script's time (written when the replay
  // ends), or with --record of the whole session in real time.
  hosts::MoviePointer movie;
  std::string gifPath;
  bool gifLive = false;        // real time since the start, for a recorded session
  Clock::time_point gifStart;
  uint64_t gifTickMs = 0;
  std::string gifLost;         // why the GIF could not be written, for the exit code
};

Session session;

void Say(const std::string& text) { std::fprintf(stderr, "egadesk: %s\n", text.c_str()); }

// The script at `path`, read and checked for a replay: every capture's file
// can be had, and none goes to standard output while `standardOutput` (an
// option's name) takes it. `text` holds it read.
// A script's text checked as LoadScript checks it.
hosts::Error CheckScript(const std::string& text, const std::string& path, hosts::ScriptPlayer& player,
                         const std::string& standardOutput) {
  hosts::Error error = player.Load(text);
  if (!error) error = player.CheckCaptures();
  if (!error) error = player.CheckFolder();
  if (!error && !standardOutput.empty())
    if (int line = player.CapturesToStandardOutput())
      error = hosts::Error("script line " + std::to_string(line) + " writes to standard output (-), which " +
                           standardOutput + " - takes already; give one a file");
  return error ? hosts::Error(path + ": " + error.Message()) : error;
}

hosts::Error LoadScript(const std::string& path, hosts::ScriptPlayer& player, const std::string& standardOutput,
                        std::string& text) {
  if (hosts::Error error = hosts::ReadScript(path, text))
    return hosts::Error("cannot read script " + path + ": " + error.Message());
  return CheckScript(text, path, player, standardOutput);
}

// Plays `player`, loaded from `path`, from now on.
void StartReplayOf(std::unique_ptr<hosts::ScriptPlayer> player, const std::string& path, bool fast) {
  session.replayWritesStandardOutput = player->CapturesToStandardOutput() != 0;
  hosts::StartReplay(session.replay, std::move(player), fast);
  session.replayName = std::filesystem::path(path).filename().string();
  session.paceStarted = false;
  Say("replaying " + session.replayName + " " + hosts::PaceWords(session.replay.pace));
}

hosts::Error StartReplay(const std::string& path, bool fast) {
  auto player = std::make_unique<hosts::ScriptPlayer>();
  std::string text;
  if (hosts::Error error = LoadScript(path, *player, session.standardOutput, text)) return error;
  StartReplayOf(std::move(player), path, fast);
  return hosts::Error();
}

// With --resume, the kept session: tried, then played fast from the
// machine's reset.
void ResumeKeptSession() {
  std::string text = KeptSessionToResume(session.startNote);
  if (!session.startNote.empty()) Say(session.startNote);
  machine::ResetMachine();
  auto player = std::make_unique<hosts::ScriptPlayer>();
  if (text.empty() || player->Load(text)) return;  // tried already: it loads
  session.resumingKept = true;
  StartReplayOf(std::move(player), kKeptSession, true);
}

uint64_t MovieMs() {
  if (session.gifLive) {
    auto since = Clock::now() - session.gifStart;
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  return hosts::ScriptMs(*session.replay.player, session.gifTickMs);
}

// Writes the GIF and says where it went (or why not).
std::string EndMovie() {
  hosts::Error error = hosts::EndMovie(*session.movie, MovieMs(), session.gifTickMs, session.gifPath);
  session.movie.reset();
  if (error) session.gifLost = error.Message();
  std::string note = error ? error.Message() : "the GIF is written to " + session.gifPath;
  Say(note);
  return note;
}

std::string EndReplay() {
  std::string gifNote = session.movie && !session.gifLive ? "; " + EndMovie() : "";
  hosts::Error error = hosts::EndReplay(session.replay);
  if (session.resumingKept) KeptSessionResumed();
  session.resumingKept = false;
  std::string note = error ? "replay of " + session.replayName + " stopped: " + error.Message()
                           : "replay of " + session.replayName + " ended; the desktop is yours";
  Say(note);
  return note + gifNote;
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

hosts::Error StartSession(const WindowOptions& options) {
  session = Session{};
  session.statePath = options.statePath;
  session.standardOutput = options.standardOutput;
  // The dump and the GIF come only at the end: a name that cannot take one
  // is said now, before the session it would hold is played through.
  for (const std::string& path : {options.statePath, options.gifPath})
    if (hosts::Error error = path.empty() ? hosts::Error() : hosts::CheckWritable(path)) return error;
  session.resume = options.resume;
  if (options.resume) ResumeKeptSession();
  if (!options.replayPath.empty())
    if (hosts::Error error = StartReplay(options.replayPath, options.fast)) return error;
  if (hosts::Error error = StartKeeping(options.resume, session.replay.player.get(), session.resumingKept)) return error;
  if (!options.gifPath.empty() && !options.replayPath.empty())
    if (hosts::Error error = hosts::MovieTickError(options.gifTickMs, *session.replay.player)) return error;
  if (!options.recordPath.empty())
    if (hosts::Error error = hosts::StartRecording(session.recorder, options.recordPath)) return error;
  if (!options.gifPath.empty()) {
    session.movie = hosts::StartMovie({.pointer = options.gifPointer});
    session.gifPath = options.gifPath;
    session.gifLive = !options.recordPath.empty();
    session.gifStart = Clock::now();
    if (!session.gifLive) session.gifTickMs = hosts::MovieTickMs(options.gifTickMs, *session.replay.player);
  }
  return hosts::Error();
}

bool ClosingLinesToStandardError() { return !session.standardOutput.empty() || session.replayWritesStandardOutput; }

bool Replaying() { return hosts::Replaying(session.replay); }

Clock::time_point ReplayBeginTick() {
  if (!session.paceStarted) session.replay.paced = Clock::now();
  session.paceStarted = true;
  return hosts::ReplayBeginTick(session.replay);
}

std::string ReplayFinishTick() { return hosts::ReplayFinishTick(session.replay) ? std::string() : EndReplay(); }

void SessionPollBegins() {
  ++session.ticks;
  session.tickRecorded = false;
  // The screen as the poll begins, as the runner films it.
  if (session.movie && (session.gifLive || Replaying()))
    hosts::MovieTick(*session.movie, hosts::MachineScreen(), MovieMs());
}

std::string SessionTick() {
  session.tickRecorded = true;
  std::string kept = KeepPoll();
  if (!hosts::RecordPoll(session.recorder)) return RecordingFailed();
  return kept;
}

std::string SessionSnap(std::string_view name) {
  if (hosts::Recording(session.recorder) && !hosts::RecordSnap(session.recorder, name, session.tickRecorded))
    return RecordingFailed();
  return "";
}

std::string SessionDrop(const std::string& path) {
  std::string file = std::filesystem::path(path).filename().string();
  if (hosts::IsProgramFileName(path)) {
    std::string name, done;
    if (hosts::Error error = hosts::AddProgramFile(path, name, done)) return error.Message();
    if (hosts::Recording(session.recorder) &&
        !hosts::RecordNote(session.recorder, "the person dropped " + file + " into the folder as " + name + ".ZEP"))
      RecordingFailed();
    return done;
  }
  if (hosts::IsConfigurationName(path)) {
    std::string done;
    if (hosts::Error error = hosts::AddConfigurationFile(path, done)) return error.Message();
    return done;
  }
  std::string extension = std::filesystem::path(path).extension().string();
  if (extension == ".txt" || extension == ".TXT") {
    if (Replaying()) return file + " is not played: a replay is under way";
    // Read and checked now, so a script that cannot play leaves the desktop
    // as it is; it plays once the desktop has started afresh.
    hosts::ScriptPlayer trial;
    std::string text;
    if (hosts::Error error = LoadScript(path, trial, session.standardOutput, text)) return error.Message();
    session.freshName = path, session.freshText = std::move(text), session.freshFast = false;
    return file + " dropped: the desktop starts afresh to play it";
  }
  return file + " is neither a program file (.ZEP), a KAV.CFG nor a script (.txt)";
}

std::string SessionRestoreState() {
  if (Replaying()) return "no state is restored while a replay plays";
  std::string text, name, note;
  if (!StateToRestore(text, name, note)) {
    Say(note);
    return note;
  }
  session.freshName = name, session.freshText = std::move(text), session.freshFast = true;
  Say(name + ": the desktop starts afresh to restore it");
  return name + ": the desktop starts afresh to restore it";
}

std::string SessionSaveState() {
  std::string note = SaveState();
  Say(note);
  return note;
}

std::string TakeStartNote() { return std::exchange(session.startNote, std::string()); }

bool FreshStartAsked() { return !session.freshName.empty(); }

// The desktop starts again from the machine's reset, as --replay starts it.
// A recording cannot follow it there (a script has no entry for a reset):
// it ends whole where the old desktop ended, and standard error says so.
std::string StartAfresh() {
  std::string path = std::exchange(session.freshName, std::string());
  std::string text = std::exchange(session.freshText, std::string());
  session.ticks = 0;
  if (hosts::Recording(session.recorder)) {
    if (!hosts::StopRecording(session.recorder)) RecordingFailed();
    else Say("recording " + session.recorder.path + " ended: the dropped script starts the desktop afresh");
  }
  auto player = std::make_unique<hosts::ScriptPlayer>();
  hosts::Error refused = CheckScript(text, path, *player, session.standardOutput);
  if (hosts::Error error = StartKeeping(session.resume, refused ? nullptr : player.get())) Say(error.Message());
  if (refused) return refused.Message();
  StartReplayOf(std::move(player), path, session.freshFast);
  return "replaying " + session.replayName;
}

hosts::Error EndSession(std::string_view end) {
  if (std::string note = EndKeeping(end); !note.empty()) Say(note);
  // Every file is closed or written; the last failure is the one told.
  hosts::Error error(session.recordingLost);
  if (hosts::Error lost = hosts::EndRecording(session.recorder)) error = lost;
  if (session.movie && (session.gifLive || Replaying())) EndMovie();
  if (!session.gifLost.empty()) error = hosts::Error(session.gifLost);
  if (!session.statePath.empty())
    if (hosts::Error lost = hosts::WriteState(session.statePath, end, session.ticks)) error = lost;
  if (hosts::Replaying(session.replay))
    Say("replay of " + session.replayName + " ended as " + HowTheDesktopEnded(end));
  // A capture that failed ended the replay before now, and was told then.
  static_cast<void>(hosts::EndReplay(session.replay));
  return error;
}

}  // namespace sdlhost
