// The stroke interpreter: pen movements in units of scale/4 pixels from a
// pen whose position, colour and scale persist between calls. The command
// string is read in place, one command at a time.
#include <algorithm>

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

constexpr long kCountLimit = 1000000;  // longer counts are held here
constexpr int kMaxScale = 255;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Reader {
  std::string_view s;
  size_t i = 0;

  // The next character after any blanks; '\0' at the end.
  char Peek() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return i < s.size() ? s[i] : '\0';
  }
  // A run of digits; `missing` when there is none.
  long Count(long missing) {
    if (!IsDigit(Peek())) return missing;
    long n = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i) n = std::min(n * 10 + (s[i] - '0'), kCountLimit);
    return n;
  }
  // An optional sign, then a count; `hasSign` tells whether a sign was written.
  long Number(long missing, bool& hasSign) {
    char sign = Peek();
    hasSign = sign == '+' || sign == '-';
    if (hasSign) ++i;
    long n = Count(missing);
    return sign == '-' ? -n : n;
  }
};

long Scaled(long units) { return units * machine.pen.scale / 4; }

void MovePen(long x, long y, bool draw) {
  StrokePen& pen = machine.pen;
  int nx = static_cast<int>(std::clamp<long>(x, -kCoordinateLimit, kCoordinateLimit));
  int ny = static_cast<int>(std::clamp<long>(y, -kCoordinateLimit, kCoordinateLimit));
  if (draw) {
    SolidLine(pen.x, pen.y, nx, ny, static_cast<uint8_t>(pen.colour));
    ++machine.frame;
  }
  pen.x = nx;
  pen.y = ny;
}

// "M x,y": a pixel position, or with a signed x an offset in units.
void MoveTo(Reader& r, bool draw) {
  bool relative = false, ySign = false;
  long x = r.Number(0, relative);
  if (r.Peek() == ',') ++r.i;
  long y = r.Number(0, ySign);
  if (relative) {
    MovePen(machine.pen.x + Scaled(x), machine.pen.y + Scaled(y), draw);
  } else {
    MovePen(x, y, draw);
  }
}

}  // namespace

void DrawStrokes(std::string_view commands) {
  Reader r{commands};
  StrokePen& pen = machine.pen;
  bool blind = false;  // "B" seen: the next movement moves without drawing
  while (r.i < r.s.size()) {
    int dx = 0, dy = 0;
    switch (Upper(r.s[r.i++])) {
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1, dy = -1; break;
      case 'F': dx = 1, dy = 1; break;
      case 'G': dx = -1, dy = 1; break;
      case 'H': dx = -1, dy = -1; break;
      case 'B': blind = true; continue;
      case 'M':
        MoveTo(r, !blind);
        blind = false;
        continue;
      case 'C': {  // a colour outside 0..15 is rejected: the pen keeps its colour
        bool sign = false;
        long n = r.Number(1, sign);
        if (n >= 0 && n <= 15) pen.colour = static_cast<int>(n);
        continue;
      }
      case 'S': {  // likewise a scale outside 1..255
        long n = r.Count(1);
        if (n >= 1 && n <= kMaxScale) pen.scale = static_cast<int>(n);
        continue;
      }
      default: continue;  // blanks and anything outside the language are passed over
    }
    long step = Scaled(r.Count(1));
    MovePen(pen.x + step * dx, pen.y + step * dy, !blind);
    blind = false;
  }
}

}  // namespace machine
