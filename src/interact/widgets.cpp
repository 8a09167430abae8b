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

// Where a press hits each kind, from the window's top-left corner (left,
// top). Push buttons and text fields are hit where they are drawn, from the
// client origin; checkboxes and radio buttons are not, on purpose (the
// desktop has always hit them so): an 8 x 8 band measured across from the
// window's left edge rather than the client's, so kClientLeft pixels left of
// where the widget is placed.
constexpr int kButtonHeldRows = 1;    // a pressed button holds one row beyond its frame above and below
constexpr int kTextFieldHitRows = 10; // a text field is hit in this band below its top, whatever its height
constexpr int kTickHitSize = 8;       // a checkbox's or radio button's band
// The band's top limit, from the window's top with the widget's y added:
// for a checkbox the row above its square, for a radio button the row above
// where it is placed.
constexpr int kCheckboxHitTop = kClientTop - 3;
constexpr int kRadioHitTop = kClientTop - 1;

// A push button's frame as drawn, from the client origin.
ScreenBox ButtonFrame(const ButtonRecord& b, int left, int top) {
  const int cx = left + kClientLeft, cy = top + kClientTop;
  return {cx + b.x1, cy + b.y1, cx + b.x2, cy + b.y2};
}

// A push button's hit rectangle: its frame and one row more above and
// below; a press is hit strictly inside, and held with the limits included.
ScreenBox HitArea(const ButtonRecord& b, int left, int top) {
  const ScreenBox f = ButtonFrame(b, left, top);
  return {f.left, f.top - kButtonHeldRows, f.right, f.bottom + kButtonHeldRows};
}

ScreenBox TickHitBand(int left, int top, int x, int y, int bandTop) {
  return {left + x, top + y + bandTop, left + x + kTickHitSize, top + y + bandTop + kTickHitSize};
}

ScreenBox TextFieldHitBand(const TextFieldRecord& f, int left, int top) {
  const int cx = left + kClientLeft, cy = top + kClientTop;
  return {cx + f.x, cy + f.y, cx + f.x2, cy + f.y + kTextFieldHitRows};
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
  const ScreenBox f = ButtonFrame(b, left, top);
  DrawBevel(pressed, f.left, f.top, f.right, f.bottom);
  if (b.style == kDoubleFrame) DrawBevel(pressed, f.left + 1, f.top + 1, f.right - 1, f.bottom - 1);
}

// Pressed while the pointer stays on the button (its limits count as on it);
// a click when the button comes up there, none when the pointer leaves first.
void PressButton(int slot, int left, int top) {
  const ButtonRecord& b = g.buttonTable[slot];
  ScreenBox area = HitArea(b, left, top);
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
    if (!Reachable(c) || !StrictlyInside(TickHitBand(left, top, c.x, c.y, kCheckboxHitTop), mx, my)) continue;
    c.checked = c.checked == kYes ? kNo : kYes;
    RedrawActive();
    WaitForRelease();
    return;
  }

  for (int slot = 1; slot <= kRadioSlots; ++slot) {
    RadioRecord& r = g.radioTable[slot];
    if (!Reachable(r) || !StrictlyInside(TickHitBand(left, top, r.x, r.y, kRadioHitTop), mx, my)) continue;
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
    if (!Reachable(b) || !StrictlyInside(HitArea(b, left, top), mx, my)) continue;
    PressButton(slot, left, top);
    return;
  }

  // Every field hit takes the focus in turn, so the highest slot keeps it.
  for (int slot = 1; slot <= kTextFieldSlots; ++slot) {
    const TextFieldRecord& f = g.textFieldTable[slot];
    if (!Reachable(f) || !StrictlyInside(TextFieldHitBand(f, left, top), mx, my)) continue;
    if (g.focusField != 0 && g.textFieldTable[g.focusField].window == g.activeWindow) DrawTextField(g.focusField, 0);
    g.fieldHasFocus = 1;
    g.focusField = slot;
  }
}

}  // namespace egadesk
