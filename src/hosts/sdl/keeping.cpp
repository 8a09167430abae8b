#include "hosts/sdl/keeping.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "hosts/common/output.h"
#include "hosts/script/kept_files.h"
#include "hosts/script/recorder.h"
#include "hosts/script/script_file.h"
#include "hosts/script/script_player.h"
#include "hosts/script/state_file.h"
#include "machine/host.h"

namespace sdlhost {

namespace {

namespace fs = std::filesystem;

constexpr int kMaxStates = 9999;

struct Keeping {
  hosts::Recorder recorder;
  bool resume = false;
  bool failed = false;  // said once
  bool resuming = false;  // recording under the resuming name
  hosts::KeptFiles files;  // the files the session carries
};

Keeping keeping;

std::string StateName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "egadesk-state-%04d.txt", number);
  return name;
}

std::string DamagedName(int number) {
  return number == 1 ? "egadesk-session-damaged.txt" : "egadesk-session-damaged-" + std::to_string(number) + ".txt";
}

// The kept session renamed to the first free damaged name; the name, or ""
// when it could not be renamed.
std::string SetAside() {
  for (int n = 1; n < 1000; ++n) {
    std::error_code ec;
    if (fs::exists(DamagedName(n), ec) || ec) continue;
    if (std::rename(kKeptSession, DamagedName(n).c_str()) != 0) return "";
    return DamagedName(n);
  }
  return "";
}

// The state in `path` read into `text` and played through.
hosts::Error Try(const std::string& path, std::string& text) {
  if (hosts::Error error = hosts::ReadScript(path, text)) return error;
  return hosts::TryPlaying(text);
}

// Every text file the desktop opens by name: its bytes go into the kept
// session the first time (a write that fails stops it, and KeepPoll says so).
void OnFileRead(void*, std::string_view name, const std::string* bytes) {
  static_cast<void>(keeping.files.Read(keeping.recorder, name, bytes));
}

// The kept session's first lines: the state header, then the files the
// replay that starts the desktop carries.
std::string Header(const hosts::ScriptPlayer* replay) { return hosts::StateHeader() + keeping.files.Begin(replay); }

}  // namespace

std::string KeptSessionToResume(std::string& note) {
  std::error_code ec;
  if (fs::exists(kKeptSessionPart, ec) && std::rename(kKeptSessionPart, kKeptSession) == 0)
    note = "the session of a window that did not close in order is the one resumed";
  if (!fs::exists(kKeptSession, ec)) return "";
  std::string text;
  hosts::Error why = Try(kKeptSession, text);
  if (!why) return text;
  std::string aside = SetAside();
  note = "the kept session " + std::string(kKeptSession) + " cannot be resumed (" + why.Message() + "); " +
         (aside.empty() ? "it could not be set aside either" : "it is set aside as " + aside) +
         ", and the demo desktop starts";
  return "";
}

hosts::Error StartKeeping(bool resume, const hosts::ScriptPlayer* replay, bool resuming) {
  static_cast<void>(hosts::EndRecording(keeping.recorder));  // the old desktop's, which is gone
  keeping = Keeping{};
  keeping.resume = resume;
  machine::SetFileReadHook(&OnFileRead);
  if (!resume) return hosts::StartUnnamedRecording(keeping.recorder, "the kept session", Header(replay));
  // The desktop they held is the one starting now, or gone with a fresh start.
  ::unlink(kKeptSessionPart);
  ::unlink(kKeptSessionResuming);
  keeping.resuming = resuming;
  return hosts::StartRecording(keeping.recorder, resuming ? kKeptSessionResuming : kKeptSessionPart,
                               Header(replay));
}

void KeptSessionResumed() {
  if (!keeping.resuming) return;
  keeping.resuming = false;
  std::rename(kKeptSessionResuming, kKeptSessionPart);
}

std::string KeepPoll() {
  // A file entry's write that failed stopped the recording between polls.
  bool going = hosts::RecordPoll(keeping.recorder) && keeping.recorder.error.empty();
  if (going || keeping.failed) return "";
  keeping.failed = true;
  std::string note = "the session is no longer kept: " + keeping.recorder.error;
  std::fprintf(stderr, "egadesk: %s\n", note.c_str());
  return note;
}

std::string SaveState() {
  std::string text, saved;
  hosts::Error error = hosts::RecordedSoFar(keeping.recorder, text);
  if (!error) error = hosts::WriteUnderNewName(&StateName, kMaxStates, "state", text, saved);
  if (error) return "state not saved: " + error.Message();
  return "state saved as " + saved + " (Ctrl+F7 restores the newest)";
}

bool StateToRestore(std::string& text, std::string& name, std::string& note) {
  name.clear();
  std::error_code ec;
  for (int n = kMaxStates; n >= 1 && name.empty(); --n)
    if (fs::exists(StateName(n), ec)) name = StateName(n);
  if (name.empty()) {
    note = "no saved state to restore: Ctrl+F6 saves one";
    return false;
  }
  // Read and parsed now, while the desktop runs; played once it has ended.
  hosts::Error why = hosts::ReadScript(name, text);
  hosts::ScriptPlayer trial;
  if (!why) why = hosts::LoadState(text, trial);
  if (!why) return true;
  note = name + " cannot be restored: " + why.Message();
  return false;
}

std::string EndKeeping(std::string_view end) {
  hosts::Recorder& r = keeping.recorder;
  if (!hosts::Recording(r)) return "";
  bool keep = keeping.resume && end != "stop" && !keeping.resuming;
  bool closed = end == "shutdown" ? hosts::StopRecordingAtRest(r) : hosts::StopRecording(r);
  if (!keeping.resume) return "";
  if (!keep) {
    ::unlink(keeping.resuming ? kKeptSessionResuming : kKeptSessionPart);
    return "";
  }
  if (std::rename(kKeptSessionPart, kKeptSession) != 0)
    return "the session could not be kept: " + hosts::CannotWrite(kKeptSession, errno);
  return closed ? "" : "the session is kept only in part: " + r.error;
}

}  // namespace sdlhost
