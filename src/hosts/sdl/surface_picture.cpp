/*
 * Draws the 16-colour screen, enlarged, straight into the window surface's memory and has SDL show
 * what was touched. Each present fetches the surface again, since SDL replaces it when the window
 * is resized. The size and format remembered in SurfacePicture tell whether its palette,
 * destination and enlargement still hold; a mismatch rebuilds them and makes that present a full
 * one.
 */
#include "hosts/sdl/surface_picture.h"

#include "machine/host.h"

namespace sdlhost {

namespace {

bool ByteChannels(const SDL_PixelFormat* f) {
  // Each mask must cover one whole byte; which byte is free, because SDL_MapRGB puts the palette
  // into the surface's own order.
  auto byte = [](Uint32 mask) { return mask == 0xFFu || mask == 0xFF00u || mask == 0xFF0000u || mask == 0xFF000000u; };
  return f->BytesPerPixel == 4 && byte(f->Rmask) && byte(f->Gmask) && byte(f->Bmask);
}

// The palette in the surface's own words.
hosts::SpreadPalette PaletteFor(const SDL_PixelFormat* f) {
  std::array<uint32_t, 16> words{};
  for (size_t i = 0; i < words.size(); ++i) {
    const uint32_t rgb = machine::kPalette[i];
    // The casts keep the low byte: 0xAA5500 gives 0xAA, 0x55 and 0x00.
    words[i] = SDL_MapRGB(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb));
  }
  return hosts::Spread(words);
}

// The surface's size and format as the enlargement was made for; false
// when they changed and everything must be drawn again.
bool Settled(SurfacePicture& p, const SDL_Surface* s) {
  const hosts::Size size{s->w, s->h};
  if (size == p.surfaceSize && s->format->format == p.format) return true;
  p.surfaceSize = size;
  p.format = s->format->format;
  p.palette = PaletteFor(s->format);
  p.destination = hosts::DestinationRect(size);
  const hosts::Rect& d = p.destination;
  p.enlargement = hosts::MakeEnlargement({d.w, d.h}, hosts::PrescaleSize(d, 0));
  return false;
}

// Black around the picture: the bars above, below and beside it.
void Surround(SDL_Surface* s, const hosts::Rect& d) {
  // With an 800 x 600 picture centred in 1000 x 600, the first two bars have no height and are
  // skipped; the others cover x 0-99 and 900-999.
  const SDL_Rect bars[] = {{0, 0, s->w, d.y}, {0, d.y + d.h, s->w, s->h - d.y - d.h}, {0, d.y, d.x, d.h},
                           {d.x + d.w, d.y, s->w - d.x - d.w, d.h}};
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(s, &bar, SDL_MapRGB(s->format, 0, 0, 0));
}

}  // namespace

bool SurfaceTakesPicture(SDL_Window* window) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  return s && ByteChannels(s->format);
}

void PresentOnSurface(SDL_Window* window, SurfacePicture& p, hosts::PixelsWatch& watch, bool paintsPointer,
                      bool whole) {
  SDL_Surface* s = SDL_GetWindowSurface(window);
  if (!s || !ByteChannels(s->format)) return;
  // Settled must run even when whole is already true, as it refreshes the destination used below;
  // a short-circuiting || would skip it.
  whole |= !Settled(p, s);
  hosts::PixelsVersion(watch);  // the copy holds the screen as it is now
  const machine::ScreenRegion changed = hosts::UpdateShown(p.shown, watch, paintsPointer);
  const hosts::Rect& d = p.destination;
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
  // SDL gives the pitch in bytes, and rows may be padded, so it can exceed the width.
  const ptrdiff_t pitch = s->pitch / 4;
  uint32_t* origin = static_cast<uint32_t*>(s->pixels) + d.y * pitch + d.x;
  p.rects.clear();
  if (whole) {
    Surround(s, d);
    hosts::Enlarge(p.enlargement, p.shown.pixels, p.palette, {0, 0, d.w, d.h}, origin, pitch);
  } else {
    for (const machine::ScreenRect& r : changed.Rects()) {
      const hosts::Rect a = hosts::Reach(p.enlargement, r);
      if (a.w <= 0 || a.h <= 0) continue;
      hosts::Enlarge(p.enlargement, p.shown.pixels, p.palette, a, origin, pitch);
      // Reach counts from the picture's corner, SDL from the window's: with d.x 100, a.x 8 becomes
      // 108.
      p.rects.push_back({d.x + a.x, d.y + a.y, a.w, a.h});
    }
  }
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  if (whole)
    SDL_UpdateWindowSurface(window);
  else if (!p.rects.empty())
    SDL_UpdateWindowSurfaceRects(window, p.rects.data(), static_cast<int>(p.rects.size()));
}

}  // namespace sdlhost
