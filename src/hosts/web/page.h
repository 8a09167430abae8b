// The web host's own record and what its files give each other: the page's
// life and its folder (main.cpp), its presents (present.cpp), its events
// (events.cpp), its polls (poll.cpp), its session (session.cpp: recording,
// replays, links, program files), what its editor asks (editor.cpp: the
// checker, a program run) and the calls into the page's script
// (page_calls.cpp).
#pragma once

#include <emscripten.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/common/input_queue.h"
#include "hosts/common/layout.h"
#include "hosts/common/program_drop.h"
#include "hosts/common/showing.h"
#include "hosts/script/recorder.h"
#include "hosts/script/replay.h"
#include "hosts/script/script_player.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

// The working folder, kept in the browser's IndexedDB; the example files
// that fill it at first start are built into the module.
constexpr const char* kFolder = "/desk";
constexpr const char* kExamples = "/examples";
// A recording is written here as it happens and handed to the person when
// it ends; Share writes beside it the session with the files it read.
constexpr const char* kRecording = "/tmp/egadesk-recording.txt";
constexpr const char* kSharedSession = "/tmp/egadesk-shared.txt";
// The session kept in the working folder, and where the next one goes while
// the kept one plays back.
constexpr const char* kKeptSession = "egadesk-session.txt";
// The line a shared session carries after its first, and the kept session
// (and so a state saved) of a desktop that works in a folder of its own:
// the page plays such a script in a folder of its own. To every other
// reader it is a comment.
constexpr std::string_view kOwnFolderLine =
    "# egadesk page: plays in a folder of its own, the page's examples with the files the session carries\n";
constexpr const char* kKeptSessionPart = ".egadesk-session.part";

// The page gives positions in ninths of a CSS pixel, so a finger moving the
// pointer as on a touchpad, or on a zoomed picture, reaches every screen
// pixel even where one is narrower than a CSS pixel; an odd number, so the
// middle of a whole CSS pixel is one of them (page/border.js).
constexpr int kStepsPerPoint = 9;

// Why the page woke the host (values shared with page/border.js).
enum Woke { WokeForTime = 0, WokeForFrame = 1, WokeForInput = 2 };

// A file the run read (the desktop's start-up its KAV.CFG, a Load its
// program), as it first found it.
struct FileRead {
  std::string name;     // as the desktop asked for it
  bool found = false;
  std::string bytes;    // what it found, as read
  bool changed = false; // read again later, it was otherwise
};

struct Host {
  hosts::InputQueue input;
  hosts::Size points{640, 480}, pixels{640, 480};  // the stage in CSS pixels and device pixels
  CanvasPicture canvas;  // what the page's canvases show, kept here
  // The desktop's pointer as the canvas's cursor, made for the picture's
  // size in CSS pixels; false when at that size it is larger than the
  // browser takes, and the pointer is painted into the picture instead.
  bool haveCursor = false;
  bool video = false;   // the page records the canvas as a video, which must hold the pointer
  bool finger = false;  // the last input on the picture was a finger's, which shows no cursor
  bool ended = false;   // the desktop has ended and its last screen stays
  hosts::Size cursorMadeFor{0, 0};
  hosts::Cursor cursorShown = hosts::Cursor::Unset;
  hosts::Clock::time_point lastRest;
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
  bool nextReplayFast = false;  // a state file plays as fast as it goes
  bool nextReplayLinked = false;  // it came in a link
  hosts::Replay replay;
  bool replayLinked = false;  // the replay under way came in a link
  // The run plays in a folder of its own: the page's examples (kExamples),
  // the play's files laid over them. A link does, and so does a script that
  // names the files it read; the person's own folder is neither read nor
  // written then.
  bool ownFolder = false;
  std::vector<FileRead> reads;  // the files the run read, in order
  std::vector<FileRead> recordingReads;  // those of the last recording, once it stopped
  bool recordNext = false;  // the next start records the session
  hosts::Recorder recorder;
  int loadsSaid = 0;  // the Loads that found no window slot, said already
  // What the page's accessibility tree was told of the desk, looked at
  // again in the poll after the screen changed or a button or key was
  // handed over.
  DeskWatch desk;
  uint64_t deskScreen = 0;
  bool deskDue = true;
};

extern Host host;
extern hosts::ProgramCopy program;  // the last program file the page asked about

// ---- calls into the page's border (page_calls.cpp) -----------------------
// Declared as the EM_JS definitions declare them, so every file may call.

