// The services: the system's one door to the machine. The folders above
// (model, render, interact, programs, the main loop) include this header or
// state.h, never machine/, and name nothing of the machine's namespace; what
// they may use of it is exactly what stands here:
// - the machine's display, keyboard and file operations under their own
//   names (the using-declarations below), which the system calls as they are;
// - the mouse driver's functions by name (reset, show, hide, read, range),
//   each one call of its four-register interface;
// - the text fast path of the stroke font: placing the pen, and a drawing
//   kept with its ink and replayed (see "drawings kept" below);
// - the polls, the closing screen and the program's end.
// The header includes the machine for what it hands on and for its inline
// functions; the folders above use only the names it declares.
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

// The stroke interpreter's limits: counts in a command string are held to
// kCountLimit, positions to +-kCoordinateLimit.
using machine::kCoordinateLimit;
using machine::kCountLimit;
// What "BM x,y" does with an unsigned x and both numbers within the count
// limit, without formatting the command: the pen goes to (x, y).
using machine::PlacePen;
// The stroke pen as the commands left it: place, colour, scale.
using machine::StrokePen;
inline const StrokePen& CurrentPen() { return machine::machine.pen; }

// ---- drawings kept: what a drawing that reads no pixel did, taken once and
// done again at will, exactly: its ink on the screen, the pen it left and
// the screen changes it counted. StartKeeping marks the screen; the drawing
// follows (nothing may read the screen then, and only colours 0..15 may be
// drawn); FinishKeeping takes what it did and puts back the pixels it did not
// draw. ReplayDrawing draws the ink, leaves the pen and counts the changes again.
struct KeptDrawing {
  machine::Ink ink;
  StrokePen penAfter;
  uint64_t screenChanges = 0;
};
// The change count the drawing starts from, for FinishKeeping.
inline uint64_t StartKeeping() {
  const uint64_t changes = machine::machine.frame;
  machine::MarkScreen();
  return changes;
}
inline void FinishKeeping(uint64_t startChanges, KeptDrawing& drawing) {
  machine::TakeInk(drawing.ink);
  drawing.penAfter = machine::machine.pen;
  drawing.screenChanges = machine::machine.frame - startChanges;
}
// The memory the drawing's ink takes.
inline size_t InkBytes(const KeptDrawing& drawing) {
  return drawing.ink.colours.size() + drawing.ink.rows.size() * sizeof(machine::InkRow);
}
inline void ReplayDrawing(const KeptDrawing& drawing) {
  machine::DrawInk(drawing.ink);
  machine::machine.pen = drawing.penAfter;
  machine::machine.frame += drawing.screenChanges;
}

// Keyboard and files. ReadNumberField reads a field as INPUT# into a number
// does; IsWholeNumber checks it; PrintableWord echoes it in a message.
using machine::AtEndOfFile;
using machine::IfMissing;
using machine::IsWholeNumber;
using machine::LinksLead;
using machine::NumberValue;
using machine::OpenTextFile;
using machine::PrintableWord;
using machine::ReadItem;
using machine::ReadKey;
using machine::ReadNumberField;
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
