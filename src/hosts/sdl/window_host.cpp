#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hosts/common/layout.h"
#include "hosts/common/pointer.h"
#include "hosts/common/run_system.h"
#include "hosts/common/showing.h"
#include "hosts/sdl/input_queue.h"
#include "hosts/sdl/keymap.h"
#include "hosts/sdl/screenshot.h"
#include "hosts/sdl/session.h"
#include "hosts/sdl/window_icon.h"
#include "hosts/sdl/x11_window.h"
#include "machine/host.h"

namespace sdlhost {

namespace {

using std::chrono::milliseconds;

// Host events are fetched at most this often while the system is busy.
constexpr auto kPumpGap = std::chrono::microseconds(100);
// Presents come at most once per display frame: more could never be seen.
// Displays that do not tell their rate count as 60 Hz.
constexpr int kAssumedRefreshHz = 60;
constexpr int kLongestWaitMs = 1000;
// The window is no smaller than the whole picture at half size, at which the
// smallest letters still stand apart.
constexpr int kMinimumWidth = hosts::kBaseWidth / 2, kMinimumHeight = hosts::kBaseHeight / 2;
// A host message (a screenshot saved or not) stands this long in the title.
constexpr auto kTitleNoteShown = std::chrono::seconds(4);
constexpr const char* kTitle = "egadesk";

struct Host {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* screen = nullptr;  // 640 x 350: the screen with the pointer over it
  SDL_Texture* scaled = nullptr;  // the screen enlarged by whole factors, nearest-neighbour
  Size scaledSize;
  int maxTexture = 0;
  std::vector<uint32_t> picture;
  std::vector<uint32_t> presentedPicture;  // what the texture holds, so a present updates only changed rows
  bool scaledFresh = true;                 // the enlarged copy holds nothing yet: the next present fills it whole
  hosts::PixelsWatch pixels;  // the screen's version rises only when its pixels differ
  // The desktop's pointer as the window's own cursor, at the picture's
  // size; null where the display takes no such cursor, and the pointer is
  // then painted into the picture.
  SDL_Cursor* desktopCursor = nullptr;
  Size cursorMadeFor;
  enum class Cursor { Unset, Arrow, Desktop, None } cursorShown = Cursor::Unset;

