/*
 * Opens its own connection to the X server, asks XFixes for the cursor now showing, and copies its
 * position, hot spot and pixels into a plain struct before closing again.
 */
#include "x_cursor.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

ShownCursor ReadCursor(const std::string& name) {
  ShownCursor shape;
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return shape;
  if (XFixesCursorImage* image = XFixesGetCursorImage(display)) {
    shape.x = image->x, shape.y = image->y, shape.xhot = image->xhot, shape.yhot = image->yhot;
    shape.width = image->width, shape.height = image->height;
    // XFixes hands the pixels over as longs, one 0xAARRGGBB each.
    for (int i = 0; i < image->width * image->height; ++i) shape.argb.push_back(static_cast<uint32_t>(image->pixels[i]));
    // The struct and its pixel array are one allocation, so this single call releases both.
    XFree(image);
  }
  XCloseDisplay(display);
  return shape;
}
