// The page's session beyond showing the desktop: recording it, replaying a
// script the page chose or a link carried (a link's script writes no
// files), and program files the person adds to the working folder.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/script/replay_pace.h"
#include "hosts/script/script.h"
#include "hosts/script/state_file.h"
#include "hosts/web/page.h"

namespace webhost {

hosts::ProgramCopy program;

namespace {

// An error naming the line of the script's first capture entry (snap,
// state), none when it holds none; the script has been parsed already.
hosts::Error CaptureInLink(std::string_view script) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (script.starts_with(kByteOrderMark)) script.remove_prefix(kByteOrderMark.size());
  for (int line = 1; !script.empty(); ++line) {
    size_t end = script.find('\n');
    std::string_view rest = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    std::string word = hosts::Lower(hosts::NextWord(rest));
    if (word == "+") word = hosts::Lower(hosts::NextWord(rest));
    if (word == "snap" || word == "state")
      return hosts::Error("script line " + std::to_string(line) + ": a session from a link writes no files (" + word +
                          ")");
  }
  return hosts::Error();
}

}  // namespace

void StartRecordingRun() {
  host.recordNext = false;
  // The page's own scratch file: the last recording went to the page when it
  // stopped, so it is removed here, as the recorder never replaces a file.
  std::remove(kRecording);
  if (hosts::Error error = hosts::StartRecording(host.recorder, kRecording))
    RecordingChanged(0, "", error.Message().c_str());
  else
    RecordingChanged(1, kRecording, "");
}

void StopRecordingRun() {
  if (!hosts::Recording(host.recorder)) return;
  hosts::Error error = hosts::EndRecording(host.recorder);
  RecordingChanged(0, kRecording, error.Message().c_str());
}

void RecordPoll() {
  KeepPoll();
  if (!hosts::RecordPoll(host.recorder))
    RecordingChanged(0, kRecording, host.recorder.error.c_str());
}

void EndReplay(const char* how) {
  ReplayEnded(hosts::EndReplay(host.replay).Message().c_str(), how);
  hosts::Woken(host.presenting);
}

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

// Starts the desktop anew playing the script in `path`; "" when it will,
// otherwise why the script was refused (the desktop then goes on as it was).
// A script that came in a link (`linked`) is someone else's: it works the
// desktop, but writes nothing into the person's working folder.
EMSCRIPTEN_KEEPALIVE const char* web_replay(const char* path, int linked) {
  static std::string refused;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto player = std::make_unique<hosts::ScriptPlayer>();
  hosts::Error error = in ? player->Load(text.str()) : hosts::Error("cannot read the script");
  if (!error && linked) error = webhost::CaptureInLink(text.str());
  refused = error.Message();
  if (error) return refused.c_str();
  webhost::host.nextReplay = std::move(player);
  webhost::host.nextReplayFast = hosts::StateVersion(text.str()) > 0;
  webhost::host.restart = true;
  return "";
}

// How the script web_replay took will play, in words ("at its recorded pace").
EMSCRIPTEN_KEEPALIVE const char* web_replay_pace() {
  static std::string words;
  const auto& next = webhost::host.nextReplay;
  words = next ? hosts::PaceWords(hosts::PaceOf(next->HoldsWait(), webhost::host.nextReplayFast)) : "";
  return words.c_str();
}

// Where the program file the page wrote to `path` goes in the working folder,
// by the rule every host follows: `taken` says whether it is taken; the
// page then writes it to web_program_target() ("" when it is there
// already). Returns what to tell the person. The page writes the file
// itself: the module's own writing syncs the folder to IndexedDB, which
// asyncify can only wait for on the desktop's own stack.
EMSCRIPTEN_KEEPALIVE const char* web_plan_program(const char* path, int* taken) {
  static std::string message;
  hosts::Error error = hosts::PlanProgramFile(path, webhost::program, message);
  *taken = error ? 0 : 1;
  if (error) message = error.Message();
  return message.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* web_program_target() { return webhost::program.target.c_str(); }

// Whether the KAV.CFG the page wrote to `path` may replace the folder's, by
// the rule every host follows (one the desktop would stop on is refused):
// `taken` says; returns what to tell the person. The page writes it itself.
EMSCRIPTEN_KEEPALIVE const char* web_plan_configuration(const char* path, int* taken) {
  static std::string message;
  hosts::Error error = hosts::PlanConfiguration(path, message);
  *taken = error ? 0 : 1;
  if (error) message = error.Message();
  return message.c_str();
}

// With `on`, starts the desktop anew recording the session; without, ends
// the recording and hands it to the page.
EMSCRIPTEN_KEEPALIVE void web_record(int on) {
  if (on) {
    webhost::host.recordNext = true;
    webhost::host.restart = true;
  } else {
    webhost::StopRecordingRun();
  }
}

}  // extern "C"