  InputQueue input;
  Clock::time_point lastPump, lastPresent;
  Clock::duration presentGap = std::chrono::microseconds(1000000 / kAssumedRefreshHz);
  bool quit = false;
  hosts::Presenting presenting;
  // Fullscreen the host makes itself where no window manager would: the
  // window moved and sized over the whole display, and where it stood before.
  bool ownFullscreen = false;
  SDL_Rect windowed{};
  Clock::time_point titleNoteEnds = Clock::time_point::max();  // max: the title is plain
  std::string plainTitle = kTitle;  // the title between notes
};

Host host;

Size WindowPoints() {
  Size s;
  SDL_GetWindowSize(host.window, &s.w, &s.h);
  return s;
}

Size DrawablePixels() {
  Size s;
  SDL_GetRendererOutputSize(host.renderer, &s.w, &s.h);
  return s;
}

// The pointer is painted into the picture while a replay moves it (the
// person's mouse is elsewhere then) or where the display takes no cursor of
// the picture's size; otherwise the window's cursor is the pointer, and
// moving the mouse costs no present.
bool PaintsPointer() { return host.desktopCursor == nullptr || Replaying(); }

hosts::Shown NowShowing() { return hosts::NowShowing(hosts::PixelsVersion(host.pixels), PaintsPointer()); }

bool NeedsPresent() { return hosts::NeedsPresent(host.presenting, NowShowing()); }

// ---- the picture --------------------------------------------------------

// The enlarged copy follows the destination's size; it is made again after
// a resize or when the renderer lost its targets.
SDL_Texture* ScaledTexture(Rect destination) {
  Size wanted = PrescaleSize(destination, host.maxTexture);
  if (host.scaled && wanted == host.scaledSize) return host.scaled;
  if (host.scaled) SDL_DestroyTexture(host.scaled);
  host.scaled = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, wanted.w, wanted.h);
  host.scaledSize = wanted;
  host.scaledFresh = true;
  if (host.scaled) SDL_SetTextureScaleMode(host.scaled, SDL_ScaleModeLinear);
  return host.scaled;
}

// The picture into the texture, only the rows that changed since the last
// present; the rows it updated, or all of them after the texture was lost.
hosts::Rows UpdateScreenTexture() {
  host.picture.resize(machine::ScreenPixels().size());  // the two buffers take turns
  hosts::FillPicture(host.picture, hosts::kArgbColours, PaintsPointer());
  hosts::Rows rows = hosts::ChangedRows(host.presentedPicture, host.picture);
  if (!rows.Empty()) {
    constexpr int kRowBytes = machine::kScreenWidth * sizeof(uint32_t);
    SDL_Rect band{0, rows.first, machine::kScreenWidth, rows.last - rows.first + 1};
    SDL_UpdateTexture(host.screen, &band, &host.picture[static_cast<size_t>(rows.first) * machine::kScreenWidth],
                      kRowBytes);
  }
  host.presentedPicture.swap(host.picture);
  return rows;
}

// The changed band enlarged into the whole-factor copy, which keeps the
// rest from earlier presents; a fresh copy, or one held to the renderer's
// texture limit (no whole factor then), is filled whole.
void UpdateScaledTexture(hosts::Rows rows) {
  const int factor = host.scaledSize.h / machine::kScreenHeight;
  if (host.scaledFresh || factor * machine::kScreenHeight != host.scaledSize.h) rows = {0, machine::kScreenHeight - 1};
  host.scaledFresh = false;
  if (rows.Empty()) return;
  SDL_Rect from{0, rows.first, machine::kScreenWidth, rows.last - rows.first + 1};
  SDL_Rect to{0, rows.first * factor, host.scaledSize.w, from.h * factor};
  if (factor * machine::kScreenHeight != host.scaledSize.h) SDL_RenderCopy(host.renderer, host.screen, nullptr, nullptr);
  else SDL_RenderCopy(host.renderer, host.screen, &from, &to);
}

// Nearest-neighbour up to whole factors, then smooth to the 4:3 rectangle.
void Present() {
  hosts::Rows rows = UpdateScreenTexture();
  Rect d = DestinationRect(DrawablePixels());
  SDL_Rect destination{d.x, d.y, d.w, d.h};
  SDL_Texture* scaled = SDL_RenderTargetSupported(host.renderer) ? ScaledTexture(d) : nullptr;
  if (scaled && SDL_SetRenderTarget(host.renderer, scaled) == 0) {
    UpdateScaledTexture(rows);
    SDL_SetRenderTarget(host.renderer, nullptr);
  } else {
    scaled = host.screen;
  }
  SDL_SetRenderDrawColor(host.renderer, 0, 0, 0, 255);
  SDL_RenderClear(host.renderer);
  SDL_RenderCopy(host.renderer, scaled, nullptr, &destination);
  SDL_RenderPresent(host.renderer);
  hosts::Presented(host.presenting, NowShowing());
  host.lastPresent = Clock::now();
}

// ---- host events --------------------------------------------------------

// Without a window manager nobody frames the window, so placing it over the
// whole display is fullscreen; SDL's own request would change only what SDL
// believes the window's size to be.
void EnterOwnFullscreen() {
  SDL_Rect display{};
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(host.window), &display) != 0) return;
  SDL_GetWindowPosition(host.window, &host.windowed.x, &host.windowed.y);
  SDL_GetWindowSize(host.window, &host.windowed.w, &host.windowed.h);
  SDL_SetWindowBordered(host.window, SDL_FALSE);
  SDL_SetWindowPosition(host.window, display.x, display.y);
  SDL_SetWindowSize(host.window, display.w, display.h);
  host.ownFullscreen = true;
}

void LeaveOwnFullscreen() {
  SDL_SetWindowSize(host.window, host.windowed.w, host.windowed.h);
  SDL_SetWindowPosition(host.window, host.windowed.x, host.windowed.y);
  SDL_SetWindowBordered(host.window, SDL_TRUE);
  host.ownFullscreen = false;
}

