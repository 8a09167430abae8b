// The libretro core: the desktop as content of a libretro front end such
// as RetroArch. The front end calls retro_run once a frame; each frame gives
// the system one poll of the mouse (turns.h says how the system's own loop
// and the front end's calls take turns), with the frame's input handed
// over, and shows the screen with the pointer over it. Save states are the
// session's recording (saved_state.h), played back when one is loaded.
//
// Sections:
//   the core                  the one Core record, alive until retro_deinit
//   telling the person        the front end's log and on-screen messages
//   the recording             the session's recording, one poll at a time
//   the system's side         the poll hook the system's loop calls
//   runs                      starting a run and saying how it ended
//   the frame                 a frame's input handed over, the picture shown
//   save states               the recording as a state, checked before play
//   the libretro interface    the retro_* calls the front end makes
#include <libretro.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/common/showing.h"
#include "hosts/libretro/content.h"
#include "hosts/libretro/front_input.h"
#include "hosts/libretro/saved_state.h"
#include "hosts/libretro/turns.h"
#include "hosts/script/recorder.h"
#include "hosts/script/script.h"
#include "hosts/script/script_player.h"
#include "machine/host.h"

namespace retrohost {

namespace {

// ---- the core ---------------------------------------------------------------

using hosts::Error;

// The polls each frame runs. The system reacts to what a poll hands it
// before it polls again, so one a frame shows every change at the next
// frame; a press held for kButtonHold spans two frames, as a focus and
// the action after it need.
constexpr int kPollsPerFrame = 1;

struct KeyEvent {
  bool down;
  unsigned keycode;
  uint32_t character;
  uint16_t modifiers;
};

struct Core {
  retro_environment_t environment = nullptr;
  retro_video_refresh_t video = nullptr;
  retro_input_poll_t inputPoll = nullptr;
  retro_input_state_t inputState = nullptr;
  retro_log_printf_t log = nullptr;
  unsigned messageVersion = 0;

