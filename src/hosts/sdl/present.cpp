// The window's presents: the changed parts of the picture enlarged into the
// window's surface, or, with a renderer, the screen into a texture, enlarged
// by whole factors and then smoothly to the 4:3 rectangle; and the window's
// cursor.
#include <SDL.h>

#include "hosts/common/pointer.h"
#include "hosts/sdl/session.h"
#include "hosts/sdl/window.h"
#include "machine/host.h"

namespace sdlhost {

namespace {

// The pointer is painted into the picture where the display takes no
// cursor of the picture's size, or while a replay moves it.
bool PaintsPointer() { return hosts::PaintsPointer(host.desktopCursor != nullptr, Replaying()); }

// The enlarged copy follows the destination's size; it is made again after
// a resize or when the renderer lost its targets.
SDL_Texture* ScaledTexture(hosts::Rect destination) {
  hosts::Size wanted = hosts::PrescaleSize(destination, host.maxTexture);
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
  hosts::FillPicture(host.pictures.filling, hosts::kArgbColours, PaintsPointer());
  hosts::Rows rows = hosts::TakeTurn(host.pictures);
  if (!rows.Empty()) {
    constexpr int kRowBytes = machine::kScreenWidth * sizeof(uint32_t);
    SDL_Rect band{0, rows.first, machine::kScreenWidth, rows.last - rows.first + 1};
    SDL_UpdateTexture(host.screen, &band, &host.pictures.shown[static_cast<size_t>(rows.first) * machine::kScreenWidth],
                      kRowBytes);
  }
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

// The desktop's pointer as a cursor at the picture's size in the window,
// made again when that size changes; null when it would be larger than
// kLargestCursor or the display takes no colour cursor.
void MakeDesktopCursor() {
  hosts::Rect d = hosts::DestinationRect(WindowPoints());
  if (hosts::Size{d.w, d.h} == host.cursorMadeFor) return;
  host.cursorMadeFor = hosts::Size{d.w, d.h};
  if (host.desktopCursor) SDL_FreeCursor(host.desktopCursor);
  host.desktopCursor = nullptr;
  host.cursorShown = hosts::Cursor::Unset;
  hosts::CursorImage image = hosts::ScaledPointer(d.w, d.h);
  if (!hosts::FitsAsCursor(image)) return;
  SDL_Surface* shape = SDL_CreateRGBSurfaceWithFormatFrom(image.argb.data(), image.width, image.height, 32,
                                                          image.width * 4, SDL_PIXELFORMAT_ARGB8888);
  if (shape) host.desktopCursor = SDL_CreateColorCursor(shape, 0, 0);  // the hot spot is the tip
  SDL_FreeSurface(shape);
}

}  // namespace

hosts::Shown NowShowing() { return hosts::NowShowing(hosts::PixelsVersion(host.pixels), PaintsPointer()); }

bool NeedsPresent() { return hosts::NeedsPresent(host.presenting, NowShowing()); }

void Present() {
  if (!host.renderer) {
    PresentOnSurface(host.window, host.surface, host.pixels, PaintsPointer(), host.presenting.mustPresent);
    hosts::Presented(host.presenting, NowShowing());
    host.lastPresent = hosts::Clock::now();
    return;
  }
  hosts::Rows rows = UpdateScreenTexture();
  hosts::Rect d = hosts::DestinationRect(DrawablePixels());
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
  host.lastPresent = hosts::Clock::now();
}

// Over the picture the desktop's pointer while the driver shows it, nothing
// while the driver hides it or the picture carries it; beside the picture
// the ordinary arrow.
void UpdateCursor() {
  MakeDesktopCursor();
  using hosts::Cursor;
  Cursor wanted = hosts::WantedCursor(!host.input.overPicture, PaintsPointer());
  if (wanted == host.cursorShown) return;
  if (wanted != Cursor::None) SDL_SetCursor(wanted == Cursor::Desktop ? host.desktopCursor : SDL_GetDefaultCursor());
  SDL_ShowCursor(wanted == Cursor::None ? SDL_DISABLE : SDL_ENABLE);
  host.cursorShown = wanted;
}

void TexturesLost() {
  if (host.scaled) SDL_DestroyTexture(host.scaled);
  host.scaled = nullptr;
  host.pictures.shown.clear();  // the screen texture may be lost too: update it whole
  host.presenting.mustPresent = true;
}

}  // namespace sdlhost
