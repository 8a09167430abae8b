// The page's life: the working folder in the browser's storage, filled with
// the examples at the first start, and the desktop run in it again and
// again (each end shown until the page asks for a new start). The page's
// script (the modules in page/) owns the DOM: it reports input and the
// stage's size through the web_* exports and draws what the host hands it.

#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/common/output.h"
#include "hosts/common/run_system.h"
#include "hosts/web/page.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

Host host;

namespace {

// The examples go into the folder at the first start (no KAV.CFG yet),
// beside whatever is there; with `overwrite` (the person asked for the
// examples back) over files of the same names. Other files stay.
void FillFolder(bool overwrite) {
  namespace fs = std::filesystem;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(kExamples, error)) {
    fs::path target = fs::path(kFolder) / entry.path().filename();
    if (overwrite || !fs::exists(target, error))
      fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, error);
  }
  Persist();
}

// Shows how the run ended until the page asks for a new start.
void ShowEnd(const char* state) {
  SetPageState(state);
  host.ended = true;
  UpdateCursor();
  host.presenting.mustPresent = true;
  while (!host.restart) {
    host.input.steps.clear();
    bool frame = NeedsPresent();
    ShowIdle(!frame);
    int woke = WaitForPage(-1, frame);
    if (woke == WokeForFrame) Present();
  }
}

void RunOnce(bool resume) {
  machine::ResetMachine();
  host.input = hosts::InputQueue{};
  host.restart = false;
  host.ended = false;
  host.presenting.mustPresent = true;
  hosts::Woken(host.presenting);
  host.desk = DeskWatch{};
  host.deskDue = true;
  host.reads.clear();
  StartKeepingRun(resume);
  machine::SetFileReadHook(OnFileRead);
  if (host.recordNext) StartRecordingRun();
  SetPageState("running");
  const machine::EndReason reason = hosts::RunSystemUnderHook(OnPoll).reason;
  ShowFieldFocus(false);  // no field takes keys once the desktop has ended
  const char* how = reason == machine::EndReason::Exit ? "ended" : reason == machine::EndReason::Stop ? "stopped" : "";
  if (hosts::Replaying(host.replay) && *how) EndReplay(how);  // the desktop ended before the script did
  static_cast<void>(hosts::EndReplay(host.replay));  // or the page started it anew, and says so itself
  StopRecordingRun();
  EndKeepingRun(reason);
  if (reason == machine::EndReason::Exit) ShowEnd("ended");
  if (reason == machine::EndReason::Stop) ShowEnd("stopped");
}

}  // namespace

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_restart() { webhost::host.restart = true; }

EMSCRIPTEN_KEEPALIVE void web_restore_examples() { webhost::FillFolder(true); }

}  // extern "C"

// The hosts' PNG writing, without libpng in the page.
bool hosts::ScreenPng(std::string& bytes) {
  bytes = webhost::StoredScreenPng();
  return true;
}

hosts::Error hosts::WriteScreenPng(const std::string& path) {
  return hosts::WriteWholeFile(path, webhost::StoredScreenPng());
}

int main() {
  std::filesystem::create_directories(webhost::kFolder);
  if (!std::filesystem::exists(std::string(webhost::kFolder) + "/KAV.CFG")) webhost::FillFolder(false);
  webhost::Layout();
  // The first start resumes the desktop the page left; the later ones are new.
  for (bool first = true;; first = false) webhost::RunOnce(first);
}