  std::filesystem::path folder;
  int folderFd = -1;  // the working folder, open for the core's life with the content
  std::unique_ptr<Turns> turns = std::make_unique<Turns>();
  CoreValues values;
  int pollsLeft = 0;
  // The keyboard callback's keys, taken into the queue at the next frame.
  std::mutex keysMutex;
  std::vector<KeyEvent> keys;
  // The session written down as it happens, into a file in memory.
  int recordingFd = -1;
  hosts::Recorder recorder;
  bool recordingLostSaid = false;
  std::unique_ptr<hosts::ScriptPlayer> replay;  // a loaded state being played back
  bool endSaid = false;
  // The front end said it takes states whose size changes; one that did
  // not may ask for the size once and keep to it.
  bool frontTakesAnySize = false;
  // A front end may call the core from more than one thread (RetroArch
  // loads a state from a task of its own); the calls that reach the system
  // take turns here.
  std::recursive_mutex calls;
  // The pictures handed to the front end take turns, and one is written
  // only when what is shown has changed: the front end may read the last
  // one after the frame (RetroArch saves a screenshot from it in a task of
  // its own), so a frame never writes into the picture it last had.
  hosts::PictureTurns pictures;
  hosts::PixelsWatch pixels;
  hosts::Presenting presenting;
  bool canDupe = false;  // the front end shows its last picture again when handed none
};

// The core lives from the front end's first call to retro_deinit. A front
// end may also end the process without retro_deinit, while the system's
// thread still waits on its turns and a thread of the front end's may still
// be saving a state: the core is then never destroyed, as an ordinary static
// would be at the process's exit under their feet.
alignas(Core) unsigned char coreStorage[sizeof(Core)];
Core* livingCore = nullptr;

Core& TheCore() {
  if (!livingCore) livingCore = new (coreStorage) Core;
  return *livingCore;
}

void EndTheCore() {
  if (!livingCore) return;
  livingCore->~Core();
  livingCore = nullptr;
}


// ---- telling the person ---------------------------------------------------

void Log(retro_log_level level, const std::string& text) {
  if (TheCore().log)
    TheCore().log(level, "egadesk: %s\n", text.c_str());
  else
    std::fprintf(stderr, "egadesk: %s\n", text.c_str());
}

// On the front end's screen and in its log.
void Say(retro_log_level level, const std::string& text) {
  Log(level, text);
  if (!TheCore().environment) return;
  std::string shown = "egadesk: " + text;
  if (TheCore().messageVersion >= 1) {
    retro_message_ext message{shown.c_str(), 6000, 3, level, RETRO_MESSAGE_TARGET_OSD,
                              RETRO_MESSAGE_TYPE_NOTIFICATION, -1};
    TheCore().environment(RETRO_ENVIRONMENT_SET_MESSAGE_EXT, &message);
  } else {
    retro_message message{shown.c_str(), 360};
    TheCore().environment(RETRO_ENVIRONMENT_SET_MESSAGE, &message);
  }
}

// ---- the recording --------------------------------------------------------

// The recording so far, with the idle polls the recorder has not written yet.
bool RecordingText(std::string& text) {
  if (!hosts::Recording(TheCore().recorder)) return false;
  text.resize(TheCore().recorder.bytes);
  if (pread(TheCore().recordingFd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) return false;
  if (TheCore().recorder.idle > 0) text += "idle " + std::to_string(TheCore().recorder.idle) + "\n";
  return true;
}

Error StartSessionRecording() {
  Core& core = TheCore();
  if (core.recordingFd < 0) core.recordingFd = memfd_create("egadesk-recording", MFD_CLOEXEC);
  if (core.recordingFd < 0 || ftruncate(core.recordingFd, 0) != 0)
    return Error("cannot keep the session for save states: " + machine::ErrorReason(errno));
  hosts::StopRecording(core.recorder);
  core.recordingLostSaid = false;
  return hosts::StartRecording(core.recorder, "/proc/self/fd/" + std::to_string(core.recordingFd));
}

void RecordPoll() {
  if (hosts::RecordPoll(TheCore().recorder) || TheCore().recordingLostSaid) return;
  TheCore().recordingLostSaid = true;
  Log(RETRO_LOG_WARN, "save states are off from here on: " + TheCore().recorder.error);
}

// ---- the system's side ------------------------------------------------------

// Called at the start of every mouse read the system makes, on its thread.
// While a loaded state is played back its polls run without a pause; then
// each frame's polls take the frame's input, and the last hands the turn back.
void OnPoll(void*) {
  if (TheCore().replay) {
    if (TheCore().replay->Tick()) {
      RecordPoll();
      return;
    }
    TheCore().replay.reset();
    TheCore().pollsLeft = 0;
  }
  if (TheCore().pollsLeft == 0) HandBack(*TheCore().turns);
  --TheCore().pollsLeft;
  hosts::ApplySteps(TheCore().values.input, FrameTime(TheCore().values.frame), kSurface, kSurface);
  RecordPoll();
}

// ---- runs -------------------------------------------------------------------

// A run from the machine's reset; with `replay`, played to where it ends
// before the front end goes on.
Error StartRun(std::unique_ptr<hosts::ScriptPlayer> replay) {
  StopSystem(*TheCore().turns);
  machine::ResetMachine();
  if (Error e = StartSessionRecording()) return e;
  TheCore().replay = std::move(replay);
  TheCore().endSaid = false;
  TheCore().presenting.mustPresent = true;
  int folder = dup(TheCore().folderFd);
  if (folder < 0) return Error("cannot open the folder " + TheCore().folder.string() + ": " + machine::ErrorReason(errno));
  StartSystem(*TheCore().turns, folder, OnPoll, nullptr);
  if (TheCore().replay) GiveTurn(*TheCore().turns);
  return Error();
}

// How the run ended, once: the desktop's shut-down ends the content; a
// start-up stop stays on the screen with its message.
void SayHowTheRunEnded() {
  if (!TheCore().turns->ended || TheCore().endSaid) return;
  TheCore().endSaid = true;
  if (!TheCore().turns->failure.empty()) {
    Say(RETRO_LOG_ERROR, "the desktop failed: " + TheCore().turns->failure);
    return;
  }
  std::string lines;
  for (int row = 0; row < machine::kTextRows; ++row)
    if (std::string line = machine::TextLine(row); !line.empty()) lines += (lines.empty() ? "" : " / ") + line;
  switch (TheCore().turns->end.reason) {
    case machine::EndReason::Exit:
      Log(RETRO_LOG_INFO, "the desktop shut down" + (lines.empty() ? "" : ": " + lines));
      TheCore().environment(RETRO_ENVIRONMENT_SHUTDOWN, nullptr);
      break;
    case machine::EndReason::Stop:
      Say(RETRO_LOG_ERROR, "the desktop stopped at start-up in " + TheCore().folder.string() + ": " + lines);
      break;
    case machine::EndReason::HostEnd: break;
  }
}

// ---- the frame ----------------------------------------------------------------

FrameInput ReadFrameInput() {
  auto state = [](unsigned device, unsigned id) { return TheCore().inputState(0, device, 0, id); };
  FrameInput in;
  in.mouseDx = state(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_X);
  in.mouseDy = state(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_Y);
  in.mouseLeft = state(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_LEFT) != 0;
  in.mouseRight = state(RETRO_DEVICE_MOUSE, RETRO_DEVICE_ID_MOUSE_RIGHT) != 0;
  in.pointerX = state(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_X);
  in.pointerY = state(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_Y);
  in.pointerPressed = state(RETRO_DEVICE_POINTER, RETRO_DEVICE_ID_POINTER_PRESSED) != 0;
  for (unsigned k = 0; k < kPolledKeys; ++k)
    if (PolledKey(k, false) || k == RETROK_LSHIFT || k == RETROK_RSHIFT)
      in.keys[k] = state(RETRO_DEVICE_KEYBOARD, k) != 0;
  return in;
}

void TakeCallbackKeys() {
  std::vector<KeyEvent> keys;
  {
    std::lock_guard lock(TheCore().keysMutex);
    keys.swap(TheCore().keys);
  }
  for (const KeyEvent& k : keys)
    QueueCallbackKey(TheCore().values.input, TheCore().values.devices, k.down, k.keycode, k.character, k.modifiers);
}

void OnKeyboard(bool down, unsigned keycode, uint32_t character, uint16_t modifiers) {
  std::lock_guard lock(TheCore().keysMutex);
  TheCore().keys.push_back(KeyEvent{down, keycode, character, modifiers});
}

void Present() {
  Core& core = TheCore();
  const hosts::Shown now = hosts::NowShowing(hosts::PixelsVersion(core.pixels));
  const bool changed = core.pictures.shown.empty() || hosts::NeedsPresent(core.presenting, now);
  if (!changed && core.canDupe) {
    core.video(nullptr, machine::kScreenWidth, machine::kScreenHeight, machine::kScreenWidth * sizeof(uint32_t));
    return;
  }
  if (changed) {
    hosts::FillPicture(core.pictures.filling, hosts::kArgbColours);
    (void)hosts::TakeTurn(core.pictures);  // every row goes to the front end
    hosts::Presented(core.presenting, now);
  }
  core.video(core.pictures.shown.data(), machine::kScreenWidth, machine::kScreenHeight,
             machine::kScreenWidth * sizeof(uint32_t));
}

// ---- save states ----------------------------------------------------------------

// A recording a state may hold: input, idles and waits; a capture entry
// would write files wherever it names, and no state of this core holds one.
Error PlayableRecording(const std::string& recording) {
  std::vector<hosts::ScriptEntry> entries;
  if (Error e = hosts::ParseScript(recording, entries)) return e;
  for (const hosts::ScriptEntry& e : entries)
    if (e.kind == hosts::ScriptEntry::Kind::Snap || e.kind == hosts::ScriptEntry::Kind::State)
      return Error("script line " + std::to_string(e.line) + ": a state holds no captures");
  return Error();
}

std::string SavedState() {
  std::string recording;
  if (!RecordingText(recording)) return "";
  return EncodeState(TheCore().values, recording);
}

}  // namespace

}  // namespace retrohost

using retrohost::TheCore;

// ---- the libretro interface -------------------------------------------------------

extern "C" {

RETRO_API unsigned retro_api_version(void) { return RETRO_API_VERSION; }

RETRO_API void retro_set_environment(retro_environment_t environment) {
  TheCore().environment = environment;
  bool noContent = true;
  environment(RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noContent);
  retro_log_callback log{};
  TheCore().log = environment(RETRO_ENVIRONMENT_GET_LOG_INTERFACE, &log) ? log.log : nullptr;
  if (!environment(RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION, &TheCore().messageVersion)) TheCore().messageVersion = 0;
  bool dupe = false;
  TheCore().canDupe = environment(RETRO_ENVIRONMENT_GET_CAN_DUPE, &dupe) && dupe;
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) { TheCore().video = video; }
RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}
RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t) {}
RETRO_API void retro_set_input_poll(retro_input_poll_t poll) { TheCore().inputPoll = poll; }
RETRO_API void retro_set_input_state(retro_input_state_t state) { TheCore().inputState = state; }
RETRO_API void retro_set_controller_port_device(unsigned, unsigned) {}

