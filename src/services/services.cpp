/*
 * Each mouse operation loads a function number into the first of four registers and makes one
 * MouseCall; PollMouse passes the reading, and a waiting key, into the shared record `g`.
 * InstallMouse builds on ResetMouse and ends through StopProgram when no driver answers. ShutDown
 * leaves graphics before it prints, then ends through ExitProgram.
 */
#include "services/services.h"

#include <algorithm>

#include "services/state.h"

// The closing screen's two addresses are settings of the build (cmake
// -DEGADESK_CONTACT_EMAIL=... -DEGADESK_WEB_ADDRESS=...); left unset, the
// closing screen shows these placeholders.
#ifndef EGADESK_CONTACT_EMAIL
#define EGADESK_CONTACT_EMAIL "mail@example.org"
#endif
#ifndef EGADESK_WEB_ADDRESS
#define EGADESK_WEB_ADDRESS "https://www.example.org/"
#endif

namespace egadesk {

const char* const kContactEmail = EGADESK_CONTACT_EMAIL;
const char* const kWebAddress = EGADESK_WEB_ADDRESS;

int16_t ToField(double value) {
  // Holding the range before the cast matters: 40000.0 gives 32767, where the cast alone would
  // wrap to -25536. A half goes to the even neighbour, so 2.5 gives 2.
  return static_cast<int16_t>(std::clamp(RoundHalfEven(value), -32768, 32767));
}

int ResetMouse() {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
  return ax;
}

void ShowMouse() {
  int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
}

void HideMouse() {
  int16_t ax = 2, bx = 0, cx = 0, dx = 0;
  MouseCall(ax, bx, cx, dx);
}

void SetMouseRange(int minX, int minY, int maxX, int maxY) {
  int16_t ax = 7, bx = 0, cx = static_cast<int16_t>(minX), dx = static_cast<int16_t>(maxX);
  MouseCall(ax, bx, cx, dx);
  // Function 7 took the horizontal limits; the registers are loaded afresh because the driver may
  // have changed them.
  ax = 8, bx = 0, cx = static_cast<int16_t>(minY), dx = static_cast<int16_t>(maxY);
  MouseCall(ax, bx, cx, dx);
}

void InstallMouse() {
  // A mouse driver that is present answers the reset with -1 in ax.
  if (ResetMouse() != -1) StopProgram("Mouse not found");
}

void StopProgram(const std::string& message) {
  PrintLine(message);
  machine::EndProgram(machine::EndReason::Stop, 1);
}

void ExitProgram() { machine::EndProgram(machine::EndReason::Exit, 0); }

void PollMouse() {
  int x = 0, y = 0;
  ReadMouse(g.leftDown, g.rightDown, x, y);
  if (machine::KeyWaiting()) g.lastKey = ReadKey();
  else g.lastKey.clear();  // most ticks bring no key
  g.mouseX = x;
  g.mouseY = y;
}

void ShutDown() {
  SetTextMode();
  PrintLine(std::string("Email ") + kContactEmail + " for suggestions and comments. Or visit our web page!");
  PrintLine(kWebAddress);
  ExitProgram();
}

}  // namespace egadesk
