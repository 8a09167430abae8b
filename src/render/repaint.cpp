// Repainting the desktop from the tables. The stacking order is the slot
// order, with the active window on top of all.
#include "render/render.h"

namespace egadesk {

namespace {

bool WindowOpen(int slot) { return slot >= 1 && slot <= kWindowSlots && g.windowTable[slot].inUse == kLive; }

}  // namespace

void RedrawAll() {
  HideMouse();
  // Reaches past the screen on purpose; the clip leaves the whole screen.
  FillBox(0, 0, 640, 460, g.desktopColour);
  for (int slot = 1; slot <= kWindowSlots; ++slot)
    if (WindowOpen(slot) && slot != g.activeWindow) DrawWindow(slot);
  if (WindowOpen(g.activeWindow)) DrawWindow(g.activeWindow);
  ShowMouse();
}

void RedrawActive() {
  HideMouse();
  DrawWindow(g.activeWindow);
  ShowMouse();
}

}  // namespace egadesk
