// What the core's tests share: a small libretro front end over dlopen that
// loads the built core and hands it input frame by frame, the runner's
// screen for the same input, and scratch folders of examples.
#pragma once

#include <gtest/gtest.h>
#include <libretro.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace coretest {

// The screen with the pointer over it, 0x00RRGGBB per pixel, as the core
// shows a frame.
using Picture = std::vector<uint32_t>;

// The runner's screen with its pointer after playing `script` in `folder`.
Picture RunnerPicture(const std::filesystem::path& folder, const std::string& script);

// Equal pictures, or how many pixels differ and where the first does.
::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected);

// True when any of `lines` holds `part`.
bool AnyHolds(const std::vector<std::string>& lines, const std::string& part);

// The Load road on the demo desktop, as the front end's input and as a
// runner's script: a right press held on the desktop opens the menu,
// "Load" is chosen with the left button, the dialog's field is clicked and
// HELLO typed (a slip mended with Backspace), and RUN pressed. The left
// presses come from the pointer (as a finger's) or the mouse; the name is
// typed through the keyboard callback, or as held keys the core polls.
// A movie for RetroArch's null input driver uses the mouse and polled keys:
// once the movie ends, that driver reads every device as at rest, so
// nothing changes after it.
enum class Pointing { Pointer, Mouse };
enum class Typing { Callback, Polled };
void DriveLoadRoad(class FrontEnd& front, Pointing pointing = Pointing::Pointer, Typing typing = Typing::Callback);
extern const char* const kLoadRoadScript;

// A folder of its own holding a copy of the examples, removed at the end.
struct ScratchFolder {
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  std::filesystem::path path;
  void Write(const std::string& name, const std::string& text) const;
};

// The pointer's value for a screen column or row, as the front end gives
// it over the whole picture (-0x7FFF to 0x7FFF, the picture standing for a
// 640 x 480 surface that the screen's 350 rows fill).
int16_t PointerX(int screenX);
int16_t PointerY(int screenY);

// The core loaded into this process. One at a time: libretro's callbacks
// carry no context.
class FrontEnd {
 public:
  FrontEnd();
  ~FrontEnd();
  FrontEnd(const FrontEnd&) = delete;
  FrontEnd& operator=(const FrontEnd&) = delete;

  // retro_load_game with the content path, or with no content for nullptr.
  bool Load(const char* content);
  // Runs frames with the input as it stands.
  void Run(int frames = 1);

  // The input the following frames read.
  int16_t mouseDx = 0, mouseDy = 0;  // read once, then back to 0
  bool mouseLeft = false, mouseRight = false;
  int16_t pointerX = 0, pointerY = 0;
  bool pointerPressed = false;
  std::vector<bool> keys = std::vector<bool>(RETROK_LAST);

  void PointAt(int screenX, int screenY) {
    pointerX = PointerX(screenX);
    pointerY = PointerY(screenY);
  }
  // Moves the mouse by the steps that bring it over the screen point and
  // runs a frame; the mouse starts in the middle of the picture.
  void MoveMouseTo(int screenX, int screenY);
  int mouseAtX = 320, mouseAtY = 240;  // where the mouse's steps have brought it, on the 640 x 480 surface
  // The keyboard callback, as the front end calls it for a key press and
  // its release, `character` being what the key types (0 for none).
  void TypeKey(unsigned keycode, uint32_t character, uint16_t modifiers = 0);
  void Type(const std::string& ascii);
  // The same as keys held for a frame each, Shift with the capitals.
  void PressKeys(const std::string& ascii);

  // retro_reset, the front end's own restart.
  static void Reset(FrontEnd& front);
  std::string Serialize();
  bool Unserialize(const std::string& state);

  void* handle = nullptr;
  retro_keyboard_event_t keyboard = nullptr;
  Picture frame;
  unsigned width = 0, height = 0, frames = 0;
  bool shutDown = false;
  uint64_t quirks = 0;
  bool noGame = false;
  std::vector<std::string> messages, logs;
  // Every input_state answer in the order the core asked: a movie of the
  // session as RetroArch's BSV movies hold one.
  std::vector<int16_t> movie;

 private:
  template <typename F>
  F Find(const char* name);
  bool loaded_ = false;
};

}  // namespace coretest
