// The web host's side of the page: the system runs in the browser's main
// thread and gives the browser its turn at the mouse polls where it has
// nothing new to hand over (asyncify unwinds the stack there and winds it
// back once the page wakes it). The page's script (page.js) owns the DOM:
// it reports input and the stage's size through the web_* exports and
// draws what ShowPicture hands it.
#include <emscripten.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/input_queue.h"
#include "hosts/common/layout.h"
#include "hosts/common/output.h"
#include "hosts/common/pointer.h"
#include "hosts/common/program_drop.h"
#include "hosts/script/recorder.h"
#include "hosts/script/replay.h"
#include "hosts/common/run_system.h"
#include "hosts/script/script.h"
#include "hosts/common/showing.h"
#include "hosts/web/web.h"
#include "machine/host.h"
#include "services/state.h"

namespace webhost {

namespace {

using hosts::Clock;
using std::chrono::milliseconds;

// The working folder, kept in the browser's IndexedDB; the example files
// that fill it at first start are built into the module.
constexpr const char* kFolder = "/desk";
constexpr const char* kExamples = "/examples";
// A recording is written here as it happens and handed to the person when
// it ends.
constexpr const char* kRecording = "/tmp/egadesk-recording.txt";
// A system that keeps finding news still lets the page in this often, so
// the page takes input and draws.
constexpr auto kLongestBusy = milliseconds(50);

// Why the page woke the host (values shared with page.js).
enum Woke { WokeForTime = 0, WokeForFrame = 1, WokeForInput = 2 };
// The canvas's cursor (values shared with page.js): none, the desktop's
// pointer as the cursor image the page last made, or the page's ordinary
// cursor (once the desktop has ended).
enum CanvasCursor { CursorUnset = -1, CursorNone = 0, CursorDesktop = 1, CursorOrdinary = 2 };

struct Host {
  hosts::InputQueue input;
  hosts::Size points{640, 480}, pixels{640, 480};  // the stage in CSS pixels and device pixels
  // The picture being filled and the one last presented; they take turns.
  std::vector<uint32_t> picture = std::vector<uint32_t>(machine::kScreenWidth * machine::kScreenHeight);
  std::vector<uint32_t> presentedPicture;
  // The desktop's pointer as the canvas's cursor, made for the picture's
  // size in CSS pixels; false when at that size it is larger than the
  // browser takes, and the pointer is painted into the picture instead.
  bool haveCursor = false;
  bool video = false;   // the page records the canvas as a video, which must hold the pointer
  bool finger = false;  // the last input on the picture was a finger's, which shows no cursor
  bool ended = false;   // the desktop has ended and its last screen stays
  hosts::Size cursorMadeFor{0, 0};
  int cursorShown = CursorUnset;
  Clock::time_point lastRest;
  bool restart = false;  // the page asked for a new start
  bool idleShown = false;
  bool fieldShown = false;  // what the page was last told of a text field's focus
  // The screen is counted by its pixels' version, so the open menu, which
  // writes its items again on every poll, lets the page rest.
  hosts::PixelsWatch pixelsWatch;
  hosts::Presenting presenting;
  // A script the page chose, played from the next start; while it plays,
  // the person's input is set aside.
  std::unique_ptr<hosts::ScriptPlayer> nextReplay;
  hosts::Replay replay;
  bool recordNext = false;  // the next start records the session
  hosts::Recorder recorder;
};

Host host;
hosts::ProgramCopy program;  // the last program file the page asked about

// ---- the page's side ----------------------------------------------------

EM_JS(void, PlaceCanvas, (int x, int y, int w, int h, int prescaleW, int prescaleH), {
  Module.egadeskPlace(x, y, w, h, prescaleW, prescaleH);
});
// Rows `first` to `last` of the picture changed.
EM_JS(void, ShowPicture, (const uint32_t* picture, int first, int last), { Module.egadeskShow(picture, first, last); });
// The cursor's image in 0xAARRGGBB, hot spot top-left, as the `choice`th
// image of the canvas's cursor (0: the one wanted, 1: the one the browser
// falls back on); no pixels: none.
EM_JS(void, MakeCursor, (int choice, const uint32_t* argb, int w, int h), {
  Module.egadeskMakeCursor(choice, argb, w, h);
});
EM_JS(void, ShowCursor, (int cursor), { Module.egadeskCursor(cursor); });
EM_JS(void, SetPageState, (const char* state), { Module.egadeskState(UTF8ToString(state)); });
EM_JS(void, SetIdle, (int idle), { Module.egadeskIdle(idle); });
EM_JS(void, SetFieldFocus, (int focused), { Module.egadeskFieldFocus(focused); });
EM_JS(void, Persist, (), { Module.egadeskPersist(); });
// `how`: "" when the script is over and the person goes on, else the
// desktop's end that came first ("ended", "stopped").
EM_JS(void, ReplayEnded, (const char* error, const char* how), {
  Module.egadeskReplayEnded(UTF8ToString(error), UTF8ToString(how));
});
EM_JS(void, RecordingChanged, (int on, const char* path, const char* error), {
  Module.egadeskRecording(on, UTF8ToString(path), UTF8ToString(error));
});
// Resolves with a Woke value: after `timeoutMs` (none when negative), at
// the next display frame when `frame` is set, or when input arrives.
EM_ASYNC_JS(int, WaitForPage, (int timeoutMs, int frame), { return await Module.egadeskWait(timeoutMs, frame); });

// ---- presenting ---------------------------------------------------------

// The pointer is painted into the picture while a replay moves it (the
// person's mouse is elsewhere then), while the page records a video of the
// canvas (a cursor is not in it), while a finger works the desktop (it has
// no cursor), or where the cursor would be larger than the browser takes;
// otherwise the canvas's cursor is the pointer, and moving the mouse costs
// no present.
bool PaintsPointer() {
  return !host.haveCursor || host.video || host.finger || hosts::Replaying(host.replay);
}

// The text screen (the closing lines) has no pixels to compare and is
// counted by the machine's change count, kept apart from the versions.
uint64_t ScreenVersion() {
  constexpr uint64_t kTextScreen = uint64_t{1} << 63;
  return machine::InTextMode() ? machine::ScreenChanges() | kTextScreen : hosts::PixelsVersion(host.pixelsWatch);
}

hosts::Shown NowShowing() { return hosts::NowShowing(ScreenVersion(), PaintsPointer()); }

bool NeedsPresent() { return hosts::NeedsPresent(host.presenting, NowShowing()); }

// The canvas's cursor: the desktop's pointer while the driver shows it and
// the picture does not carry it, otherwise none; the page's ordinary
// cursor once the desktop has ended, as beside the picture.
void UpdateCursor() {
  int wanted = host.ended                                   ? CursorOrdinary
               : !PaintsPointer() && hosts::PointerShows() ? CursorDesktop
                                                             : CursorNone;
  if (wanted == host.cursorShown) return;
  host.cursorShown = wanted;
  ShowCursor(wanted);
}

// Hands the page only the rows that changed since the last present; a
// present that changed none (the pointer moved under the canvas's cursor
// and the screen was written with what it held) draws nothing.
void Present() {
  FillPicture(host.picture, PaintsPointer());
  hosts::Rows rows = hosts::ChangedRows(host.presentedPicture, host.picture);
  if (!rows.Empty()) ShowPicture(host.picture.data(), rows.first, rows.last);
  host.presentedPicture.swap(host.picture);
  host.picture.resize(host.presentedPicture.size());
  hosts::Presented(host.presenting, NowShowing());
  UpdateCursor();
}

// Chromium drops a cursor image larger than this either way while the
// cursor would stick out of the page's visible part (near its right or
// bottom edge) and takes the next one the cursor names. The next one is
// then the arrow for a picture this many CSS pixels tall, which fits.
constexpr int kLargestCursorAtEdge = 32, kPictureForEdgeCursor = 800;

// The cursor at the picture's size in CSS pixels, and the smaller one for
// the page's edges where that one is too large there, made again when the
// size changes.
void MakeDesktopCursor(hosts::Rect d) {
  hosts::Size css{static_cast<int>(std::lround(double(d.w) * host.points.w / std::max(1, host.pixels.w))),
                  static_cast<int>(std::lround(double(d.h) * host.points.h / std::max(1, host.pixels.h)))};
  if (css == host.cursorMadeFor) return;
  host.cursorMadeFor = css;
  hosts::CursorImage image = hosts::ScaledPointer(css.w, css.h);
  host.haveCursor = hosts::FitsAsCursor(image);
  MakeCursor(0, host.haveCursor ? image.argb.data() : nullptr, host.haveCursor ? image.width : 0,
             host.haveCursor ? image.height : 0);
  hosts::CursorImage atEdge;
  if (host.haveCursor && !hosts::FitsAsCursor(image, kLargestCursorAtEdge))
    atEdge = hosts::ScaledPointer(static_cast<int>(std::lround(double(css.w) * kPictureForEdgeCursor / css.h)),
                                  kPictureForEdgeCursor);
  MakeCursor(1, atEdge.argb.data(), atEdge.width, atEdge.height);
  host.cursorShown = CursorUnset;
  host.presenting.mustPresent = true;  // the picture may now carry the pointer, or no longer
}

void Layout() {
  hosts::Rect d = hosts::DestinationRect(host.pixels);
  hosts::Size prescale = hosts::PrescaleSize(d, 0);
  PlaceCanvas(d.x, d.y, d.w, d.h, prescale.w, prescale.h);
  MakeDesktopCursor(d);
}

// ---- giving the page its turn --------------------------------------------

// A phone's keyboard comes up while a text field of the desktop has the
// keyboard, so the page learns when that changes.
void ShowFieldFocus(bool focused) {
  if (focused == host.fieldShown) return;
  host.fieldShown = focused;
  SetFieldFocus(focused);
}

void ShowIdle(bool idle) {
  if (idle == host.idleShown) return;
  host.idleShown = idle;
  SetIdle(idle);
}

// Waits for input, for a held-back step to fall due, or for the display
// frame at which a waiting change is presented. A system that is still busy
// only lets the page in and goes on at once when nothing is to be drawn.
void Rest(Clock::time_point now) {
  bool busy = !hosts::Quiet(host.presenting) || machine::KeyWaiting();
  bool frame = NeedsPresent();
  int timeout = -1;  // input, or the frame when one is wanted, wakes it
  if (busy && !frame)
    timeout = 0;
  else if (Clock::time_point due = NextStepDue(host.input); due != Clock::time_point::max())
    timeout = static_cast<int>(std::max<long long>(0, std::chrono::ceil<milliseconds>(due - now).count()));
  ShowIdle(!frame && !busy && host.input.steps.empty());
  int woke = WaitForPage(timeout, frame);
  host.lastRest = Clock::now();
  if (woke == WokeForFrame) Present();
  // Input wakes the desktop within the page's task that received it, and
  // the desktop rests again, saying whether it is idle, before that task
  // ends: nothing else in the page can look in between, so the stage's
  // idle mark is not written twice for each move of the mouse.
  if (woke == WokeForInput) hosts::Woken(host.presenting);
}

// ---- recording --------------------------------------------------------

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

// Hands the recording so far to the page; the file is whole at every entry.
void StopRecordingRun() {
  if (!hosts::Recording(host.recorder)) return;
  hosts::Error error = hosts::EndRecording(host.recorder);
  RecordingChanged(0, kRecording, error.Message().c_str());
}

// After the poll's input went to the machine.
void RecordPoll() {
  if (!hosts::RecordPoll(host.recorder))
    RecordingChanged(0, kRecording, host.recorder.error.c_str());
}

// Waits out a replay's pause (its recording's pace), still presenting.
void Pause(Clock::time_point end) {
  for (Clock::time_point now; !host.restart && (now = Clock::now()) < end;) {
    int left = static_cast<int>(std::chrono::ceil<milliseconds>(end - now).count());
    if (WaitForPage(left, NeedsPresent()) == WokeForFrame) Present();
    host.input.steps.clear();
  }
  host.lastRest = Clock::now();
}

void EndReplay(const char* how) {
  ReplayEnded(hosts::EndReplay(host.replay).Message().c_str(), how);
  hosts::Woken(host.presenting);
}

// One tick of the replay, as the runner plays it: its captures, then one
// input entry, at the replay's pace. With none left the person goes on
// from here.
void ReplayTick() {
  host.input.steps.clear();
  if (Clock::time_point due = hosts::ReplayBeginTick(host.replay); due != Clock::time_point::min()) Pause(due);
  if (!hosts::ReplayFinishTick(host.replay)) {
    EndReplay("");
    return;
  }
  RecordPoll();
  if (Clock::now() - host.lastRest >= kLongestBusy) {
    bool frame = NeedsPresent();
    if (WaitForPage(frame ? -1 : 0, frame) == WokeForFrame) Present();
    host.lastRest = Clock::now();
  }
}

// Called at the start of every mouse read the system makes.
void OnPoll(void*) {
  if (host.restart) machine::EndProgram(machine::EndReason::HostEnd, 0);
  if (hosts::Replaying(host.replay)) {
    UpdateCursor();
    ReplayTick();
    return;
  }
  bool news = machine::KeyWaiting();
  if (!host.input.steps.empty()) news |= ApplySteps(host.input, Clock::now(), host.points, host.pixels);
  RecordPoll();
  UpdateCursor();
  ShowFieldFocus(egadesk::g.fieldHasFocus == 1);
  // The browser's clock is slow to read beside a poll, so the quiet polls
  // after a move do not read it: a busy desktop finds news at each poll,
  // and that is where its share of the page's time is judged.
  if (hosts::CountQuiet(host.presenting, news, NowShowing())) {
    Rest(Clock::now());
    return;
  }
  if (host.presenting.quietPolls > 0) return;  // a quiet poll, on the way to resting
  if (Clock::time_point now = Clock::now(); now - host.lastRest >= kLongestBusy) Rest(now);
}

// ---- scripts from links ----------------------------------------------------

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

// ---- the working folder --------------------------------------------------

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

// ---- one run of the system -----------------------------------------------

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

void RunOnce() {
  machine::ResetMachine();
  host.input = hosts::InputQueue{};
  host.restart = false;
  host.ended = false;
  host.presenting.mustPresent = true;
  hosts::Woken(host.presenting);
  if (host.nextReplay) hosts::StartReplay(host.replay, std::move(host.nextReplay), false);
  if (host.recordNext) StartRecordingRun();
  SetPageState("running");
  const machine::EndReason reason = hosts::RunSystemUnderHook(OnPoll).reason;
  ShowFieldFocus(false);  // no field takes keys once the desktop has ended
  const char* how = reason == machine::EndReason::Exit ? "ended" : reason == machine::EndReason::Stop ? "stopped" : "";
  if (hosts::Replaying(host.replay) && *how) EndReplay(how);  // the desktop ended before the script did
  static_cast<void>(hosts::EndReplay(host.replay));  // or the page started it anew, and says so itself
  StopRecordingRun();
  if (reason == machine::EndReason::Exit) ShowEnd("ended");
  if (reason == machine::EndReason::Stop) ShowEnd("stopped");
}

}  // namespace

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_layout(int pointsW, int pointsH, int pixelsW, int pixelsH) {
  webhost::host.points = {pointsW, pointsH};
  webhost::host.pixels = {pixelsW, pixelsH};
  webhost::Layout();
}

EMSCRIPTEN_KEEPALIVE void web_move(int x, int y) { hosts::QueueMove(webhost::host.input, {x, y}); }

EMSCRIPTEN_KEEPALIVE void web_button(int x, int y, int bit, int down) {
  hosts::QueueButton(webhost::host.input, {x, y}, bit, down != 0);
}

EMSCRIPTEN_KEEPALIVE void web_release_buttons() { hosts::ReleaseButtons(webhost::host.input); }

EMSCRIPTEN_KEEPALIVE int web_key(const char* key, int ctrl, int alt, int meta) {
  return webhost::QueueDomKey(webhost::host.input, key, ctrl != 0, alt != 0, meta != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void web_restart() { webhost::host.restart = true; }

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
  webhost::host.restart = true;
  return "";
}

// How the script web_replay took will play, in words ("at its recorded pace").
EMSCRIPTEN_KEEPALIVE const char* web_replay_pace() {
  static std::string words;
  const auto& next = webhost::host.nextReplay;
  words = next ? hosts::PaceWords(hosts::PaceOf(next->HoldsWait(), false)) : "";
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

// A video of the canvas starts (`on`) or ends.
EMSCRIPTEN_KEEPALIVE void web_video(int on) { webhost::host.video = on != 0; }

// The input on the picture now comes from a finger (`finger`) or from a
// mouse or pen.
EMSCRIPTEN_KEEPALIVE void web_finger(int finger) { webhost::host.finger = finger != 0; }

EMSCRIPTEN_KEEPALIVE void web_restore_examples() { webhost::FillFolder(true); }

// The screen as a PNG file in the module's file system, for the page to
// offer as a download.
EMSCRIPTEN_KEEPALIVE const char* web_screenshot() {
  static const std::string path = "/tmp/egadesk-screen.png";
  std::ofstream(path, std::ios::binary) << webhost::StoredScreenPng();
  return path.c_str();
}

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
  chdir(webhost::kFolder);
  webhost::Layout();
  for (;;) webhost::RunOnce();
}
