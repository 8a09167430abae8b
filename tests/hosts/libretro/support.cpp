// The front end the core's tests share (support.h says what it gives).
//
// Sections:
//   the front end's callbacks   log, environment, video and input answered for the core
//   the runner and the road     the runner's picture, and the load road driven
//   scratch folders             folders of examples made and removed
//   the front end               the core loaded over dlopen, run, typed to, serialized
#include "hosts/libretro/support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdarg>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "hosts/common/showing.h"
#include "hosts/headless/runner.h"
#include "machine/host.h"

namespace coretest {

namespace fs = std::filesystem;

namespace {

// ---- the front end's callbacks ------------------------------------------------

FrontEnd* current = nullptr;

// The text goes through a fixed buffer, so a message longer than 2047 characters is kept cut
// short. Like the other callbacks it finds its front end through `current`, which must be set
// whenever the core can call.
void OnLog(retro_log_level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  char text[2048];
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  current->logs.emplace_back(text);
}

// False is the answer to every command not listed, which libretro takes as "not supported".
bool OnEnvironment(unsigned command, void* data) {
  FrontEnd& f = *current;
  switch (command) {
    case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
      // OnVideo reads four bytes a pixel, so any other format is refused here.
      return *static_cast<retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
      f.noGame = *static_cast<bool*>(data);
      return true;
    case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
      static_cast<retro_log_callback*>(data)->log = OnLog;
      return true;
    case RETRO_ENVIRONMENT_GET_CAN_DUPE:  // a frame without a picture shows the last again
      *static_cast<bool*>(data) = true;
      return true;
    case RETRO_ENVIRONMENT_GET_MESSAGE_INTERFACE_VERSION:
      *static_cast<unsigned*>(data) = 1;
      return true;
    case RETRO_ENVIRONMENT_SET_MESSAGE_EXT:
      f.messages.emplace_back(static_cast<const retro_message_ext*>(data)->msg);
      return true;
    case RETRO_ENVIRONMENT_SET_KEYBOARD_CALLBACK:
      f.keyboard = static_cast<retro_keyboard_callback*>(data)->callback;
      return true;
    case RETRO_ENVIRONMENT_SET_SERIALIZATION_QUIRKS:
      // The core's own bits are copied before the front end adds its bit to the same word; the
      // other way round, `quirks` would hold both.
      f.quirks = *static_cast<uint64_t*>(data);
      *static_cast<uint64_t*>(data) |= RETRO_SERIALIZATION_QUIRK_FRONT_VARIABLE_SIZE;
      return true;
    case RETRO_ENVIRONMENT_SHUTDOWN:
      f.shutDown = true;
      return true;
    default: return false;
  }
}

void OnVideo(const void* data, unsigned width, unsigned height, size_t pitch) {
  FrontEnd& f = *current;
  // Counted before the null check: a repeated frame raises `frames` but leaves the last picture
  // and its size standing.
  ++f.frames;
  if (!data) return;
  f.width = width, f.height = height;
  f.frame.resize(static_cast<size_t>(width) * height);
  // `pitch` is in bytes and may exceed the row's width, so rows are found by pitch / 4 and stored
  // without padding. The mask drops the unused top byte, which would otherwise spoil comparisons
  // with RunnerPicture.
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      f.frame[y * width + x] = static_cast<const uint32_t*>(data)[y * pitch / 4 + x] & 0xFFFFFF;
}

int16_t Answer(unsigned port, unsigned device, unsigned id) {
  FrontEnd& f = *current;
  if (port != 0) return 0;
  switch (device) {
    case RETRO_DEVICE_MOUSE:
      switch (id) {
        // Reading a step clears it, so a second question in the same frame, or a later frame
        // without a move, gets 0.
        case RETRO_DEVICE_ID_MOUSE_X: return std::exchange(f.mouseDx, 0);
        case RETRO_DEVICE_ID_MOUSE_Y: return std::exchange(f.mouseDy, 0);
        case RETRO_DEVICE_ID_MOUSE_LEFT: return f.mouseLeft;
        case RETRO_DEVICE_ID_MOUSE_RIGHT: return f.mouseRight;
        default: return 0;
      }
    case RETRO_DEVICE_POINTER:
      switch (id) {
        case RETRO_DEVICE_ID_POINTER_X: return f.pointerX;
        case RETRO_DEVICE_ID_POINTER_Y: return f.pointerY;
        case RETRO_DEVICE_ID_POINTER_PRESSED: return f.pointerPressed;
        default: return 0;
      }
    case RETRO_DEVICE_KEYBOARD: return id < f.keys.size() && f.keys[id];
    default: return 0;
  }
}

int16_t OnInputState(unsigned port, unsigned device, unsigned, unsigned id) {
  int16_t answer = Answer(port, device, id);
  // Zeros for unknown ports, devices and ids are recorded too, since a movie is matched to the
  // core's questions by order alone.
  current->movie.push_back(answer);
  return answer;
}

}  // namespace

// ---- the runner and the road --------------------------------------------------

Picture RunnerPicture(const fs::path& folder, const std::string& script) {
  fs::path before = fs::current_path();
  // The script runs with `folder` as the working folder. That setting belongs to the whole
  // process, so it is put back afterwards.
  fs::current_path(folder);
  headless::RunScript(script, headless::Options{});
  fs::current_path(before);
  Picture picture(machine::ScreenPixels().size());
  hosts::FillPicture(picture, hosts::kArgbColours);
  for (uint32_t& p : picture) p &= 0xFFFFFF;
  return picture;
}

::testing::AssertionResult SamePicture(const Picture& actual, const Picture& expected) {
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sizes differ: " << actual.size() << " and " << expected.size();
  size_t differing = 0, first = 0;
  // Walking from the end makes the last assignment to `first` the lowest differing index. Index
  // 1290, for example, is reported as (10, 2) on rows of 640.
  for (size_t i = actual.size(); i-- > 0;)
    if (actual[i] != expected[i]) ++differing, first = i;
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at (" << first % 640 << ", "
                                       << first / 640 << "): " << std::hex << actual[first] << " against "
                                       << expected[first];
}

bool AnyHolds(const std::vector<std::string>& lines, const std::string& part) {
  for (const std::string& line : lines)
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// The waits match those of kLoadRoadScript, so a change to a place or a wait belongs in both. With
// the mouse, each move also runs one frame of its own inside MoveMouseTo.
void DriveLoadRoad(FrontEnd& front, Pointing pointing, Typing typing) {
  auto pointAt = [&](int x, int y) {
    if (pointing == Pointing::Pointer) front.PointAt(x, y);
    else front.MoveMouseTo(x, y);
  };
  auto pressLeft = [&](bool down) {
    if (pointing == Pointing::Pointer) front.pointerPressed = down;
    else front.mouseLeft = down;
  };
  pointAt(400, 100);
  front.Run(2);
  front.mouseRight = true;  // the menu opens at the pointer
  front.Run(3);
  front.mouseRight = false;
  front.Run(2);
  pointAt(420, 114);  // over "Load"
  front.Run(2);
  // The menu takes the mouse's buttons in both pointing modes; `pointing` decides the left press
  // only from the dialog on.
  front.mouseLeft = true;  // a choice is made on the press
  front.Run(3);
  front.mouseLeft = false;
  front.Run(3);
  pointAt(120, 110);  // the dialog's field: the first press focuses the dialog, the held one the field
  pressLeft(true);
  front.Run(4);
  pressLeft(false);
  front.Run(2);
  // Both ways give HELX, take the X back and add LO, leaving HELLO. TypeKey runs no frame itself,
  // so the Backspace needs its own Run, while Type and PressKeys run theirs.
  if (typing == Typing::Callback) {
    front.Type("HELX");
    front.TypeKey(RETROK_BACKSPACE, 8);
    front.Run();
    front.Type("LO");
  } else {
    front.PressKeys("HELX\bLO");
  }
  pointAt(135, 128);  // RUN
  pressLeft(true);
  front.Run(4);
  pressLeft(false);
  front.Run(10);
}

const char* const kLoadRoadScript =
    "move 400 100\nidle 2\npress right\nidle 3\nrelease right\nidle 2\n"
    "move 420 114\nidle 2\npress left\nidle 3\nrelease left\nidle 3\n"
    "move 120 110\npress left\nidle 4\nrelease left\nidle 2\n"
    "type HELX\nkey Backspace\ntype LO\n"
    "move 135 128\npress left\nidle 4\nrelease left\nidle 10\n";

// ---- scratch folders ----------------------------------------------------------

ScratchFolder::ScratchFolder() {
  // mkdtemp writes the folder's real name over the six X's, so it needs a string it may change,
  // and `path` is taken only after it succeeds.
  std::string pattern = (fs::temp_directory_path() / "egadesk-core-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch folder");
  path = pattern;
  fs::copy(fs::path(EGADESK_SOURCE_DIR) / "examples", path, fs::copy_options::recursive);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // A test may have taken the owner's rights from the folder, and without them its entries could
  // not be removed. The error codes keep the destructor from throwing.
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

void ScratchFolder::Write(const std::string& name, const std::string& text) const {
  std::ofstream(path / name, std::ios::binary) << text;
}

// ---- the front end ------------------------------------------------------------

// The smallest value that lands on `place` of `length` places: values run
// over 0xFFFF steps, more than one a place.
static int16_t PointerValue(int place, int length) {
  // Adding length - 1 rounds the division up. Column 320 of 640 gives 32768, so the value 1;
  // rounding down would give 0, which falls just short in column 319. `place` must stay below
  // `length`, or the result passes the top of int16_t.
  long value = (static_cast<long>(place) * 0xFFFF + length - 1) / length;
  return static_cast<int16_t>(value - 0x7FFF);
}

int16_t PointerX(int screenX) { return PointerValue(screenX, 640); }

// The surface row at the middle of the screen row.
static int SurfaceY(int screenY) { return static_cast<int>(std::floor((screenY + 0.5) * 480 / 350)); }

// Row 100 is first taken to surface row 137 (100.5 * 480 / 350, rounded down), then to a pointer
// value over 480 places.
int16_t PointerY(int screenY) { return PointerValue(SurfaceY(screenY), 480); }

void FrontEnd::MoveMouseTo(int screenX, int screenY) {
  // Steps count from where the last move ended: from the starting 320, 240 to screen point 400,
  // 100 they are 80 and -103. The frame run at the end lets the core read them before another move
  // overwrites them.
  mouseDx = static_cast<int16_t>(screenX - mouseAtX);
  mouseDy = static_cast<int16_t>(SurfaceY(screenY) - mouseAtY);
  mouseAtX = screenX, mouseAtY = SurfaceY(screenY);
  Run();
}

template <typename F>
F FrontEnd::Find(const char* name) {
  void* symbol = dlsym(handle, name);
  if (!symbol) throw std::runtime_error(std::string("the core lacks ") + name);
  return reinterpret_cast<F>(symbol);
}

FrontEnd::FrontEnd() {
  if (current) throw std::runtime_error("one front end at a time");
  // Set before the core is loaded, because the callbacks handed over below reach this object
  // through it.
  current = this;
  handle = dlopen(EGADESK_CORE, RTLD_NOW | RTLD_LOCAL);
  if (!handle) throw std::runtime_error(std::string("cannot load the core: ") + dlerror());
  // The environment callback comes first and retro_init last, as libretro asks, so the core can
  // already question the front end while it starts.
  Find<void (*)(retro_environment_t)>("retro_set_environment")(OnEnvironment);
  Find<void (*)(retro_video_refresh_t)>("retro_set_video_refresh")(OnVideo);
  // Nothing to poll: the input already stands in the fields that Answer reads.
  Find<void (*)(retro_input_poll_t)>("retro_set_input_poll")([] {});
  Find<void (*)(retro_input_state_t)>("retro_set_input_state")(OnInputState);
  Find<void (*)(retro_audio_sample_t)>("retro_set_audio_sample")([](int16_t, int16_t) {});
  // Returning `n` reports every audio frame as taken, so none is left for the core to offer again.
  Find<void (*)(retro_audio_sample_batch_t)>("retro_set_audio_sample_batch")(
      [](const int16_t*, size_t n) { return n; });
  Find<void (*)()>("retro_init")();
}

FrontEnd::~FrontEnd() {
  // A game is unloaded only if the last Load succeeded. `current` is cleared after the core is
  // closed, since its callbacks may still come during unload and deinit.
  if (loaded_) Find<void (*)()>("retro_unload_game")();
  Find<void (*)()>("retro_deinit")();
  dlclose(handle);
  current = nullptr;
}

bool FrontEnd::Load(const char* content) {
  // Only the path is given, with no bytes, so the core has to read the content itself.
  retro_game_info game{content, nullptr, 0, nullptr};
  loaded_ = Find<bool (*)(const retro_game_info*)>("retro_load_game")(content ? &game : nullptr);
  return loaded_;
}

void FrontEnd::Run(int count) {
  auto run = Find<void (*)()>("retro_run");
  for (int i = 0; i < count; ++i) run();
}

void FrontEnd::TypeKey(unsigned keycode, uint32_t character, uint16_t modifiers) {
  // `keyboard` is null until the core registers its callback through OnEnvironment, so no key can
  // be typed this way before that. The release carries no character, so the key types once.
  keyboard(true, keycode, character, modifiers);
  keyboard(false, keycode, 0, modifiers);
}

void FrontEnd::Type(const std::string& ascii) {
  for (char c : ascii) {
    // libretro's key codes for letters are the lower-case ones: 'H' goes out as key 'h' with
    // character 'H' and Shift. Other signs pass their own code without Shift.
    unsigned keycode = c >= 'A' && c <= 'Z' ? static_cast<unsigned>(c - 'A' + 'a') : static_cast<unsigned char>(c);
    TypeKey(keycode, static_cast<unsigned char>(c), c >= 'A' && c <= 'Z' ? RETROKMOD_SHIFT : 0);
    Run();
  }
}

void FrontEnd::Reset(FrontEnd& front) { front.Find<void (*)()>("retro_reset")(); }

void FrontEnd::PressKeys(const std::string& ascii) {
  for (char c : ascii) {
    bool capital = c >= 'A' && c <= 'Z';
    keys[RETROK_LSHIFT] = capital;
    unsigned key = capital ? static_cast<unsigned>(c - 'A' + 'a') : static_cast<unsigned char>(c);
    keys[c == '\b' ? unsigned{RETROK_BACKSPACE} : key] = true;
    Run();
    // The frame with all keys up separates the presses; without it a doubled letter would look
    // like one key held. It lifts Shift too, along with any key the caller had set.
    keys.assign(keys.size(), false);
    Run();
  }
}

std::string FrontEnd::Serialize() {
  size_t size = Find<size_t (*)()>("retro_serialize_size")();
  std::string state(size, '\0');
  // An empty string means failure, whether the core gave a size of zero or refused to write its
  // state.
  if (size == 0 || !Find<bool (*)(void*, size_t)>("retro_serialize")(state.data(), state.size())) return "";
  return state;
}

bool FrontEnd::Unserialize(const std::string& state) {
  return Find<bool (*)(const void*, size_t)>("retro_unserialize")(state.data(), state.size());
}

}  // namespace coretest
