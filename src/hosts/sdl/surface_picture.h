// The picture on the window's own surface: the software path, where the
// host enlarges the screen itself, straight into the surface in its pixel
// format, and presents only the rectangles that changed. No renderer, no
// texture, no clear and no stretch of the whole frame per present.
#pragma once

#include <SDL.h>

#include <vector>

#include "hosts/common/enlarge.h"
#include "hosts/common/layout.h"
#include "hosts/common/showing.h"

namespace sdlhost {

struct SurfacePicture {
  hosts::ShownPicture shown;
  hosts::Enlargement enlargement;
  hosts::Size surfaceSize;
  hosts::Rect destination;
  Uint32 format = SDL_PIXELFORMAT_UNKNOWN;
  hosts::SpreadPalette palette{};
  std::vector<SDL_Rect> rects;  // the window pixels presented last
};

// Whether the window's surface holds 32-bit pixels with a byte for each
// channel, which the enlargement writes.
bool SurfaceTakesPicture(SDL_Window* window);

// Brings the surface up to the watch's copy of the screen (and the pointer
// while the host paints it) where it changed, and presents those parts;
// all of it, with the black beside the picture, when `whole` (the window
// was exposed or resized, or nothing was drawn yet) or when the surface's
// size or format changed.
void PresentOnSurface(SDL_Window* window, SurfacePicture& picture, hosts::PixelsWatch& watch, bool paintsPointer,
                      bool whole);

}  // namespace sdlhost
