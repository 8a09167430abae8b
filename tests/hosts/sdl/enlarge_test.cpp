// The enlargement the window draws with gives, pixel for pixel, the picture
// SDL's software renderer makes of the same screen in the two steps the
// window took with it (repeated to whole factors into a target texture,
// then smoothed onto the window's surface after a black clear), at the
// window's sizes, full screens among them.
#include "hosts/common/enlarge.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "hosts/common/showing.h"

namespace hosts {
namespace {

// A screen of runs of random colours, some a pixel long, so every weight
// of the smoothing meets neighbours that differ.
std::vector<uint8_t> RunsOfColour(std::mt19937& random) {
  std::vector<uint8_t> screen(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight);
  for (size_t i = 0; i < screen.size();) {
    const uint8_t colour = static_cast<uint8_t>(random() % 16);
    for (size_t n = 1 + random() % 6; n > 0 && i < screen.size(); --n) screen[i++] = colour;
  }
  return screen;
}

// What the software renderer shows of `screen` on a drawable of `size`.
std::vector<uint32_t> RendererPicture(const std::vector<uint8_t>& screen, Size size) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.w, size.h, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  const Rect d = DestinationRect(size);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const Size prescaled = PrescaleSize(d, std::min(info.max_texture_width, info.max_texture_height));
  SDL_Texture* small = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         machine::kScreenWidth, machine::kScreenHeight);
  SDL_Texture* large =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, prescaled.w, prescaled.h);
  SDL_SetTextureScaleMode(small, SDL_ScaleModeNearest);
  SDL_SetTextureScaleMode(large, SDL_ScaleModeLinear);
  std::vector<uint32_t> argb(screen.size());
  for (size_t i = 0; i < screen.size(); ++i) argb[i] = kArgbColours[screen[i]];
  SDL_UpdateTexture(small, nullptr, argb.data(), machine::kScreenWidth * 4);
  SDL_SetRenderTarget(renderer, large);
  SDL_RenderCopy(renderer, small, nullptr, nullptr);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  const SDL_Rect destination{d.x, d.y, d.w, d.h};
  SDL_RenderCopy(renderer, large, nullptr, &destination);
  SDL_RenderPresent(renderer);
  std::vector<uint32_t> shown(static_cast<size_t>(size.w) * size.h);
  for (int y = 0; y < size.h; ++y)
    for (int x = 0; x < size.w; ++x)
      shown[static_cast<size_t>(y) * size.w + x] =
          static_cast<const uint32_t*>(surface->pixels)[static_cast<size_t>(y) * surface->pitch / 4 + x] & 0xFFFFFF;
  SDL_DestroyTexture(large);
  SDL_DestroyTexture(small);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return shown;
}

TEST(Enlargement, GivesWhatSoftwareRenderingShowedAtEverySize) {
  std::mt19937 random(5);
  const std::vector<uint8_t> screen = RunsOfColour(random);
  SpreadPalette palette = Spread(kArgbColours);
  for (SpreadColour& c : palette) c &= 0x0000FFFFFFFFFFFFull;  // the surface keeps no alpha
  const Size sizes[] = {{640, 480},   {960, 720},  {1280, 960}, {1600, 1200}, {1920, 1440}, {2560, 1920},
                        {320, 240},   {1001, 733}, {700, 900},  {1366, 768},  {1920, 1080}, {2560, 1440},
                        {3840, 2160}, {641, 351}};
  for (const Size size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + " x " + std::to_string(size.h));
    const std::vector<uint32_t> expected = RendererPicture(screen, size);
    const Rect d = DestinationRect(size);
    const Enlargement e = MakeEnlargement({d.w, d.h}, PrescaleSize(d, 16384));
    std::vector<uint32_t> shown(expected.size(), 0);
    Enlarge(e, screen, palette, {0, 0, d.w, d.h}, shown.data() + d.y * size.w + d.x, size.w);
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < shown.size(); ++i)
      if (shown[i] != expected[i] && wrong++ == 0) first = i;
    EXPECT_EQ(wrong, 0u) << "first at " << first % size.w << "," << first / size.w << ": "
                         << std::hex << shown[first] << " for " << expected[first];
  }
}

}  // namespace
}  // namespace hosts
