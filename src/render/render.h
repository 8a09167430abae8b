// Rendering: the stroke font with its markup, the bevel primitives, the
// drawing of one window with its widgets, and the repaint of the desktop.
#pragma once

#include <cstddef>
#include <string_view>

#include "services/state.h"

namespace egadesk {

// Text in the stroke font; the first cell's origin is (x + 1, y). Scale 2
// draws double size, any other scale normal size.
void DrawText(std::string_view text, int x, int y, int colour, int scale);
// Set (the tests do), DrawText reaches every cell by its formatted "bm" move
// through the stroke interpreter and replays nothing: the reference its
// faster paths are held to.
inline bool textByFormattedMoves = false;
// DrawText keeps what it drew of texts it draws again, to replay them: at
// most 64 texts and 256 KiB of their pixels. What is kept, and forgetting it.
struct KeptTextsUse {
  size_t texts, inkBytes;
};
KeptTextsUse KeptTexts();
void ForgetDrawnTexts();

// Grey, white, grey outlines from the outside in; does not hide the pointer.
void DrawWindowBorder(int x1, int y1, int x2, int y2);
// White top and left, dark-grey bottom and right; hides the pointer itself.
void DrawRaisedBevel(int x1, int y1, int x2, int y2);
// Dark-grey top and left, white bottom and right; hides the pointer itself.
void DrawSunkenBevel(int x1, int y1, int x2, int y2);

// One window and all its widgets, from the tables; clamps a negative left or
// top edge to 0 in the record.
void DrawWindow(int windowIndex);

// The desktop colour, every open window in slot order, the active one last.
void RedrawAll();
// The active window alone, over whatever is on the screen.
void RedrawActive();

}  // namespace egadesk
