// The display, mouse, keyboard and file services through which the system
// reaches the machine. Nothing above the services includes the machine itself.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace egadesk {

// Display: coordinates may be fractional or off the screen (rounded halves
// to even, then clipped); colours are rounded, low 8 bits, above 15 as 15.
using machine::DrawBox;
using machine::DrawBoxes;
using machine::DrawCircle;
using machine::DrawLine;
using machine::DrawStrokes;
using machine::FillBox;
using machine::FloodFill;
using machine::Outline;
using machine::PrintLine;
using machine::RestoreBlock;
using machine::SaveBlock;
using machine::SetGraphicsMode;
using machine::SetTextMode;
using machine::BlockElements;

// Keyboard and files.
using machine::AtEndOfFile;
using machine::IfMissing;
using machine::LinksLead;
using machine::NumberValue;
using machine::OpenTextFile;
using machine::ReadItem;
using machine::ReadKey;
using machine::TextFile;

using machine::RoundHalfEven;

// A number as a 16-bit record field: rounded halves to even and held to
// -32768..32767, so a value that does not fit never wraps.
int16_t ToField(double value);

// The mouse, each operation one call of the driver: function 0 reset,
// 1 show, 2 hide, 3 read, 7 and 8 range.
// The four registers go to the driver and come back as it left them. This
// replaces the machine-code call routine a DOS program would build.
inline void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) { machine::MouseCall(ax, bx, cx, dx); }
int ResetMouse();
void ShowMouse();
void HideMouse();
// Inline, as the driver's function 3: PollMouse reads the mouse every tick.
inline void ReadMouse(int16_t& left, int16_t& right, int& x, int& y) {
  int16_t ax = 3, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  left = (bx & 1) ? -1 : 0;
  right = (bx & 2) ? -1 : 0;
  x = cx;
  y = dx;
}
void SetMouseRange(int minX, int minY, int maxX, int maxY);
// Resets the driver; without one, prints "Mouse not found" and ends the
// program at once.
void InstallMouse();

// One poll without dispatch: the mouse into leftDown, rightDown, mouseX and
// mouseY, and at most one key into lastKey.
void PollMouse();
// Leaves graphics, prints the two closing lines, ends the program.
[[noreturn]] void ShutDown();

// Settings: the contact addresses of the closing screen.
extern const char* const kContactEmail;
extern const char* const kWebAddress;

// Ends the program: the start-up stops print their message first.
[[noreturn]] void StopProgram(const std::string& message);
[[noreturn]] void ExitProgram();

}  // namespace egadesk
