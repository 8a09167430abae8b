// The window's life: opening it on a display that shows it, the run of the
// desktop in it (afresh for a dropped script), how the run ends (the
// closing lines, a start-up stop shown until dismissed) and closing it.
//
// Sections:
//   opening the window   its sizes, whether SDL draws on the processor, the
//                        display it may use, its icon, window and renderer
//   how a run ends       the closing lines, a start-up stop shown until a
//                        key or the window's close dismisses it
//   the run              RunWindowHost: the window, the desktop run in it
//                        afresh for each dropped script, its end
#include "hosts/sdl/window_host.h"

#include <SDL.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "hosts/common/run_system.h"
#include "hosts/sdl/session.h"
#include "hosts/sdl/window.h"
#include "hosts/sdl/window_icon.h"
#include "machine/host.h"

namespace sdlhost {

Window host;

// ---- opening the window --------------------------------------------------

hosts::Size WindowPoints() {
  hosts::Size s;
  SDL_GetWindowSize(host.window, &s.w, &s.h);
  return s;
}

hosts::Size DrawablePixels() {
  hosts::Size s;
  if (host.renderer)
    SDL_GetRendererOutputSize(host.renderer, &s.w, &s.h);
  else
    SDL_GetWindowSizeInPixels(host.window, &s.w, &s.h);
  return s;
}

namespace {

// The window is no smaller than the whole picture at half size, at which the
// smallest letters still stand apart.
constexpr int kMinimumWidth = hosts::kBaseWidth / 2, kMinimumHeight = hosts::kBaseHeight / 2;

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
hosts::Size ScaledSize(int scale, hosts::Size usable) {
  int fits = hosts::ScaleThatFits(scale, usable);
  auto text = [](int n) {
    return "--scale " + std::to_string(n) + " (" + std::to_string(hosts::kBaseWidth * n) + " x " +
           std::to_string(hosts::kBaseHeight * n) + ")";
  };
  if (fits < scale)
    std::fprintf(stderr, "egadesk: %s is larger than the display shows (%d x %d); the window opens at %s\n",
                 text(scale).c_str(), usable.w, usable.h, text(fits).c_str());
  return hosts::Size{hosts::kBaseWidth * fits, hosts::kBaseHeight * fits};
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

bool CreateWindowAndRenderer(hosts::Size size, bool withRenderer = true) {
  host.window = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
  if (!host.window) return false;
  SetIcon();
  SDL_SetWindowMinimumSize(host.window, kMinimumWidth, kMinimumHeight);
  if (withRenderer) host.renderer = SDL_CreateRenderer(host.window, -1, 0);
  return host.renderer != nullptr;
}

bool IsSoftwareRenderer(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

// The renderer SDL prefers, unless it draws on the processor anyway (SDL's
// software renderer, or GL rasterising on the processor, as on a virtual X
// server): then the host draws into the window's surface itself, or, where
// the surface's pixels are not of a format it writes, through SDL's
// software renderer. A renderer named in SDL_RENDER_DRIVER is left as
// chosen. The window shows only once its way of drawing is settled, so a
// trial window never flashes up.
hosts::Error OpenWindow(const WindowOptions& options) {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (!OfferOnlyNamedDisplays()) return hosts::Error("no display found");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return hosts::Error(SDL_GetError());
  if (!ShowsOnADisplay()) return hosts::Error("no display found");
  SDL_Rect bounds{};
  hosts::Size usable = SDL_GetDisplayUsableBounds(0, &bounds) == 0 ? hosts::Size{bounds.w, bounds.h} : hosts::Size{};
  hosts::Size size = options.scale > 0 ? ScaledSize(options.scale, usable) : hosts::DefaultWindowSize(usable);
  bool chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr;
  if (CreateWindowAndRenderer(size) && !chosen &&
      (RasterisesOnProcessor(host.renderer) || IsSoftwareRenderer(host.renderer))) {
    SDL_DestroyRenderer(host.renderer);
    SDL_DestroyWindow(host.window);
    host.renderer = nullptr;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    CreateWindowAndRenderer(size, false);
    if (host.window && !SurfaceTakesPicture(host.window)) {
      SDL_DestroyWindow(host.window);
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
      CreateWindowAndRenderer(size);
    }
  }
  if (host.renderer) {
    host.screen = SDL_CreateTexture(host.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    machine::kScreenWidth, machine::kScreenHeight);
    if (host.screen) SDL_SetTextureScaleMode(host.screen, SDL_ScaleModeNearest);
  }
  if (!host.window || (host.renderer && !host.screen) || (!host.renderer && !SurfaceTakesPicture(host.window)))
    return hosts::Error(SDL_GetError());
  SDL_DisplayMode mode{};
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > kAssumedRefreshHz)
    host.presentGap = std::chrono::microseconds(1000000 / mode.refresh_rate);
  SDL_RendererInfo info{};
  if (host.renderer && SDL_GetRendererInfo(host.renderer, &info) == 0) host.maxTexture = std::min(info.max_texture_width, info.max_texture_height);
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
  host = Window{};
}

// ---- how a run ends -------------------------------------------------------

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
    EndTitleNoteWhenDue(hosts::Clock::now());
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, WaitMs(host.titleNoteEnds, hosts::Clock::now()))) continue;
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

// ---- the run --------------------------------------------------------------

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
  if (std::string note = TakeStartNote(); !note.empty()) ShowInTitle(note);
  machine::ProgramEnd end = RunDesktop();
  // A dropped script ends the desktop that runs and plays on a fresh one.
  while (end.reason == machine::EndReason::HostEnd && !host.quit && FreshStartAsked()) {
    machine::ResetMachine();
    host.input = hosts::InputQueue{};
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