void ToggleFullscreen() {
  if (host.ownFullscreen)
    LeaveOwnFullscreen();
  else if (SDL_GetWindowFlags(host.window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
    SDL_SetWindowFullscreen(host.window, 0);
  else if (WindowManagerRuns(host.window))
    SDL_SetWindowFullscreen(host.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  else
    EnterOwnFullscreen();
  host.presenting.mustPresent = true;
}

// Standard error is not where a person at the window looks, so a host
// message also stands in the title for a moment.
void ShowInTitle(const std::string& note) {
  SDL_SetWindowTitle(host.window, (std::string(kTitle) + " - " + note).c_str());
  host.titleNoteEnds = Clock::now() + kTitleNoteShown;
}

void EndTitleNoteWhenDue(Clock::time_point now) {
  if (now < host.titleNoteEnds) return;
  SDL_SetWindowTitle(host.window, host.plainTitle.c_str());
  host.titleNoteEnds = Clock::time_point::max();
}

void Screenshot() {
  std::string saved;
  hosts::Error error = SaveScreenshot(saved);
  std::string note = error ? "screenshot failed: " + error.Message() : "screen saved as " + saved;
  std::fprintf(stderr, "egadesk: %s\n", note.c_str());
  ShowInTitle(note);
  if (std::string stopped = error ? "" : SessionSnap(saved); !stopped.empty()) ShowInTitle(stopped);
}

void DoHostKey(HostKey key) {
  if (key == HostKey::ToggleFullscreen) ToggleFullscreen();
  if (key == HostKey::Screenshot) Screenshot();
}

// True when the key belonged to the host.
bool HandleHostKey(const SDL_KeyboardEvent& key) {
  HostKey host = HostKeyFor(key.keysym.sym, key.keysym.mod);
  if (!key.repeat) DoHostKey(host);
  return host != HostKey::None;
}

// Closing ends the run; anything else (exposed, resized, restored, ...)
// draws the window again.
void HandleWindowEvent(const SDL_WindowEvent& e) {
  if (e.event == SDL_WINDOWEVENT_CLOSE)
    host.quit = true;
  else
    host.presenting.mustPresent = true;
}

void HandleEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      host.quit = true;
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(e.window);
      QueueEvent(host.input, e);  // losing the focus lets go of the buttons
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      if (host.scaled) SDL_DestroyTexture(host.scaled);
      host.scaled = nullptr;
      host.presentedPicture.clear();  // the screen texture may be lost too: update it whole
      host.presenting.mustPresent = true;
      break;
    case SDL_DROPFILE: {
      std::string note = SessionDrop(e.drop.file);
      SDL_free(e.drop.file);
      std::fprintf(stderr, "egadesk: %s\n", note.c_str());
      ShowInTitle(note);
      break;
    }
    default:
      if (HostKey key = QueueEvent(host.input, e); key != HostKey::None && !e.key.repeat) DoHostKey(key);
      break;
  }
}

void Pump() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
  host.lastPump = Clock::now();
}

// ---- feeding the machine ------------------------------------------------

// The desktop's pointer as a cursor at the picture's size in the window,
// made again when that size changes; null when it would be larger than
// kLargestCursor or the display takes no colour cursor.
void MakeDesktopCursor() {
  Rect d = DestinationRect(WindowPoints());
  if (Size{d.w, d.h} == host.cursorMadeFor) return;
  host.cursorMadeFor = Size{d.w, d.h};
  if (host.desktopCursor) SDL_FreeCursor(host.desktopCursor);
  host.desktopCursor = nullptr;
  host.cursorShown = Host::Cursor::Unset;
  hosts::CursorImage image = hosts::ScaledPointer(d.w, d.h);
  if (!hosts::FitsAsCursor(image)) return;
  SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                                          image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (shape) host.desktopCursor = SDL_CreateColorCursor(shape, 0, 0);  // the hot spot is the tip
  SDL_FreeSurface(shape);
}

// The window's cursor: over the picture the desktop's pointer while the
// driver shows it, nothing while the driver hides it or the picture carries
// it; beside the picture the ordinary arrow.
void UpdateCursor() {
  MakeDesktopCursor();
  using Cursor = Host::Cursor;
  Cursor wanted = !host.input.overPicture                       ? Cursor::Arrow
                  : !PaintsPointer() && hosts::PointerShows() ? Cursor::Desktop
                                                                : Cursor::None;
  if (wanted == host.cursorShown) return;
  if (wanted != Cursor::None) SDL_SetCursor(wanted == Cursor::Desktop ? host.desktopCursor : SDL_GetDefaultCursor());
  SDL_ShowCursor(wanted == Cursor::None ? SDL_DISABLE : SDL_ENABLE);
  host.cursorShown = wanted;
}

