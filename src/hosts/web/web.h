// The web host: the system on the emulated machine inside a web page, drawn
// on the page's canvas, with the page's mouse and keyboard as the machine's
// and the page's own file system as the working folder.
//
// The pieces here are plain C++ so they can be tested away from a browser;
// main.cpp joins them to the page.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <vector>

#include "hosts/common/enlarge.h"
#include "hosts/common/input_queue.h"
#include "hosts/common/showing.h"
#include "machine/host.h"

namespace webhost {

// A key the page reported (KeyboardEvent.key and its modifiers), queued as
// what the PC keyboard gives for it. True when the key belongs to the
// desktop, so the page must keep the browser from acting on it: named keys
// (Enter, Esc, Backspace, Tab, the arrows and the block above them, F1 to
// F10) and single characters typed without Ctrl, Alt or Meta (Ctrl with Alt
// together is AltGr, which types). A character the PC set lacks is taken and
// dropped.
bool QueueDomKey(hosts::InputQueue& queue, std::string_view key, bool ctrl, bool alt, bool meta);

// What the page's two canvases show, kept in the module and redrawn only
// where the picture changed: the picture (640 x 350, the screen with the
// driver's pointer over it while the picture carries it, or in text mode
// the text screen, light grey on black in the 8 x 14 font) and the picture enlarged to the
// stage's canvas as the window enlarges it (whole-factor repeat, then
// SDL's bilinear smoothing), both four bytes a pixel in the canvas's order.
// After an update `pictureRects` and `canvasRects` name, as x, y, w, h
// each, the parts the page must put.
struct CanvasPicture {
  hosts::ShownPicture shown;
  bool textShown = false;
  hosts::Enlargement enlargement;
  std::vector<uint32_t> picture = std::vector<uint32_t>(static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight);
  std::vector<uint32_t> canvas;
  std::vector<int32_t> pictureRects, canvasRects;
};
// The canvas at `size` device pixels; false when that is the size it had.
bool SizeCanvas(CanvasPicture& c, hosts::Size size);
// Brings both up to the watch's copy of the screen (or the text screen) and
// the pointer; all of them when `whole` (the canvas was cleared, or the
// mode changed).
void UpdateCanvas(CanvasPicture& c, hosts::PixelsWatch& watch, bool paintsPointer, bool whole);

// The screen as a palette PNG, as the other hosts write it (colour type 3,
// the 16 colours in number order), compressed with stored blocks only.
std::string StoredScreenPng();

// The desk the page's accessibility tree mirrors: the globals that say
// what has the focus (activeWindow, fieldHasFocus, focusField, loadWindow,
// lastCreatedWindow), what the main loop wrote last (writtenLine,
// linesWritten), the colours, and `menu`, the open context menu's top-left
// corner or null; and the seven tables as the state dump writes them. It
// is told as news, a JSON object of the parts that changed since the last
// news: `globals` (all of them) when any changed, and for each table with
// a changed slot the items of the changed slots only. The first news of a
// watch has `whole` and every part. The watch keeps what was told.
struct DeskWatch {
  bool told = false;
  uint64_t tables = 0;                          // the tables' fingerprint at the last news
  std::string globals;                          // the globals as last told
  std::vector<std::vector<uint64_t>> slots;     // each table's slots' fingerprints as last told
};

// The news of the desk since the watch's last, else "" when nothing changed.
// Called where the screen changed or a button or key was handed over, in the poll
// that follows.
std::string DeskNews(DeskWatch& watch);

}  // namespace webhost
