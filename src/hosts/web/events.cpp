// The page's events: the mouse, finger and key input the page reports,
// queued for the machine's polls.
#include "hosts/web/page.h"
#include "hosts/web/web.h"

extern "C" {

// Moves and presses are at stage positions in kStepsPerPoint-ths of a CSS pixel.
EMSCRIPTEN_KEEPALIVE void web_move(int x, int y) { hosts::QueueMove(webhost::host.input, {x, y}); }

EMSCRIPTEN_KEEPALIVE void web_button(int x, int y, int bit, int down) {
  hosts::QueueButton(webhost::host.input, {x, y}, bit, down != 0);
}

EMSCRIPTEN_KEEPALIVE void web_release_buttons() { hosts::ReleaseButtons(webhost::host.input); }

EMSCRIPTEN_KEEPALIVE int web_key(const char* key, int ctrl, int alt, int meta) {
  return webhost::QueueDomKey(webhost::host.input, key, ctrl != 0, alt != 0, meta != 0) ? 1 : 0;
}

}  // extern "C"