RETRO_API void retro_init(void) {}

RETRO_API void retro_deinit(void) {
  retro_unload_game();
  retrohost::EndTheCore();
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
  std::memset(info, 0, sizeof *info);
  info->library_name = "egadesk";
  info->library_version = hosts::kVersion;
  info->valid_extensions = "cfg|zep";
  info->need_fullpath = true;
  info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
  std::memset(info, 0, sizeof *info);
  info->geometry.base_width = info->geometry.max_width = machine::kScreenWidth;
  info->geometry.base_height = info->geometry.max_height = machine::kScreenHeight;
  info->geometry.aspect_ratio = static_cast<float>(hosts::kAspectWidth) / hosts::kAspectHeight;
  info->timing.fps = retrohost::kFramesPerSecond;
  info->timing.sample_rate = 48000;  // the desktop makes no sound
}

RETRO_API bool retro_load_game(const retro_game_info* game) {
  std::lock_guard calls(TheCore().calls);
  using namespace retrohost;
  retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
  if (!TheCore().environment(RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) {
    Say(RETRO_LOG_ERROR, "the front end does not show XRGB8888 pictures");
    return false;
  }
  if (hosts::Error e = OpenWorkingFolder(game && game->path ? game->path : "", ExamplesBesideCore(),
                                         TheCore().folder, TheCore().folderFd)) {
    Say(RETRO_LOG_ERROR, e.Message());
    return false;
  }
  TheCore().values = CoreValues{};
  if (hosts::Error e = StartRun(nullptr)) {
    Say(RETRO_LOG_ERROR, e.Message());
    retro_unload_game();
    return false;
  }
  uint64_t quirks = RETRO_SERIALIZATION_QUIRK_CORE_VARIABLE_SIZE;
  TheCore().frontTakesAnySize = TheCore().environment(RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS, &quirks) &&
                           (quirks & RETRO_SERIALIZATION_QUIRK_FRONT_VARIABLE_SIZE);
  retro_keyboard_callback keyboard{OnKeyboard};
  TheCore().environment(RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK, &keyboard);
  Log(RETRO_LOG_INFO, "the desktop runs in " + TheCore().folder.string());
  return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) { return false; }

RETRO_API void retro_unload_game(void) {
  std::lock_guard calls(TheCore().calls);
  using namespace retrohost;
  StopSystem(*TheCore().turns);
  hosts::StopRecording(TheCore().recorder);
  TheCore().replay.reset();
  for (int* fd : {&TheCore().recordingFd, &TheCore().folderFd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

RETRO_API void retro_reset(void) {
  std::lock_guard calls(TheCore().calls);
  using namespace retrohost;
  if (TheCore().folderFd < 0) return;
  TheCore().values = CoreValues{};
  if (hosts::Error e = StartRun(nullptr)) Say(RETRO_LOG_ERROR, e.Message());
}

RETRO_API void retro_run(void) {
  std::lock_guard calls(TheCore().calls);
  using namespace retrohost;
  TheCore().inputPoll();
  TakeCallbackKeys();
  QueueFrame(TheCore().values.input, TheCore().values.devices, ReadFrameInput());
  if (Running(*TheCore().turns)) {
    ++TheCore().values.frame;
    TheCore().pollsLeft = kPollsPerFrame;
    GiveTurn(*TheCore().turns);
  }
  SayHowTheRunEnded();
  Present();
}

// The state's length, or for a front end that may keep to the size it was
// told, the length rounded up to a whole number of blocks: the recording
// grows by a few bytes for each change of the input, so the size it is told
// holds for a long session.
RETRO_API size_t retro_serialize_size(void) {
  std::lock_guard calls(TheCore().calls);
  constexpr size_t kBlock = size_t{1} << 20;
  size_t size = retrohost::SavedState().size();
  if (size == 0 || TheCore().frontTakesAnySize) return size;
  return (size / kBlock + 1) * kBlock;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
  std::lock_guard calls(TheCore().calls);
  std::string state = retrohost::SavedState();
  if (state.empty() || state.size() > size) return false;
  std::memcpy(data, state.data(), state.size());
  std::memset(static_cast<char*>(data) + state.size(), 0, size - state.size());
  return true;
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
  std::lock_guard calls(TheCore().calls);
  using namespace retrohost;
  if (TheCore().folderFd < 0) return false;
  CoreValues values;
  std::string recording;
  auto player = std::make_unique<hosts::ScriptPlayer>();
  hosts::Error e = DecodeState({static_cast<const uint8_t*>(data), size}, values, recording);
  if (!e) e = PlayableRecording(recording);
  if (!e) e = player->Load(recording);
  if (e) {
    Say(RETRO_LOG_ERROR, "cannot load the state: " + e.Message());
    return false;
  }
  TheCore().values = std::move(values);
  if (hosts::Error e = StartRun(std::move(player))) {
    Say(RETRO_LOG_ERROR, "cannot load the state: " + e.Message());
    return false;
  }
  Log(RETRO_LOG_INFO, "loaded a state: the session played back to frame " + std::to_string(TheCore().values.frame));
  SayHowTheRunEnded();
  return true;
}

RETRO_API void retro_cheat_reset(void) {}
RETRO_API void retro_cheat_set(unsigned, bool, const char*) {}
RETRO_API unsigned retro_get_region(void) { return RETRO_REGION_NTSC; }
RETRO_API void* retro_get_memory_data(unsigned) { return nullptr; }
RETRO_API size_t retro_get_memory_size(unsigned) { return 0; }

}  // extern "C"
