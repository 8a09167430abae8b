// What the window and the page show and when: each presents the screen with
// the pointer over it when what is shown has changed (at most once a
// display frame, which each host paces itself), and rests once the system
// has gone quiet, until the next input. The runner shows nothing.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "machine/host.h"

namespace hosts {

// The system polls without pause and is moved only by input. Once this many
// polls in a row found nothing new, it has finished reacting, and the host
// may rest until the next input.
constexpr int kQuietPolls = 64;

// What a present shows: a version of the screen's pixels and the pointer.
struct Shown {
  uint64_t screen = 0;
  bool pointerVisible = false;
  int x = 0, y = 0;  // 0 while the pointer is hidden
  bool operator==(const Shown&) const = default;
};

// What is shown now, the screen counted by `screen`: the machine's change
// count (the page), or a PixelsWatch's version (the window). A host whose
// own cursor is the pointer (`paintsPointer` false) shows the screen alone,
// so moving the mouse asks for no present.
inline Shown NowShowing(uint64_t screen, bool paintsPointer = true) {
  Shown s{screen, paintsPointer && machine::PointerVisible(), 0, 0};
  if (s.pointerVisible) s.x = machine::PointerAt().x, s.y = machine::PointerAt().y;
  return s;
}

// Whether the host's cursor should show the desktop's pointer: while the
// driver shows it on the graphics screen.
inline bool PointerShows() { return machine::PointerVisible() && !machine::InTextMode(); }

// Whether the picture carries the pointer: where the host has no cursor of
// the picture's size (`hasCursor` false), while a replay moves it (the
// person's mouse is elsewhere then), or while a cursor would not be seen
// (`cursorUnseen`: a video of the page's canvas, a finger on it). Otherwise
// the host's cursor is the pointer, and moving the mouse costs no present.
inline bool PaintsPointer(bool hasCursor, bool replaying, bool cursorUnseen = false) {
  return !hasCursor || replaying || cursorUnseen;
}

// The host's cursor (the values are the page's too): none, the desktop's
// pointer as the host's own cursor, or the ordinary arrow (beside the
// picture, or once the desktop has ended).
enum class Cursor { Unset = -1, None = 0, Desktop = 1, Ordinary = 2 };

// The cursor wanted: the ordinary one where `ordinary` says so; else the
// desktop's pointer while the driver shows it and the picture does not
// carry it; else none.
inline Cursor WantedCursor(bool ordinary, bool paintsPointer) {
  return ordinary ? Cursor::Ordinary : !paintsPointer && PointerShows() ? Cursor::Desktop : Cursor::None;
}

// The machine counts every write to the screen, also one that leaves the
// pixels as they were (the open menu redraws its items on every poll). The
// watch compares with its copy only where the machine says the pixels were
// written, so a look costs the size of what was written, and the version
// rises only when they really differ. `changed` gathers where they did,
// until the host takes it to present just those parts.
struct PixelsWatch {
  std::vector<uint8_t> lastPixels;
  uint64_t version = 0;
  machine::ScreenRegion changed;
};
uint64_t PixelsVersion(PixelsWatch& watch);
// Where the pixels differed from what the watch had seen, since the last
// call; the next call starts from nothing.
machine::ScreenRegion TakeChangedPixels(PixelsWatch& watch);

// A host's presenting: what it last presented, what the last poll saw, and
// how many polls in a row found nothing new.
struct Presenting {
  bool mustPresent = true;  // the picture needs drawing whatever the screen did
  Shown presented, polled;
  int quietPolls = 0;
};

inline bool NeedsPresent(const Presenting& p, const Shown& now) { return p.mustPresent || now != p.presented; }
inline void Presented(Presenting& p, const Shown& now) {
  p.presented = now;
  p.mustPresent = false;
}
// A poll's end: news (input handed over, a key waiting) or a change in what
// is shown keeps the system busy; true once it has been quiet kQuietPolls
// polls in a row.
inline bool CountQuiet(Presenting& p, bool news, const Shown& now) {
  if (now != p.polled) {
    p.polled = now;
    news = true;
  }
  p.quietPolls = news ? 0 : p.quietPolls + 1;
  return p.quietPolls >= kQuietPolls;
}
inline bool Quiet(const Presenting& p) { return p.quietPolls >= kQuietPolls; }
// Input arrived while the host rested: the system is busy again.
inline void Woken(Presenting& p) { p.quietPolls = 0; }

// The picture a host presents from, in colour numbers: the watch's copy of
// the screen with the driver's pointer laid over it while the host paints
// it. The host brings it up to date before a present and redraws only the
// parts that changed in it.
struct ShownPicture {
  std::vector<uint8_t> pixels;  // 640 x 350; empty until the first update
  bool pointerLaid = false;
  int pointerX = 0, pointerY = 0;
};
// Brings `shown` up to `watch` (whose version the host has just asked) and
// to the pointer; returns the parts of the picture that may now differ
// from before: where the pixels changed, where the pointer was and where it
// is; all of it at the first update.
machine::ScreenRegion UpdateShown(ShownPicture& shown, PixelsWatch& watch, bool paintsPointer = true);

// The palette as the window's pixels hold it: 0xAARRGGBB, opaque.
constexpr std::array<uint32_t, 16> kArgbColours = [] {
  std::array<uint32_t, 16> colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = 0xFF000000u | machine::kPalette[i];
  return colours;
}();

// The graphics screen as a 640 x 350 picture, each colour number as
// `colours` gives it, with the driver's pointer laid over it while it shows
// (unless the host's cursor carries it). The pointer's two colours, black
// and white, read the same in either byte order.
void FillPicture(std::span<uint32_t> picture, const std::array<uint32_t, 16>& colours, bool paintsPointer = true);

// The rows [first, last] where two pictures differ; first > last when none do.
struct Rows {
  int first = 0, last = -1;
  bool Empty() const { return first > last; }
};
Rows ChangedRows(std::span<const uint32_t> before, std::span<const uint32_t> after);

// The two pictures a host takes turns with: `filling` is filled for the
// next present while `shown` holds what the last one showed.
struct PictureTurns {
  std::vector<uint32_t> filling = std::vector<uint32_t>(machine::kScreenWidth * machine::kScreenHeight);
  std::vector<uint32_t> shown;  // empty: nothing is shown, and every row counts as changed
};
// Once `filling` holds the new picture: the rows where it differs from what
// was shown, and the two change places (`shown` then holds the new one).
Rows TakeTurn(PictureTurns& turns);

}  // namespace hosts
