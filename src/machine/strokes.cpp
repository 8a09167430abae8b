// The stroke interpreter: pen movements in units of scale/4 pixels from a
// pen whose position, colour and scale persist between calls.
#include <cctype>

#include "machine/machine.h"

namespace machine {

namespace {

constexpr long kCountLimit = 1000000;

struct Reader {
  std::string_view s;
  size_t i = 0;

  void SkipBlanks() {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  }
  bool AtDigit() {
    SkipBlanks();
    return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
  }
  // A run of digits; `fallback` when there is none.
  long Count(long fallback) {
    if (!AtDigit()) return fallback;
    long n = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
      n = std::min(n * 10 + (s[i] - '0'), kCountLimit);
      ++i;
    }
    return n;
  }
  // An optional sign followed by digits; `sign` tells whether one was written.
  long Signed(bool& sign) {
    SkipBlanks();
    sign = false;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      sign = true;
      negative = s[i] == '-';
      ++i;
    }
    long n = Count(0);
    return negative ? -n : n;
  }
};

int Scaled(long units) { return static_cast<int>(units * machine.pen.scale / 4); }

void MovePen(int dx, int dy, bool draw) {
  StrokePen& pen = machine.pen;
  int nx = RoundHalfEven(static_cast<double>(pen.x) + dx), ny = RoundHalfEven(static_cast<double>(pen.y) + dy);
  if (draw) DrawLine(pen.x, pen.y, nx, ny, pen.colour);
  pen.x = nx;
  pen.y = ny;
}

void MoveTo(Reader& r, bool draw) {
  bool relative = false, ignored = false;
  long x = r.Signed(relative);
  r.SkipBlanks();
  if (r.i < r.s.size() && r.s[r.i] == ',') ++r.i;
  long y = r.Signed(ignored);
  if (relative) {
    MovePen(Scaled(x), Scaled(y), draw);
  } else {
    MovePen(static_cast<int>(x - machine.pen.x), static_cast<int>(y - machine.pen.y), draw);
  }
}

}  // namespace

void DrawStrokes(std::string_view commands) {
  Reader r{commands};
  bool blind = false;  // "B": the next movement moves without drawing
  while (r.i < r.s.size()) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(r.s[r.i++])));
    int dx = 0, dy = 0;
    switch (c) {
      case 'U': dy = -1; break;
      case 'D': dy = 1; break;
      case 'L': dx = -1; break;
      case 'R': dx = 1; break;
      case 'E': dx = 1, dy = -1; break;
      case 'F': dx = 1, dy = 1; break;
      case 'G': dx = -1, dy = 1; break;
      case 'H': dx = -1, dy = -1; break;
      case 'B': blind = true; continue;
      case 'M': MoveTo(r, !blind); blind = false; continue;
      case 'C': {
        bool sign = false;
        long n = r.AtDigit() || (r.i < r.s.size() && (r.s[r.i] == '-' || r.s[r.i] == '+')) ? r.Signed(sign) : 1;
        if (n >= 0 && n <= 15) machine.pen.colour = static_cast<int>(n);  // other colours are rejected
        continue;
      }
      case 'S': {
        long n = r.Count(4);
        if (n >= 1 && n <= 255) machine.pen.scale = static_cast<int>(n);
        continue;
      }
      default: continue;  // blanks and anything outside the language are passed over
    }
    long n = r.Count(1);
    MovePen(Scaled(n) * dx, Scaled(n) * dy, !blind);
    blind = false;
  }
}

}  // namespace machine