extern "C" {
void PlaceCanvas(int x, int y, int w, int h) EM_IMPORT(PlaceCanvas);
// The parts of the picture (640 x 350) and of the canvas (w x h) to put,
// `pictureRects` and `canvasRects` of them, four numbers each (x, y, w, h).
void ShowCanvas(const uint32_t* picture, const int32_t* pictureParts, int pictureRects, const uint32_t* canvas, int w,
                int h, const int32_t* canvasParts, int canvasRects) EM_IMPORT(ShowCanvas);
// Whether the display frame under way has had no present yet (1) or has (0).
int FrameFree() EM_IMPORT(FrameFree);
// The cursor's image in 0xAARRGGBB, hot spot top-left, as the `choice`th
// image of the canvas's cursor (0: the one wanted, 1: the one the browser
// falls back on); no pixels: none.
void MakeCursor(int choice, const uint32_t* argb, int w, int h) EM_IMPORT(MakeCursor);
void ShowCursor(int cursor) EM_IMPORT(ShowCursor);
void SetPageState(const char* state) EM_IMPORT(SetPageState);
void SetIdle(int idle) EM_IMPORT(SetIdle);
void SetFieldFocus(int focused) EM_IMPORT(SetFieldFocus);
void Persist() EM_IMPORT(Persist);
// The folder to the browser, once the kept session is `bytes` long.
void PersistKept(double bytes) EM_IMPORT(PersistKept);
// The kept session could not be resumed or kept: what to tell the person.
void KeptSessionSetAside(const char* text) EM_IMPORT(KeptSessionSetAside);
// `how`: "" when the script is over and the person goes on, else the
// desktop's end that came first ("ended", "stopped"); `note`: what a
// link's replay read that the link does not name ("" for nothing).
void ReplayEnded(const char* error, const char* how, const char* note) EM_IMPORT(ReplayEnded);
void RecordingChanged(int on, const char* path, const char* error) EM_IMPORT(RecordingChanged);
// What the desktop did without showing it (a Load with no window slot), for the status line.
void SayOnStatusLine(const char* text) EM_IMPORT(SayOnStatusLine);
// The desk (web.h) changed: its JSON.
void DeskChanged(const char* desk) EM_IMPORT(DeskChanged);
// Resolves with a Woke value: after `timeoutMs` (none when negative), at
// the next display frame when `frame` is set, or when input arrives.
int WaitForPage(int timeoutMs, int frame) EM_IMPORT(__asyncjs__WaitForPage);
}

// ---- presents (present.cpp) ----------------------------------------------

hosts::Shown NowShowing();
bool NeedsPresent();
// Hands the page only the parts that changed since the last present; all
// of it when `whole`.
void Present(bool whole = false);
void UpdateCursor();
// The canvas placed, drawn whole, and its cursor made for the stage's size.
void Layout();

// ---- polls (poll.cpp) ----------------------------------------------------

// Called at the start of every mouse read the system makes.
void OnPoll(void*);
void ShowIdle(bool idle);
void ShowFieldFocus(bool focused);
// Waits out a replay's pause (its recording's pace), still presenting.
void Pause(hosts::Clock::time_point end);

// ---- the session (session.cpp) ---------------------------------------------

void StartRecordingRun();
// Hands the recording so far to the page; the file is whole at every entry.
void StopRecordingRun();
// After the poll's input went to the machine.
void RecordPoll();
// One tick of the replay, as the runner plays it; with none left the
// person goes on from here.
void ReplayTick();
// The replay ends (`how` as ReplayEnded takes it) and the page is told.
void EndReplay(const char* how);
// The file hook: each file the run reads goes into host.reads.
void OnFileRead(void*, std::string_view name, const std::string* bytes);
// Enters the run's folder: the folder of its own, or the person's.
void EnterRunFolder(bool own);
// Whether the script's leading comment lines hold kOwnFolderLine.
bool HoldsOwnFolderLine(std::string_view script);

// ---- the kept session (keep.cpp) -------------------------------------------

// At each start, after the machine's reset: the replay the page asked for
// plays, or with `resume` (the page's first start) the kept session plays
// back fast; the run enters its folder (its own for a script that names
// its files, a link, or the kept session of either); the new session is
// kept from here, headed by the files the replay names.
void StartKeepingRun(bool resume);
// After the poll's input went to the machine.
void KeepPoll();
// A file the run read for the first time: the kept session carries it,
// unless it names it already, so a file changed before the next visit does
// not change the resumed desktop.
void KeepFileRead(std::string_view name, const std::string* bytes);
// The desktop rests: the kept session goes to the browser if it grew.
void PersistKeptAtRest();
// The run ended; after a shut-down the session is kept as it stood before
// the input that shut the desktop down.
void EndKeepingRun(machine::EndReason reason);

}  // namespace webhost
