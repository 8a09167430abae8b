// The calls into the page's script (its border, page/border.js), which owns
// the DOM: each is one function of the Module object the border fills in.
#include "hosts/web/page.h"

namespace webhost {

// Forwards the host's drawing, cursor and session news to JavaScript. Pixel and rectangle pointers
// go through as plain addresses in the module's memory, so the page has to read the data there,
// while text is decoded with UTF8ToString first. Most calls return nothing; FrameFree and
// WaitForPage bring back an answer, and WaitForPage suspends the C++ stack until the page's
// promise settles.
EM_JS(void, PlaceCanvas, (int x, int y, int w, int h), { Module.egadeskPlace(x, y, w, h); });
// The two counts are of rectangles, not integers: each takes four entries, x, y, w, h, so Present
// divides the list's size by 4.
EM_JS(void, ShowCanvas,
      (const uint32_t* picture, const int32_t* pictureParts, int pictureRects, const uint32_t* canvas, int w, int h,
       const int32_t* canvasParts, int canvasRects),
      { Module.egadeskShow(picture, pictureParts, pictureRects, canvas, w, h, canvasParts, canvasRects); });
EM_JS(int, FrameFree, (), { return Module.egadeskFrameFree() ? 1 : 0; });
EM_JS(void, MakeCursor, (int choice, const uint32_t* argb, int w, int h), {
  Module.egadeskMakeCursor(choice, argb, w, h);
});
EM_JS(void, ShowCursor, (int cursor), { Module.egadeskCursor(cursor); });
EM_JS(void, SetPageState, (const char* state), { Module.egadeskState(UTF8ToString(state)); });
EM_JS(void, SetIdle, (int idle), { Module.egadeskIdle(idle); });
EM_JS(void, SetFieldFocus, (int focused), { Module.egadeskFieldFocus(focused); });
EM_JS(void, Persist, (), { Module.egadeskPersist(); });
EM_JS(void, PersistKept, (double bytes), { Module.egadeskPersistKept(bytes); });
EM_JS(void, KeptSessionSetAside, (const char* text), { Module.egadeskKeptSetAside(UTF8ToString(text)); });
EM_JS(void, ReplayEnded, (const char* error, const char* how, const char* note), {
  Module.egadeskReplayEnded(UTF8ToString(error), UTF8ToString(how), UTF8ToString(note));
});
EM_JS(void, RecordingChanged, (int on, const char* path, const char* error), {
  Module.egadeskRecording(on, UTF8ToString(path), UTF8ToString(error));
});
EM_JS(void, SayOnStatusLine, (const char* text), { Module.egadeskSay(UTF8ToString(text)); });
EM_JS(void, DeskChanged, (const char* desk), { Module.egadeskDesk(UTF8ToString(desk)); });
// Rest passes a timeoutMs of -1 when only input or a wanted frame should end the wait.
EM_ASYNC_JS(int, WaitForPage, (int timeoutMs, int frame), { return await Module.egadeskWait(timeoutMs, frame); });

}  // namespace webhost