// Milliseconds to wait for `due`, at least 1 and at most kLongestWaitMs.
int WaitMs(Clock::time_point due, Clock::time_point now) {
  if (due == Clock::time_point::max()) return kLongestWaitMs;
  return static_cast<int>(
      std::clamp<long long>(std::chrono::duration_cast<milliseconds>(due - now).count() + 1, 1, kLongestWaitMs));
}

// Sleeps until an input event arrives, a held-back step is due, a present
// that had to wait for its gap may be made, or a title note ends.
void WaitForInput() {
  Clock::time_point now = Clock::now();
  auto due = Clock::time_point::max();
  if (NeedsPresent()) {
    if (now - host.lastPresent >= host.presentGap)
      Present();
    else
      due = host.lastPresent + host.presentGap;
  }
  due = std::min({due, NextStepDue(host.input), host.titleNoteEnds});
  SDL_Event e;
  if (SDL_WaitEventTimeout(&e, WaitMs(due, now))) {
    HandleEvent(e);
    Pump();
    hosts::Woken(host.presenting);
  }
}

// Keeps the window alive until a replay's next entry is due: it is drawn
// and its events are handled, but the machine gets nothing.
void WaitDuringReplay(Clock::time_point due) {
  for (Clock::time_point now = Clock::now(); !host.quit && now < due; now = Clock::now()) {
    EndTitleNoteWhenDue(now);
    auto wake = std::min(due, host.titleNoteEnds);
    if (NeedsPresent()) {
      if (now - host.lastPresent >= host.presentGap)
        Present();
      else
        wake = std::min(wake, host.lastPresent + host.presentGap);
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, WaitMs(wake, now))) {
      HandleEvent(e);
      Pump();
    }
  }
}

// A replayed poll: the script's input instead of the person's, who waits
// for its end. True, so the host never sleeps waiting for the person.
bool ReplayPoll() {
  host.input.steps.clear();
  if (Clock::time_point due = ReplayBeginTick(); due != Clock::time_point::min()) WaitDuringReplay(due);
  if (host.quit) machine::EndProgram(machine::EndReason::HostEnd, 0);
  if (std::string note = ReplayFinishTick(); !note.empty()) ShowInTitle(note);
  host.input.queuedButtons = machine::MouseButtons();
  return true;
}

// Called at the start of every mouse read the system makes.
void OnPoll(void*) {
  SessionPollBegins();
  Clock::time_point now = Clock::now();
  if (now - host.lastPump >= kPumpGap) Pump();
  if (host.quit || FreshStartAsked()) machine::EndProgram(machine::EndReason::HostEnd, 0);
  EndTitleNoteWhenDue(now);
  bool news = machine::KeyWaiting();
  if (Replaying())
    news |= ReplayPoll();
  else if (!host.input.steps.empty())
    news |= ApplySteps(host.input, now, WindowPoints(), DrawablePixels());
  if (std::string note = SessionTick(); !note.empty()) ShowInTitle(note);
  UpdateCursor();
  const hosts::Shown seen = NowShowing();
  const bool quiet = hosts::CountQuiet(host.presenting, news, seen);
  if (hosts::NeedsPresent(host.presenting, seen) && now - host.lastPresent >= host.presentGap) Present();
  if (quiet) WaitForInput();
}

// ---- the window's life --------------------------------------------------

// A GL driver that rasterises on the processor (as on a virtual X server)
// spends far more time per present than SDL's own software renderer.
bool RasterisesOnProcessor(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned kGlRenderer = 0x1F01;
  const char* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (std::strstr(name, software)) return true;
  return false;
}

// SDL falls back to drivers that draw nowhere when no display answers; a
// window there would run unseen for ever. They count only when the person
// named one in SDL_VIDEODRIVER.
bool ShowsOnADisplay() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return false;
  bool invisible = std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  return !invisible || (asked && *asked);
}

