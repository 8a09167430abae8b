// The page's session beyond showing the desktop: recording it, replaying a
// script the page chose or a link carried (a link's script writes no
// files), the files a run reads and the folder it plays in, sharing a
// session with the files it read, and program files the person adds to
// the working folder.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "hosts/script/play_files.h"
#include "hosts/script/replay_pace.h"
#include "hosts/script/script_file.h"
#include "hosts/script/script.h"
#include "hosts/script/state_file.h"
#include "hosts/web/page.h"

namespace webhost {

hosts::ProgramCopy program;

namespace {

// An error naming the line of the script's first capture entry (snap,
// state), none when it holds none; the script has been parsed already.
hosts::Error CaptureInLink(std::string_view script, bool linked) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (script.starts_with(kByteOrderMark)) script.remove_prefix(kByteOrderMark.size());
  for (int line = 1; !script.empty(); ++line) {
    size_t end = script.find('\n');
    std::string_view rest = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    std::string word = hosts::Lower(hosts::NextWord(rest));
    if (word == "+") word = hosts::Lower(hosts::NextWord(rest));
    if (word == "snap" || word == "state")
      return hosts::Error("script line " + std::to_string(line) + ": " +
                          (linked ? "a session from a link" : "a session that carries its files") +
                          " writes no files (" + word + "): it plays in a folder of its own");
  }
  return hosts::Error();
}

bool SameName(std::string_view a, std::string_view b) { return hosts::Lower(a) == hosts::Lower(b); }

// The example that came with the page under that name, matched as the
// desktop matches names; false when there is none.
bool ExampleBytes(std::string_view name, std::string& bytes) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(kExamples, ec)) {
    if (!SameName(entry.path().filename().string(), name)) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return static_cast<bool>(in) || in.eof();
  }
  return false;
}

// Checks the `needs` entries of `player` in `folder`, then comes back to
// the folder the desktop works in.
hosts::Error CheckIn(const hosts::ScriptPlayer& player, const char* folder, std::string_view words) {
  std::error_code ec;
  std::filesystem::path back = std::filesystem::current_path(ec);
  if (::chdir(folder) != 0) return hosts::Error(std::string("cannot enter ") + folder);
  hosts::Error error = player.CheckFolder(words);
  if (!ec) static_cast<void>(::chdir(back.c_str()));
  return error;
}

// Names joined for a sentence: "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names) {
  std::string text;
  for (size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text;
}

// What the link's replay read that the link does not name, for the page to
// say: the files it took from this page's examples, which may not be the
// sender's, and those it looked for that are not there. "" when the link
// named every file it read.
std::string UnnamedReads(const hosts::ScriptPlayer& link) {
  std::vector<std::string> taken, lacking;
  for (const FileRead& read : host.reads)
    if (!link.NamesFile(read.name)) (read.found ? taken : lacking).push_back(read.name);
  if (taken.empty() && lacking.empty()) return "";
  std::string note = link.NamesFiles() ? "The link does not name every file its replay read: it"
                                       : "The link carries none of the files its session read: it";
  if (!taken.empty()) note += " played with this page's " + Listed(taken);
  if (!taken.empty() && !lacking.empty()) note += ", and";
  if (!lacking.empty()) note += " looked for " + Listed(lacking) + ", which this page lacks";
  return note + "; the sender's desktop may have looked otherwise.";
}

}  // namespace

void OnFileRead(void*, std::string_view name, const std::string* bytes) {
  KeepFileRead(name, bytes);  // the kept session hears of every read, to keep a file changed since
  for (FileRead& read : host.reads) {
    if (!SameName(read.name, name)) continue;
    read.changed |= read.found != (bytes != nullptr) || (bytes && *bytes != read.bytes);
    return;
  }
  host.reads.push_back({std::string(name), bytes != nullptr, bytes ? *bytes : std::string()});
}

bool HoldsOwnFolderLine(std::string_view script) {
  const std::string_view mark = kOwnFolderLine.substr(0, kOwnFolderLine.size() - 1);
  if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
  while (script.starts_with("#")) {
    size_t end = script.find('\n');
    std::string_view line = script.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line == mark) return true;
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
  }
  return false;
}

void EnterRunFolder(bool own) {
  host.ownFolder = own;
  if (::chdir(own ? kExamples : kFolder) != 0) std::perror(own ? kExamples : kFolder);
}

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
  host.recordingReads = host.reads;  // what Share carries of it from now on
  RecordingChanged(0, kRecording, error.Message().c_str());
}

