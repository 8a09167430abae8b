// The widgets of the focused window under a left-button press: checkboxes,
// radio buttons, push buttons and text fields, scanned in that order.
#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

namespace {

// A widget the press can reach: live, in the active window and enabled.
template <typename Record>
bool Reachable(const Record& r) {
  return r.inUse == kLive && r.window == g.activeWindow && r.enabled == kYes;
}

void WaitForRelease() {
  do PollMouse();
  while (g.leftDown != 0);
}

// The hit rectangle of a push button, in screen pixels.
struct ButtonArea {
  int left, top, right, bottom;
};

ButtonArea HitArea(const ButtonRecord& b, int left, int top) {
  return {left + b.x1 + 3, top + b.y1 + 15, left + b.x2 + 3, top + b.y2 + 17};
}

void DrawBevel(bool pressed, int x1, int y1, int x2, int y2) {
  if (pressed)
    DrawSunkenBevel(x1, y1, x2, y2);
  else
    DrawRaisedBevel(x1, y1, x2, y2);
}

// The outer frame, and the inner one of a double button, in the given look;
// face and caption stay as they are.
void DrawButtonFrame(const ButtonRecord& b, int left, int top, bool pressed) {
  DrawBevel(pressed, left + b.x1 + 3, top + b.y1 + 16, left + b.x2 + 3, top + b.y2 + 16);
  if (b.style == 2) DrawBevel(pressed, left + b.x1 + 4, top + b.y1 + 17, left + b.x2 + 2, top + b.y2 + 15);
}

// Pressed while the pointer stays on the button (its limits count as on it);
// a click when the button comes up there, none when the pointer leaves first.
void PressButton(int slot, int left, int top) {
  const ButtonRecord& b = g.buttonTable[slot];
  ButtonArea area = HitArea(b, left, top);
  DrawButtonFrame(b, left, top, true);
  for (;;) {
    PollMouse();
    if (g.mouseX < area.left || g.mouseX > area.right || g.mouseY < area.top || g.mouseY > area.bottom) {
      HideMouse();
      DrawButtonFrame(b, left, top, false);
      ShowMouse();
      return;
    }
    if (g.leftDown == 0) {
      DrawButtonFrame(b, left, top, false);
      g.clickedButton = slot;
      return;
    }
  }
}

}  // namespace

void HandleWidgetClick() {
  const int left = g.windowTable[g.activeWindow].x1, top = g.windowTable[g.activeWindow].y1;
  const int mx = g.mouseX, my = g.mouseY;

  for (int slot = 1; slot <= kCheckboxSlots; ++slot) {
    CheckboxRecord& c = g.checkboxTable[slot];
    if (!Reachable(c) || !(left + c.x < mx && mx < left + c.x + 8 && top + c.y + 13 < my && my < top + c.y + 21))
      continue;
    c.checked = c.checked == kYes ? kNo : kYes;
    RedrawActive();
    WaitForRelease();
    return;
  }

  for (int slot = 1; slot <= kRadioSlots; ++slot) {
    RadioRecord& r = g.radioTable[slot];
    if (!Reachable(r) || !(left + r.x < mx && mx < left + r.x + 8 && top + r.y + 15 < my && my < top + r.y + 23))
      continue;
    r.selected = kYes;
    // The group number alone decides, across all windows.
    for (int other = 1; other <= kRadioSlots; ++other)
      if (other != slot && g.radioTable[other].group == r.group) g.radioTable[other].selected = kNo;
    RedrawActive();
    WaitForRelease();
    return;
  }

  for (int slot = 1; slot <= kButtonSlots; ++slot) {
    const ButtonRecord& b = g.buttonTable[slot];
    ButtonArea area = HitArea(b, left, top);
    if (!Reachable(b) || !(area.left < mx && mx < area.right && area.top < my && my < area.bottom)) continue;
    PressButton(slot, left, top);
    return;
  }

  // Every field hit takes the focus in turn, so the highest slot keeps it.
  for (int slot = 1; slot <= kTextFieldSlots; ++slot) {
    const TextFieldRecord& f = g.textFieldTable[slot];
    if (!Reachable(f) || !(left + f.x + 3 < mx && mx < left + f.x2 + 3 && top + f.y + 16 < my && my < top + f.y + 26))
      continue;
    if (g.focusField != 0 && g.textFieldTable[g.focusField].window == g.activeWindow) DrawTextField(g.focusField, 0);
    g.fieldHasFocus = 1;
    g.focusField = slot;
  }
}

}  // namespace egadesk
