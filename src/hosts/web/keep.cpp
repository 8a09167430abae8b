// The page's kept session: the desktop's session written, as it happens,
// as a state file in the working folder (kept/egadesk-session.txt), which goes
// to the browser's IndexedDB once the desktop has rested (states.js). It
// carries the files the session read (those the replay that started the
// run names at its head, each other as it is first read), so a file
// changed before the next visit does not change the desktop resumed, and a
// link's desktop resumes in its folder of its own, with the link's files. A page
// loaded again (a reload, a tab the browser discarded) plays it back fast
// and the person goes on where they were; Start again, Record or a replay
// start the desktop anew and its session is kept from there. Named states
// are the session so far, saved as state files beside it.
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <filesystem>
#include <string>

#include "hosts/common/output.h"
#include "hosts/script/kept_files.h"
#include "hosts/script/script_file.h"
#include "hosts/script/state_file.h"
#include "hosts/web/page.h"
#include "machine/host.h"

namespace webhost {

namespace {

namespace fs = std::filesystem;

struct Keeping {
  hosts::Recorder recorder;
  bool intoPart = false;    // the kept session still plays back: the new one goes beside it
  uint64_t persisted = 0;   // the recording's length when it last went to the browser
  hosts::KeptFiles files;   // the files the kept session carries
};

Keeping keeping;

// The kept session and what is set aside of it live in kept/ of the working
// folder, which goes to the browser with it but is not one of the person's
// files (the Files view lists files only).
std::string InFolder(const char* name) { return std::string(kFolder) + "/kept/" + name; }

// The kept session renamed to the first free damaged name; "" when it
// could not be.
std::string SetAside() {
  for (int n = 1; n < 1000; ++n) {
    std::string name = n == 1 ? "egadesk-session-damaged.txt" : "egadesk-session-damaged-" + std::to_string(n) + ".txt";
    std::error_code ec;
    if (fs::exists(InFolder(name.c_str()), ec)) continue;
    return std::rename(InFolder(kKeptSession).c_str(), InFolder(name.c_str()).c_str()) == 0 ? "kept/" + name : "";
  }
  return "";
}

// The kept session, read and played through in its folder (its own for a
// session that names its files); its player, or none with the page told
// why it was set aside. `own` says which folder it plays in.
std::unique_ptr<hosts::ScriptPlayer> KeptSession(bool& own) {
  std::string path = InFolder(kKeptSession), text;
  std::error_code ec;
  if (!fs::exists(path, ec)) return nullptr;
  auto player = std::make_unique<hosts::ScriptPlayer>();
  hosts::Error why = hosts::ReadScript(path, text);
  if (!why) why = player->Load(text);
  own = !why && HoldsOwnFolderLine(text);
  EnterRunFolder(own);
  if (!why) why = hosts::TryPlaying(text);
  machine::ResetMachine();
  if (!why) why = player->Load(text);
  if (!why) return player;
  std::string aside = SetAside();
  KeptSessionSetAside(("The kept session cannot be resumed (" + why.Message() + "); " +
                       (aside.empty() ? "it could not be set aside either" : "it is set aside as " + aside) +
                       ", and the demo desktop starts.")
                          .c_str());
  Persist();
  own = false;
  return nullptr;
}

// What heads the session kept of a run: the state header, the line that
// keeps it in a folder of its own when the run is there, then the files the
// replay that starts it names.
std::string KeptHeader(const hosts::ScriptPlayer* replay) {
  std::string lines = keeping.files.Begin(replay);
  return hosts::StateHeader() + (host.ownFolder ? std::string(kOwnFolderLine) : "") + lines;
}

}  // namespace

void StartKeepingRun(bool resume) {
  static_cast<void>(hosts::EndRecording(keeping.recorder));
  keeping = Keeping{};
  std::error_code ignored;
  fs::create_directories(std::string(kFolder) + "/kept", ignored);
  std::unique_ptr<hosts::ScriptPlayer> replay = std::move(host.nextReplay);
  bool fast = host.nextReplayFast, own = false;
  host.replayLinked = replay && host.nextReplayLinked;
  if (replay) {
    own = host.nextReplayLinked || replay->NamesFiles();
  } else if (resume && (replay = KeptSession(own))) {
    fast = true;
    keeping.intoPart = true;
  }
  EnterRunFolder(own);
  std::string header = KeptHeader(replay.get());
  if (replay) hosts::StartReplay(host.replay, std::move(replay), fast);
  std::string path = InFolder(keeping.intoPart ? kKeptSessionPart : kKeptSession);
  std::remove(path.c_str());
  if (hosts::Error error = hosts::StartRecording(keeping.recorder, path, header))
    KeptSessionSetAside(("The session is not kept: " + error.Message()).c_str());
}

void KeepPoll() {
  if (!hosts::RecordPoll(keeping.recorder)) return;  // it stopped; what was kept stays
  // Once the kept session has played back, the new one, which holds it,
  // takes its name.
  if (keeping.intoPart && !hosts::Replaying(host.replay)) {
    keeping.intoPart = false;
    // Removed first: the page's file system, renaming a file over another,
    // still finds the old one by its name, so the next start could not
    // keep its session there.
    std::remove(InFolder(kKeptSession).c_str());
    std::rename(InFolder(kKeptSessionPart).c_str(), InFolder(kKeptSession).c_str());
  }
}

void KeepFileRead(std::string_view name, const std::string* bytes) {
  // A write that fails stops the kept session, as any of its writes does.
  static_cast<void>(keeping.files.Read(keeping.recorder, name, bytes));
}

void PersistKeptAtRest() {
  if (keeping.intoPart || keeping.recorder.bytes == keeping.persisted || !hosts::Recording(keeping.recorder)) return;
  static_cast<void>(hosts::WriteIdleSoFar(keeping.recorder));  // a failure stops the recording, which says why
  keeping.persisted = keeping.recorder.bytes;
  PersistKept(static_cast<double>(keeping.persisted));
}

void EndKeepingRun(machine::EndReason reason) {
  if (!hosts::Recording(keeping.recorder)) return;
  bool whole = reason == machine::EndReason::Exit ? hosts::StopRecordingAtRest(keeping.recorder)
                                                  : hosts::StopRecording(keeping.recorder);
  static_cast<void>(whole);  // a file cut short still plays to its last whole entry
  if (keeping.intoPart) std::remove(InFolder(kKeptSessionPart).c_str());  // the kept one stays as it was
  if (reason != machine::EndReason::HostEnd) PersistKept(static_cast<double>(keeping.recorder.bytes));
}

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

// Saves the session so far as a state file at `path`; "" when it is saved,
// else why not.
EMSCRIPTEN_KEEPALIVE const char* web_save_state(const char* path) {
  static std::string error;
  std::string text;
  hosts::Error failed = hosts::RecordedSoFar(webhost::keeping.recorder, text);
  // Written plainly, not as WriteWholeFile writes: its flush to the disk
  // waits for IndexedDB, which a call from the page cannot (the page
  // persists the folder itself once this returns).
  if (!failed) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) failed = hosts::Error(hosts::CannotWrite(path, errno));
  }
  error = failed.Message();
  return error.c_str();
}

}  // extern "C"
