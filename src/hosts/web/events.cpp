// The page's events: the mouse, finger and key input the page reports,
// queued for the machine's polls.
#include "hosts/web/page.h"
#include "hosts/web/web.h"
#include "machine/host.h"

extern "C" {

// Moves and presses are at stage positions in kStepsPerPoint-ths of a CSS pixel.
EMSCRIPTEN_KEEPALIVE void web_move(int x, int y) { hosts::QueueMove(webhost::host.input, {x, y}); }

EMSCRIPTEN_KEEPALIVE void web_button(int x, int y, int bit, int down) {
  hosts::QueueButton(webhost::host.input, {x, y}, bit, down != 0);
}

// The stage position, in the steps moves and presses come in, that the
// pointer takes to screen pixel (x, y), written to `at` (x, then y): where
// the page's accessibility tree presses to work a widget, through the same
// road as the person's mouse.
EMSCRIPTEN_KEEPALIVE void web_stage_point(int x, int y, int* at) {
  const webhost::Host& h = webhost::host;
  const hosts::Size steps{h.points.w * webhost::kStepsPerPoint, h.points.h * webhost::kStepsPerPoint};
  hosts::Point p = hosts::WindowPointFor({x, y}, steps, h.pixels, hosts::DestinationRect(h.pixels));
  at[0] = p.x;
  at[1] = p.y;
}

// The screen pixel the desktop's pointer is on, written to `at` (x, then y).
EMSCRIPTEN_KEEPALIVE void web_pointer_pixel(int* at) {
  const machine::PointerPlace p = machine::PointerAt();
  at[0] = p.x;
  at[1] = p.y;
}

EMSCRIPTEN_KEEPALIVE void web_release_buttons() { hosts::ReleaseButtons(webhost::host.input); }

EMSCRIPTEN_KEEPALIVE int web_key(const char* key, int ctrl, int alt, int meta) {
  return webhost::QueueDomKey(webhost::host.input, key, ctrl != 0, alt != 0, meta != 0) ? 1 : 0;
}

}  // extern "C"
