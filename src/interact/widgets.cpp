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

// Where a press hits each kind: strictly inside limits measured from the
// boxes the window draws (render.h), so hitting follows the drawing.
// A push button holds one row beyond its frame above and below: a press is
// hit strictly inside those limits and held with the limits included.
constexpr BoxOffsets kButtonHit = {0, -1, 0, 1};
// A text field is hit in a band this many rows below its top, whatever its height.
constexpr int kTextFieldHitRows = 10;
// Checkboxes and radio buttons are not hit where they are drawn, on purpose
// (the desktop has always hit them so): each in an 8 x 8 band measured
// across from the window's left edge rather than the client's, so it lies
// left of the drawn shape. A checkbox is hit on the columns two to the left
// of its square's, but for the last, and on its rows but the bottom one.
constexpr BoxOffsets kCheckboxHit = {-3, -1, -2, 0};
// A radio button is hit on its disc's columns but the last two, and on the
// rows from one above the disc to one above its bottom.
constexpr BoxOffsets kRadioHit = {-1, -2, -1, 0};

ScreenBox ButtonHitArea(const ButtonRecord& b, int left, int top) {
  return Offset(ButtonFrameOf(b, left, top), kButtonHit);
}

ScreenBox TextFieldHitBand(const TextFieldRecord& f, int left, int top) {
  const ScreenBox box = TextFieldBoxOf(f, left, top);
  return {box.left, box.top, box.right, box.top + kTextFieldHitRows};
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
  const ScreenBox f = ButtonFrameOf(b, left, top);
  DrawBevel(pressed, f.left, f.top, f.right, f.bottom);
  if (b.style == kDoubleFrame) {
    const ScreenBox inner = InnerFrameOf(f);
    DrawBevel(pressed, inner.left, inner.top, inner.right, inner.bottom);
  }
}

// Pressed while the pointer stays on the button (its limits count as on it);
// a click when the button comes up there, none when the pointer leaves first.
void PressButton(int slot, int left, int top) {
  const ButtonRecord& b = g.buttonTable[slot];
  const ScreenBox area = ButtonHitArea(b, left, top);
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
    if (!Reachable(c) || !StrictlyInside(Offset(CheckboxSquareOf(c, left, top), kCheckboxHit), mx, my)) continue;
    c.checked = c.checked == kYes ? kNo : kYes;
    RedrawActive();
    WaitForRelease();
    return;
  }

  for (int slot = 1; slot <= kRadioSlots; ++slot) {
    RadioRecord& r = g.radioTable[slot];
    if (!Reachable(r) || !StrictlyInside(Offset(RadioDiscOf(r, left, top), kRadioHit), mx, my)) continue;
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
    if (!Reachable(b) || !StrictlyInside(ButtonHitArea(b, left, top), mx, my)) continue;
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
