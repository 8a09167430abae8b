// Interaction: the left-button dispatcher with focus and closing, window
// dragging, widget activation, keyboard editing, text-field display and the
// context menu.
#pragma once

#include "services/state.h"

namespace egadesk {

void HandleMouse();
// `window` is read before activeWindow changes, so passing activeWindow is safe.
void CloseWindow(int& window);
// What closing does once the close box is released, without its look or
// its wait: the window and its widgets go, no window has the focus, and
// everything is repainted.
void RemoveWindow(int window);

void DragWindow();
// Corners by reference: the clamping is written back into the caller's variables.
void DragOutline(double& x1, double& y1, double& x2, double& y2, int16_t style, int restore, int colour);

void HandleWidgetClick();

void HandleKeyboard();
// Redraws text field `field` relative to the active window; caret 1 appends "_".
void DrawTextField(int field, int caret);

void ContextMenu();
// "Load": opens the load dialog, or brings the open one back, in front with
// its field taking keys.
void OpenLoadDialog();

}  // namespace egadesk