void RecordPoll() {
  KeepPoll();
  if (hosts::RecordPoll(host.recorder)) return;
  host.recordingReads = host.reads;
  RecordingChanged(0, kRecording, host.recorder.error.c_str());
}

void EndReplay(const char* how) {
  std::string note = host.replayLinked && host.replay.player ? UnnamedReads(*host.replay.player) : "";
  host.replayLinked = false;
  ReplayEnded(hosts::EndReplay(host.replay).Message().c_str(), how, note.c_str());
  hosts::Woken(host.presenting);
}

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

// Starts the desktop anew playing the script in `path`; "" when it will,
// otherwise why the script was refused (the desktop then goes on as it was).
// A script that came in a link (`linked`) is someone else's: it works the
// desktop, but writes nothing into the person's working folder. It plays
// in a folder of its own, the page's examples with the files it carries
// laid over them, and so does a script that says so (kOwnFolderLine); the
// files it needs of its folder are checked here, before anything plays.
EMSCRIPTEN_KEEPALIVE const char* web_replay(const char* path, int linked) {
  static std::string refused;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  auto player = std::make_unique<hosts::ScriptPlayer>();
  hosts::Error error = in ? player->Load(text.str()) : hosts::Error("cannot read the script");
  bool own = linked || webhost::HoldsOwnFolderLine(text.str());
  if (!error && own) error = webhost::CaptureInLink(text.str(), linked != 0);
  if (!error)
    error = own ? webhost::CheckIn(*player, webhost::kExamples, "this page's examples")
                : webhost::CheckIn(*player, webhost::kFolder, "the working folder");
  refused = error.Message();
  if (error) return refused.c_str();
  webhost::host.nextReplay = std::move(player);
  webhost::host.nextReplayFast = hosts::StateVersion(text.str()) > 0;
  webhost::host.nextReplayLinked = linked != 0;
  webhost::host.restart = true;
  return "";
}

// The recording at `recording` as a session that carries the files its run
// read, for a link or its file: after the recording's first line,
// kOwnFolderLine, then a `needs` entry for each file read as it came with the page's examples and
// a `file` entry with the bytes of every other (`file NAME -` for one
// looked for and not found). Written to kSharedSession; returns what to
// tell the person beside the link ("" for nothing), or "!" and why the
// session cannot be shared.
EMSCRIPTEN_KEEPALIVE const char* web_share_session(const char* recording) {
  static std::string said;
  std::string text, lines;
  if (hosts::Error error = hosts::ReadScript(recording, text)) return (said = "!" + error.Message()).c_str();
  std::vector<std::string> changed, unnamed;
  const webhost::Host& host = webhost::host;
  for (const webhost::FileRead& read : hosts::Recording(host.recorder) ? host.reads : host.recordingReads) {
    if (!hosts::PlainFileName(read.name)) {
      unnamed.push_back(read.name);
      continue;
    }
    std::string example;
    bool asExample = read.found && webhost::ExampleBytes(read.name, example) && example == read.bytes;
    lines += asExample ? hosts::NeedsLine(read.name, read.bytes)
                       : hosts::FileLine(read.name, read.found ? &read.bytes : nullptr);
    if (read.changed) changed.push_back(read.name);
  }
  size_t first = text.starts_with("#") ? text.find('\n') : std::string::npos;
  size_t at = first == std::string::npos ? 0 : first + 1;
  std::ofstream out(webhost::kSharedSession, std::ios::binary | std::ios::trunc);
  out << text.substr(0, at) << webhost::kOwnFolderLine << lines << text.substr(at);
  out.close();
  if (!out) return (said = "!cannot write " + std::string(webhost::kSharedSession)).c_str();
  said.clear();
  if (!changed.empty())
    said = webhost::Listed(changed) + " changed while the session ran; the link carries " +
           (changed.size() > 1 ? "them" : "it") + " as first read.";
  if (!unnamed.empty())
    said += (said.empty() ? "" : " ") + webhost::Listed(unnamed) + " cannot go into a link (no plain file name).";
  return said.c_str();
}

// Whether the run works in a folder of its own (host.ownFolder).
EMSCRIPTEN_KEEPALIVE int web_own_folder() { return webhost::host.ownFolder ? 1 : 0; }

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
