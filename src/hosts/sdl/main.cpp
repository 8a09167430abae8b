// egadesk: the desktop in a window.
#include "hosts/sdl/window_host.h"

int main() { return sdlhost::RunWindowHost(); }
