// The machine as a host sees it: the monitor it shows, the mouse and the
// keyboard it feeds, and the power switch. A host (the window, the runner,
// the page) reaches the machine only through this face and never reads the
// record `machine` itself; the system reaches it through the services.
//
// From machine.h a host also uses the screen's size and palette, the scan
// codes, ResetMachine, ProgramEnd with EndReason and EndProgram, the host
// side of the input (HostMouseMove, HostMouseButtons, HostPushKey,
// KeyWaiting, PointerVisible), TextLine, PixelAt, ScreenRect and
// ScreenRegion, the messages' helpers ErrorReason and PrintableWord, and
// the DOS text files' reading (TextFileOf, AtEndOfFile, ReadItem,
// ReadNumberField, NumberValue, NumberLength, IsWholeNumber, RoundHalfEven),
// with which a host checks a file as the system will read it, and
// ReadFolderTextFile, the working folder's own file without the play's.
// Everything here is inline: a host asks most of it once a poll.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "machine/font8x14.h"
#include "machine/machine.h"

namespace machine {

// ---- the monitor --------------------------------------------------------

// The screen's colour numbers, row-major, 640 x 350.
using ScreenView = std::span<const uint8_t, static_cast<size_t>(kScreenWidth) * kScreenHeight>;
inline ScreenView ScreenPixels() { return ScreenView(machine.pixels); }
// Raised by every write to the pixels or the text screen, also one that
// leaves them as they were.
inline uint64_t ScreenChanges() { return machine.frame; }
// Where the pixels were written since the last call (all of the screen after
// a reset or a change of mode), also with the colours they held; the next
// call starts from nothing. One host takes it, and compares only there.
inline ScreenRegion TakeScreenWrites() {
  ScreenRegion written = machine.written;
  machine.written.Clear();
  return written;
}
inline bool InTextMode() { return machine.mode == ScreenMode::Text; }
// One cell of the 80 x 25 text screen; '\0' where nothing was written. The
// monitor draws it with BitmapGlyph (font8x14.h).
inline char TextCell(int row, int column) {
  return machine.text[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Why the last text file the system found could not be read ("KAV.CFG: is
// a directory"); "" when it could.
inline const std::string& FileProblem() { return machine.fileProblem; }

// ---- the play's files --------------------------------------------------

// Files laid over the working folder from now until the next reset (a
// script that carries the files its session read): the desktop finds them
// before the folder's, and nothing of them is written anywhere.
inline void LayPlayFiles(std::vector<PlayFile> files) { machine.playFiles = std::move(files); }
// `hook` hears of every text file the desktop opens by name, until the
// next reset or until it is cleared: the name asked for and the bytes
// found (nullptr for none), so a host learns which files a session read.
inline void SetFileReadHook(FileReadHook hook, void* user = nullptr) {
  machine.fileReadHook = hook;
  machine.fileReadUser = user;
}

// ---- the mouse ----------------------------------------------------------

struct PointerPlace {
  int x, y;
};
inline PointerPlace PointerAt() { return {machine.mouse.x, machine.mouse.y}; }
// The driver's visibility counter: the pointer shows only at 0.
inline int PointerCounter() { return machine.mouse.counter; }
// The range the driver holds the pointer to.
struct PointerLimits {
  int minX, maxX, minY, maxY;
};
inline PointerLimits PointerRange() {
  const MouseDriver& m = machine.mouse;
  return {m.minX, m.maxX, m.minY, m.maxY};
}
// Bit 0 left, bit 1 right, as the host last set them.
inline int MouseButtons() { return machine.mouse.buttons; }
// The mouse unplugged: the driver's reset answers as if none were loaded.
inline void UnplugMouse() { machine.mouse.installed = false; }

// ---- the keyboard -------------------------------------------------------

inline bool KeyBufferFull() { return (machine.keyboard.tail + 1) % kKeyBufferSize == machine.keyboard.head; }
// The buffer's ring: the slot the next key goes into, and the key in a slot
// (scan code << 8 | character), for a host that follows what was pushed.
inline int KeyBufferTail() { return machine.keyboard.tail; }
inline uint16_t KeyInSlot(int slot) { return machine.keyboard.keys[static_cast<size_t>(slot)]; }

// ---- the poll hook ------------------------------------------------------

// `hook` runs at the start of every mouse function 3 (the poll every input
// loop makes) until it is cleared; the host feeds input and paces time there.
inline void SetPollHook(PollHook hook, void* user = nullptr) {
  machine.pollHook = hook;
  machine.pollUser = user;
}
inline void ClearPollHook() { SetPollHook(nullptr, nullptr); }

}  // namespace machine
