// The left-button dispatcher: focus, the close box, the title bar and the
// hand-over to the widgets; and closing a window.
#include "interact/interact.h"
#include "render/render.h"

namespace egadesk {

namespace {

bool IsOpen(int slot) { return g.windowTable[slot].inUse == kLive; }

// Edges included: the test that keeps the focus.
bool ContainsWithEdges(const WindowRecord& w) {
  int right = w.x1 + w.width, bottom = w.y1 + w.height;
  return g.mouseX >= w.x1 && g.mouseX <= right && g.mouseY >= w.y1 && g.mouseY <= bottom;
}

// Strict: the test that gives the focus, so a border pixel never does.
bool ContainsStrictly(const WindowRecord& w) {
  int right = w.x1 + w.width, bottom = w.y1 + w.height;
  return g.mouseX > w.x1 && g.mouseX < right && g.mouseY > w.y1 && g.mouseY < bottom;
}

// Marks every widget of `window` removed, in one table, up to `lastSlot`.
template <typename Table>
void RemoveWidgets(Table& table, int lastSlot, int window) {
  for (int slot = 1; slot <= lastSlot; ++slot)
    if (table[slot].window == window) table[slot].inUse = kRemoved;
}

}  // namespace

// One call per main-loop turn with the left button down. A press on an
// inactive window takes two turns: this turn focuses it, the next (button
// still down) works its title bar or widget.
void HandleMouse() {
  if (IsOpen(g.activeWindow) && !ContainsWithEdges(g.windowTable[g.activeWindow])) {
    int lostFocus = g.activeWindow;
    g.activeWindow = NoWindow;
    DrawWindow(lostFocus);  // in place, with the inactive title colour
  }
  if (!IsOpen(g.activeWindow)) {
    for (int slot = kWindowSlots; slot >= 1; --slot) {
      if (IsOpen(slot) && ContainsStrictly(g.windowTable[slot])) {
        g.activeWindow = slot;
        RedrawActive();
        return;
      }
    }
    return;  // the desktop
  }

  const WindowRecord& w = g.windowTable[g.activeWindow];
  int left = w.x1, top = w.y1, right = w.x1 + w.width;
  // The title bar and its close box are hit strictly inside their drawn
  // limits, the right edge taken as x1 + width like the focus tests.
  bool inTitleBar = StrictlyInside(TitleBarOf(left, top, right), g.mouseX, g.mouseY);
  if (inTitleBar) {
    bool inCloseBox = StrictlyInside(CloseBoxOf(right, top), g.mouseX, g.mouseY);
    if (inCloseBox)
      CloseWindow(g.activeWindow);
    else
      DragWindow();
    return;
  }
  HandleWidgetClick();
}

// The close box shows pressed until the button comes up; the window closes
// wherever the pointer is then.
void CloseWindow(int& window) {
  const int w = window;  // read before activeWindow, which callers pass, changes
  const WindowRecord& record = g.windowTable[w];
  const ScreenBox close = CloseBoxOf(record.x2, record.y1);
  HideMouse();
  DrawSunkenBevel(close.left, close.top, close.right, close.bottom);
  ShowMouse();
  do PollMouse();
  while (g.leftDown != 0);
  RemoveWindow(w);
}

// No poll here: the main loop closes the load dialog with it at the end of
// a turn, and a press in the next poll belongs to the person.
void RemoveWindow(int w) {
  g.windowTable[w].inUse = kRemoved;
  g.windowTitles[w].clear();
  // Slot 11 of the buttons and text fields too: the load dialog's widgets
  // must not reappear on a later window in the same slot.
  RemoveWidgets(g.buttonTable, kButtonSlots, w);
  RemoveWidgets(g.textFieldTable, kTextFieldSlots, w);
  RemoveWidgets(g.checkboxTable, kCheckboxSlots, w);
  RemoveWidgets(g.labelTable, kLabelSlots, w);
  RemoveWidgets(g.radioTable, kRadioSlots, w);
  RemoveWidgets(g.frameTable, kFrameSlots, w);
  if (w == g.loadWindow) g.loadWindow = 0;  // the dialog, by its close box or its RUN
  g.activeWindow = NoWindow;
  RedrawAll();
}

}  // namespace egadesk