// Wayland's library says on standard error that it has no folder to find
// its display in, before egadesk could say anything, when SDL tries it with
// nothing to reach. So SDL is offered only the displays the environment
// names: X with DISPLAY, Wayland with WAYLAND_DISPLAY as a full path or a
// runtime folder (where its default socket lies). A driver named in
// SDL_VIDEODRIVER is left to SDL. False when no display is named at all.
bool OfferOnlyNamedDisplays() {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (asked && *asked) return true;
  auto named = [](const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
  };
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  bool waylandNamed = (wayland && *wayland == '/') || named("XDG_RUNTIME_DIR");
  if (!waylandNamed) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  return waylandNamed || named("DISPLAY");
}

// The size --scale asks for, held to what the display can show; the person
// is told when it had to be.
Size ScaledSize(int scale, Size usable) {
  int fits = hosts::ScaleThatFits(scale, usable);
  auto text = [](int n) {
    return "--scale " + std::to_string(n) + " (" + std::to_string(hosts::kBaseWidth * n) + " x " +
           std::to_string(hosts::kBaseHeight * n) + ")";
  };
  if (fits < scale)
    std::fprintf(stderr, "egadesk: %s is larger than the display shows (%d x %d); the window opens at %s\n",
                 text(scale).c_str(), usable.w, usable.h, text(fits).c_str());
  return Size{hosts::kBaseWidth * fits, hosts::kBaseHeight * fits};
}

// The built-in icon for the window manager's title bar and task list; a
// window without one is only the poorer, so a failure is passed over.
void SetIcon() {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, kWindowIconPng, kWindowIconPngSize)) return;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return;
  int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(host.window, icon);
  SDL_FreeSurface(icon);
}

bool CreateWindowAndRenderer(Size size) {
  host.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!host.window) return false;
  SetIcon();
  SDL_SetWindowMinimumSize(host.window, kMinimumWidth, kMinimumHeight);
  host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  return host.renderer != nullptr;
}

// The renderer SDL prefers, unless it turns out to draw on the processor
// through GL: then SDL's software renderer straight into the window. A
// renderer named in SDL_RENDER_DRIVER is left as chosen. The window shows
// only once its renderer is settled, so a trial window never flashes up.
hosts::Error OpenWindow(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!OfferOnlyNamedDisplays()) return hosts::Error("no display found");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return hosts::Error(SDL_GetError());
  if (!ShowsOnADisplay()) return hosts::Error("no display found");
  SDL_Rect bounds{};
  Size usable = SDL_GetDisplayUsableBounds(0, &bounds) == 0 ? Size{bounds.w, bounds.h} : Size{};
  Size size = options.scale > 0 ? ScaledSize(options.scale, usable) : DefaultWindowSize(usable);
  bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (CreateWindowAndRenderer(size) && !chosen && RasterisesOnProcessor(host.renderer)) {
    SDL_DestroyRenderer(host.renderer);
    SDL_DestroyWindow(host.window);
    host.renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    CreateWindowAndRenderer(size);
  }
  if (host.renderer)
    host.screen = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    machine::kScreenWidth, machine::kScreenHeight);
  if (!host.screen) return hosts::Error(SDL_GetError());
  SDL_SetTextureScaleMode(host.screen, SDL_ScaleModeNearest);
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > kAssumedRefreshHz)
    host.presentGap = std::chrono::microseconds(1000000 / mode.refresh_rate);
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(host.renderer, &info) == 0) host.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
  host.picture.assign(machine::ScreenPixels().size(), 0);
  SDL_ShowWindow(host.window);
  SDL_StartTextInput();
  return hosts::Error();
}

void CloseWindow() {
  if (host.desktopCursor) SDL_FreeCursor(host.desktopCursor);
  if (host.scaled) SDL_DestroyTexture(host.scaled);
  if (host.screen) SDL_DestroyTexture(host.screen);
  if (host.renderer) SDL_DestroyRenderer(host.renderer);
  if (host.window) SDL_DestroyWindow(host.window);
  SDL_Quit();
  host = Host{};
}

// The text screen's rows up to the last that holds anything.
void PrintTextScreen(FILE* out) {
  int last = machine::kTextRows - 1;
  while (last >= 0 && machine::TextLine(last).empty()) --last;
  for (int row = 0; row <= last; ++row) std::fprintf(out, "%s\n", machine::TextLine(row).c_str());
  std::fflush(out);
}

