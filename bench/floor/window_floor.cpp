// The floor of the window's input figures (scripts/pointer-cost.sh): a
// window of the desktop's size that presents, for each event of a scene,
// only the pixels the desktop changes for it, written straight into the
// window surface and presented with SDL_UpdateWindowSurfaceRects, and
// otherwise sleeps in SDL_WaitEvent. What the desktop spends beyond this on
// the same events is its own.
//
//   egadesk-window-floor moving|menu|drag|typing
//
// moving: nothing changes. menu: the menu's items at (500, 200), as the
// pointer moves from one item to another, the one it left and the one it
// entered. drag: the dotted outline of a 101 x 81 window that follows the
// held pointer, its dots where it was and where it is. typing: a
// character's cell of a text field at each key.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kScreenWidth = 640, kScreenHeight = 350;

struct Floor {
  SDL_Window* window = nullptr;
  std::vector<SDL_Rect> changed;
  Uint32 colour = 0;
};
Floor f;

// The window pixels screen rectangle (x, y, w, h) covers, with a screen
// pixel more around it, where the smoothing reaches.
void Change(int x, int y, int w, int h) {
  int ww, wh;
  SDL_GetWindowSize(f.window, &ww, &wh);
  SDL_Rect r{(x - 1) * ww / kScreenWidth, (y - 1) * wh / kScreenHeight, (w + 2) * ww / kScreenWidth + 1,
             (h + 2) * wh / kScreenHeight + 1};
  r.x = std::max(r.x, 0), r.y = std::max(r.y, 0);
  f.changed.push_back(r);
}

void Present() {
  if (f.changed.empty()) return;
  SDL_Surface* surface = SDL_GetWindowSurface(f.window);
  f.colour ^= 0x00A0A0A0;
  for (const SDL_Rect& r : f.changed) SDL_FillRect(surface, &r, f.colour);
  SDL_UpdateWindowSurfaceRects(f.window, f.changed.data(), static_cast<int>(f.changed.size()));
  f.changed.clear();
}

void ScreenPoint(int wx, int wy, int& sx, int& sy) {
  int ww, wh;
  SDL_GetWindowSize(f.window, &ww, &wh);
  sx = wx * kScreenWidth / std::max(ww, 1), sy = wy * kScreenHeight / std::max(wh, 1);
}

// Every sixteenth pixel along a box's sides, as a dotted outline draws it.
void Dots(int left, int top, int w, int h) {
  int count = 0;
  auto along = [&](int x, int y, int dx, int dy, int n) {
    for (int k = 0; k < n; ++k, x += dx, y += dy)
      if (++count % 16 == 0) Change(x, y, 1, 1);
  };
  along(left, top + h - 1, 1, 0, w), along(left, top, 1, 0, w);
  along(left + w - 1, top, 0, 1, h), along(left, top, 0, 1, h);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string scene = argc > 1 ? argv[1] : "moving";
  if (scene != "moving" && scene != "menu" && scene != "drag" && scene != "typing") {
    std::fprintf(stderr, "usage: %s moving|menu|drag|typing\n", argv[0]);
    return 2;
  }
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Rect usable{};
  SDL_GetDisplayUsableBounds(0, &usable);
  // The desktop's first size: 640 x 480 by the largest half step that fits nine tenths of the display.
  int steps = 2;
  while (steps < 8 && 640 * (steps + 1) / 2 <= usable.w * 9 / 10 && 480 * (steps + 1) / 2 <= usable.h * 9 / 10) ++steps;
  f.window = SDL_CreateWindow("egadesk floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640 * steps / 2,
                              480 * steps / 2, 0);
  if (!f.window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(f.window);
  SDL_FillRect(surface, nullptr, 0x0000AAAA);
  SDL_UpdateWindowSurface(f.window);
  int item = 0, pressX = 0, pressY = 0, boxX = -1, boxY = -1;
  for (SDL_Event e; SDL_WaitEvent(&e);) {
    if (e.type == SDL_QUIT) break;
    if (e.type == SDL_MOUSEBUTTONDOWN) ScreenPoint(e.button.x, e.button.y, pressX, pressY);
    if (e.type == SDL_MOUSEMOTION && scene == "menu") {
      int sx, sy;
      ScreenPoint(e.motion.x, e.motion.y, sx, sy);
      const int now = sx > 500 && sx < 560 && sy > 202 && sy < 226 ? (sy - 203) / 8 + 1 : 0;
      if (now != item) {
        if (item) Change(505, 197 + 8 * item, 45, 6);
        if (now) Change(505, 197 + 8 * now, 45, 6);
        item = now;
      }
    }
    if (e.type == SDL_MOUSEMOTION && scene == "drag" && (e.motion.state & SDL_BUTTON_LMASK)) {
      int sx, sy;
      ScreenPoint(e.motion.x, e.motion.y, sx, sy);
      if (boxX >= 0) Dots(boxX, boxY, 101, 81);
      boxX = 50 + sx - pressX, boxY = 50 + sy - pressY;
      Dots(boxX, boxY, 101, 81);
    }
    if (e.type == SDL_KEYDOWN && scene == "typing") Change(45, 176, 8, 6);
    Present();
  }
  SDL_DestroyWindow(f.window);
  SDL_Quit();
  return 0;
}
