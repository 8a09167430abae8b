// The page's presents: the changed parts of the picture and of the canvas
// handed to the page, the canvas placed on the stage, and the canvas's
// cursor.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "hosts/common/pointer.h"
#include "hosts/web/page.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

namespace {

// Chromium drops a cursor image larger than this either way while the
// cursor would stick out of the page's visible part (near its right or
// bottom edge) and takes the next one the cursor names. The next one is
// then the arrow for a picture this many CSS pixels tall, which fits.
constexpr int kLargestCursorAtEdge = 32, kPictureForEdgeCursor = 800;

// The pointer is painted into the picture while a replay moves it, while
// the page records a video of the canvas (a cursor is not in it), while a
// finger works the desktop (it has no cursor), or where the cursor would be
// larger than the browser takes.
bool PaintsPointer() {
  return hosts::PaintsPointer(host.haveCursor, hosts::Replaying(host.replay), host.video || host.finger);
}

// The text screen (the closing lines) has no pixels to compare and is
// counted by the machine's change count, kept apart from the versions.
uint64_t ScreenVersion() {
  constexpr uint64_t kTextScreen = uint64_t{1} << 63;
  return machine::InTextMode() ? machine::ScreenChanges() | kTextScreen : hosts::PixelsVersion(host.pixelsWatch);
}

// The cursor at the picture's size in CSS pixels, and the smaller one for
// the page's edges where that one is too large there, made again when the
// size changes.
void MakeDesktopCursor(hosts::Rect d) {
  hosts::Size css{static_cast<int>(std::lround(double(d.w) * host.points.w / std::max(1, host.pixels.w))),
                  static_cast<int>(std::lround(double(d.h) * host.points.h / std::max(1, host.pixels.h)))};
  if (css == host.cursorMadeFor) return;
  host.cursorMadeFor = css;
  hosts::CursorImage image = hosts::ScaledPointer(css.w, css.h);
  host.haveCursor = hosts::FitsAsCursor(image);
  MakeCursor(0, host.haveCursor ? image.argb.data() : nullptr, host.haveCursor ? image.width : 0,
             host.haveCursor ? image.height : 0);
  hosts::CursorImage atEdge;
  if (host.haveCursor && !hosts::FitsAsCursor(image, kLargestCursorAtEdge))
    atEdge = hosts::ScaledPointer(static_cast<int>(std::lround(double(css.w) * kPictureForEdgeCursor / css.h)),
                                  kPictureForEdgeCursor);
  MakeCursor(1, atEdge.argb.data(), atEdge.width, atEdge.height);
  host.cursorShown = hosts::Cursor::Unset;
  host.presenting.mustPresent = true;  // the picture may now carry the pointer, or no longer
}

}  // namespace

hosts::Shown NowShowing() { return hosts::NowShowing(ScreenVersion(), PaintsPointer()); }

bool NeedsPresent() { return hosts::NeedsPresent(host.presenting, NowShowing()); }

// The canvas's cursor: the desktop's pointer while the driver shows it and
// the picture does not carry it, otherwise none; the page's ordinary
// cursor once the desktop has ended, as beside the picture.
void UpdateCursor() {
  hosts::Cursor wanted = hosts::WantedCursor(host.ended, PaintsPointer());
  if (wanted == host.cursorShown) return;
  host.cursorShown = wanted;
  ShowCursor(static_cast<int>(wanted));
}

// Hands the page only the parts that changed since the last present, all
// of it when the picture must be drawn whatever the screen did; a present
// that changed none (the screen was written with what it held) puts nothing.
void Present(bool whole) {
  UpdateCanvas(host.canvas, host.pixelsWatch, PaintsPointer(), whole || host.presenting.mustPresent);
  const CanvasPicture& c = host.canvas;
  if (!c.pictureRects.empty() || !c.canvasRects.empty())
    ShowCanvas(c.picture.data(), c.pictureRects.data(), static_cast<int>(c.pictureRects.size() / 4), c.canvas.data(),
               c.enlargement.size.w, c.enlargement.size.h, c.canvasRects.data(), static_cast<int>(c.canvasRects.size() / 4));
  hosts::Presented(host.presenting, NowShowing());
  UpdateCursor();
}

// Placing the canvas clears it, so it is drawn whole again at once.
void Layout() {
  hosts::Rect d = hosts::DestinationRect(host.pixels);
  PlaceCanvas(d.x, d.y, d.w, d.h);
  SizeCanvas(host.canvas, {d.w, d.h});
  MakeDesktopCursor(d);
  Present(true);
}

}  // namespace webhost

// ---- what the page calls -------------------------------------------------

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_layout(int pointsW, int pointsH, int pixelsW, int pixelsH) {
  webhost::host.points = {pointsW, pointsH};
  webhost::host.pixels = {pixelsW, pixelsH};
  webhost::Layout();
}

// A video of the canvas starts (`on`) or ends.
EMSCRIPTEN_KEEPALIVE void web_video(int on) { webhost::host.video = on != 0; }

// The input on the picture now comes from a finger (`finger`) or from a
// mouse or pen.
EMSCRIPTEN_KEEPALIVE void web_finger(int finger) { webhost::host.finger = finger != 0; }

// The screen as a PNG file in the module's file system, for the page to
// offer as a download.
EMSCRIPTEN_KEEPALIVE const char* web_screenshot() {
  static const std::string path = "/tmp/egadesk-screen.png";
  std::ofstream(path, std::ios::binary) << webhost::StoredScreenPng();
  return path.c_str();
}

}  // extern "C"