bool IsModifier(SDL_Keycode key) {
  switch (key) {
    case SDLK_LSHIFT: case SDLK_RSHIFT: case SDLK_LCTRL: case SDLK_RCTRL: case SDLK_LALT: case SDLK_RALT:
    case SDLK_LGUI: case SDLK_RGUI: case SDLK_MODE: case SDLK_CAPSLOCK: case SDLK_NUMLOCKCLEAR:
      return true;
    default:
      return false;
  }
}

// The stop's message as the text screen holds it, its lines joined.
std::string StopMessage() {
  std::string message;
  for (int row = 0; row < machine::kTextRows; ++row)
    if (std::string line = machine::TextLine(row); !line.empty()) message += (message.empty() ? "" : " ") + line;
  return message;
}

// A start-up stop: the message stays in the window until a key is pressed
// or the window is closed. The title says why it stopped (with the file's
// trouble, which the desktop's own words leave out) and how to leave.
void ShowStopUntilDismissed() {
  std::string why = StopMessage();
  if (!machine::FileProblem().empty()) why += " (" + machine::FileProblem() + ")";
  host.plainTitle = std::string(kTitle) + " - stopped: " + why + "; press a key or close the window to leave";
  SDL_SetWindowTitle(host.window, host.plainTitle.c_str());
  host.presenting.mustPresent = true;
  for (;;) {
    if (NeedsPresent()) Present();
    EndTitleNoteWhenDue(Clock::now());
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, WaitMs(host.titleNoteEnds, Clock::now()))) continue;
    if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) return;
    if (e.type == SDL_KEYDOWN && !HandleHostKey(e.key) && !IsModifier(e.key.keysym.sym)) return;
    if (e.type == SDL_DROPFILE) SDL_free(e.drop.file);  // nothing runs that could take it
    if (e.type == SDL_WINDOWEVENT || e.type == SDL_RENDER_TARGETS_RESET || e.type == SDL_RENDER_DEVICE_RESET)
      HandleEvent(e);
  }
}

// One run of the system in the window, from the machine's reset to its end.
machine::ProgramEnd RunDesktop() {
  host.presenting.quietPolls = 0;
  Present();
  return hosts::RunSystemUnderHook(OnPoll);
}

}  // namespace

// Closes the session's files; a file that could not be written turns the
// exit code into 2.
int EndWith(std::string_view end, int code) {
  hosts::Error error = EndSession(end);
  if (!error) return code;
  std::fprintf(stderr, "egadesk: %s\n", error.Message().c_str());
  return 2;
}

int RunWindowHost(const WindowOptions& options) {
  machine::ResetMachine();
  if (hosts::Error error = StartSession(options)) {
    std::fprintf(stderr, "egadesk: %s\n", error.Message().c_str());
    return 2;
  }
  if (hosts::Error error = OpenWindow(options)) {
    std::fprintf(stderr,
                 "egadesk: cannot open a window (%s).\n"
                 "egadesk needs a graphical display; without one, use the headless runner egadesk-headless.\n",
                 error.Message().c_str());
    CloseWindow();
    return 1;
  }
  if (options.fullscreen) ToggleFullscreen();
  machine::ProgramEnd end = RunDesktop();
  // A dropped script ends the desktop that runs and plays on a fresh one.
  while (end.reason == machine::EndReason::HostEnd && !host.quit && FreshStartAsked()) {
    machine::ResetMachine();
    host.input = InputQueue{};
    host.pixels.checkedChanges = std::numeric_limits<uint64_t>::max();  // the reset machine counts its changes anew
    host.presenting.mustPresent = true;
    if (std::string note = StartAfresh(); !note.empty()) ShowInTitle(note);
    end = RunDesktop();
  }
  int code = 0;
  switch (end.reason) {
    case machine::EndReason::Exit:
      code = EndWith("shutdown", end.code);
      CloseWindow();
      PrintTextScreen(ClosingLinesToStandardError() ? stderr : stdout);
      return code;
    case machine::EndReason::Stop:
      code = EndWith("stop", end.code);
      PrintTextScreen(stderr);
      ShowStopUntilDismissed();
      CloseWindow();
      return code;
    case machine::EndReason::HostEnd:
      break;
  }
  code = EndWith("closed", 0);
  CloseWindow();
  return code;
}

void ShowStartError(const std::string& message) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "egadesk", message.c_str(), nullptr);
}

}  // namespace sdlhost
