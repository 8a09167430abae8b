// The stroke interpreter: pen movements in units of scale/4 pixels from a
// pen whose position, colour and scale persist between calls. The command
// string is read in place, one command at a time.
//
// Sections:
//   reading commands   command letters, directions and their numbers, read in place
//   pen moves          the pen moved or drawn to a point, absolute or relative
//   stamped strings    movement-only strings kept as pixel offsets and stamped
//   cell moves         the font's "BM x, y" read by a tight loop
//   the general loop   every command, one after the other, and DrawStrokes
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

// ---- reading commands ------------------------------------------------------------

constexpr int kMaxScale = 255;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The eight movement commands as a unit step (y grows downwards); false for
// any other command.
bool Direction(char command, int& dx, int& dy) {
  switch (command) {
    case 'U': dx = 0, dy = -1; return true;
    case 'D': dx = 0, dy = 1; return true;
    case 'L': dx = -1, dy = 0; return true;
    case 'R': dx = 1, dy = 0; return true;
    case 'E': dx = 1, dy = -1; return true;
    case 'F': dx = 1, dy = 1; return true;
    case 'G': dx = -1, dy = 1; return true;
    case 'H': dx = -1, dy = -1; return true;
    default: return false;
  }
}

// The run of digits from p, held to kCountLimit, and where it ends. Nine
// digits cannot overflow, so they are summed without the limit's test, which
// is applied once after them and then at each further digit: the same value
// as holding every partial sum, without the long chain of tests.
struct DigitRun {
  long n;
  const char* end;
};

[[gnu::always_inline]] inline DigitRun Digits(const char* p, const char* end) {
  constexpr ptrdiff_t kUnheldDigits = 9;
  const char* const unheld = end - p > kUnheldDigits ? p + kUnheldDigits : end;
  long n = 0;
  for (; p != unheld && IsDigit(*p); ++p) n = n * 10 + (*p - '0');
  n = std::min(n, kCountLimit);
  for (; p != end && IsDigit(*p); ++p) n = std::min(n * 10 + (*p - '0'), kCountLimit);
  return {n, p};
}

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
    const DigitRun run = Digits(s.data() + i, s.data() + s.size());
    i = static_cast<size_t>(run.end - s.data());
    return run.n;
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

// ---- pen moves -------------------------------------------------------------------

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

// ---- stamped strings -------------------------------------------------------------

// Strings made only of the eight directions, "B" and counts (the font's
// glyphs) always draw the same pixels relative to the pen at a given scale.
// They are parsed once per scale into a list of pixel offsets and then
// stamped at the pen; a string that does not fit an entry is interpreted.
// Entries are found by the string's address, as the font passes the same
// literals again and again; the text is compared as well, so a buffer that
// is reused with other commands is never mistaken for what it held before.
//
// The table is open: a string's entry is the first one from its slot on that
// holds it or is empty, so no two strings in use push each other out as
// they would sharing one slot. When the table is three quarters full it is
// emptied, and what is still drawn is stamped again.
constexpr size_t kCachedLength = 32;   // longest string kept
constexpr size_t kCachedPixels = 160;  // most pixels kept per string
constexpr size_t kCacheEntries = 512;
constexpr size_t kCacheFill = kCacheEntries / 4 * 3;  // entries kept before the table is emptied
constexpr int kCachedScaleLimit = 16;
constexpr int kStampReach = 100;  // farthest a stamped pixel or pen end lies from the start; fits int8

// What a lookup reads lies in the entry's first cache line: the key, the
// text, the bounds and the first pixels' distances in the screen's memory.
struct alignas(64) StampedStrokes {
  const char* address = nullptr;  // nullptr: the entry is empty
  uint8_t length = 0;
  uint8_t scale = 0;
  int8_t endX = 0, endY = 0;  // where the pen ends, from where it started
  int8_t minX = 0, minY = 0, maxX = 0, maxY = 0;
  char text[kCachedLength];
  uint16_t count = 0;  // pixels, each once
  uint16_t pairs = 0, singles = 0;  // the stores of a stamp wholly on the screen
  // Where those stores go in the screen's memory: the pairs of pixels side
  // by side first, written two at a time, then the pixels left over. A run
  // of odd length ends in a pair that overlaps the one before.
  std::array<int32_t, kCachedPixels> screenOffsets;
  std::array<int8_t, 2 * kCachedPixels> offsets;  // x, y of each pixel from the pen
};

std::array<StampedStrokes, kCacheEntries> stampCache;
size_t stampsKept = 0;

// A direction, "B", a digit or a blank: what a movement-only string holds.
bool IsMovementCharacter(char c) {
  switch (Upper(c)) {
    case 'U': case 'D': case 'L': case 'R': case 'E': case 'F': case 'G': case 'H': case 'B': case ' ': case '\t':
      return true;
    default:
      return IsDigit(c);
  }
}

bool IsMovementOnly(std::string_view s) { return std::all_of(s.begin(), s.end(), IsMovementCharacter); }

// The entry a lookup for a string at this address, of this length, at this
// scale starts from.
size_t SlotOf(const char* address, size_t length, int scale) {
  uint64_t key = reinterpret_cast<uintptr_t>(address) ^ static_cast<uint64_t>(length) << 48 ^ static_cast<uint64_t>(scale) << 56;
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ULL) >> 55) % kCacheEntries;
}

// Equal texts of n <= kCachedLength bytes, compared eight bytes at a time
// (the last word overlapping the one before) so no library call is made.
bool SameText(const char* a, const char* b, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }
  auto word = [](const char* p) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
  };
  for (size_t i = 0; i + 8 < n; i += 8)
    if (word(a + i) != word(b + i)) return false;
  return word(a + n - 8) == word(b + n - 8);
}

// Adds a pixel to the entry unless a line drawn before covered it: the
// whole string draws in one colour, so each pixel needs writing only once.
bool AddPixel(StampedStrokes& e, size_t& count, int x, int y) {
  for (size_t k = 0; k < count; ++k)
    if (e.offsets[2 * k] == x && e.offsets[2 * k + 1] == y) return true;
  if (count == kCachedPixels) return false;
  e.offsets[2 * count] = static_cast<int8_t>(x);
  e.offsets[2 * count + 1] = static_cast<int8_t>(y);
  ++count;
  return true;
}

// The stores that write the entry's pixels: each horizontal run of two or
// more as pairs, the rest one by one. A pixel costs a store of its own, and
// the glyphs' runs of two to four pixels take half as many.
void PlanStores(StampedStrokes& e) {
  std::array<std::pair<int, int>, kCachedPixels> pixels;  // y, x: sorted along the rows
  for (size_t k = 0; k < e.count; ++k) pixels[k] = {e.offsets[2 * k + 1], e.offsets[2 * k]};
  std::sort(pixels.begin(), pixels.begin() + e.count);
  std::array<int32_t, kCachedPixels> singles;
  size_t pairs = 0, alone = 0;
  for (size_t first = 0, past = 1; first < e.count; first = past++) {
    auto continues = [&] {  // the next pixel along the row of the run
      return pixels[past].first == pixels[first].first && pixels[past].second == pixels[past - 1].second + 1;
    };
    while (past < e.count && continues()) ++past;
    const int32_t start = pixels[first].first * kScreenWidth + pixels[first].second;
    const int32_t length = static_cast<int32_t>(past - first);
    if (length == 1) {
      singles[alone++] = start;
      continue;
    }
    for (int32_t k = 0; k + 1 < length; k += 2) e.screenOffsets[pairs++] = start + k;
    if (length % 2 != 0) e.screenOffsets[pairs++] = start + length - 2;
  }
  std::copy(singles.begin(), singles.begin() + alone, e.screenOffsets.begin() + pairs);
  e.pairs = static_cast<uint16_t>(pairs), e.singles = static_cast<uint16_t>(alone);
}

// Walks the string from (0, 0) as the interpreter would, recording the
// pixels of every drawn line. Lines here run along an axis or at 45 degrees,
// so each is one pixel per step. False when the string outgrows the entry.
bool Stamp(std::string_view s, int scale, StampedStrokes& e) {
  Reader r{s};
  int x = 0, y = 0, minX = 0, minY = 0, maxX = 0, maxY = 0;
  size_t count = 0;
  bool blind = false;
  while (r.i < r.s.size()) {
    const char command = Upper(r.s[r.i++]);
    int dx = 0, dy = 0;
    if (command == 'B') blind = true;
    if (!Direction(command, dx, dy)) continue;
    long step = r.Count(1) * scale / 4;
    if (step > kStampReach) return false;
    for (long k = 0; !blind && k <= step; ++k) {
      int px = x + static_cast<int>(k) * dx, py = y + static_cast<int>(k) * dy;
      if (!AddPixel(e, count, px, py)) return false;
      minX = std::min(minX, px), maxX = std::max(maxX, px), minY = std::min(minY, py), maxY = std::max(maxY, py);
    }
    x += static_cast<int>(step) * dx, y += static_cast<int>(step) * dy;
    if (std::abs(x) > kStampReach || std::abs(y) > kStampReach) return false;
    blind = false;
  }
  e.endX = static_cast<int8_t>(x), e.endY = static_cast<int8_t>(y);
  e.minX = static_cast<int8_t>(minX), e.minY = static_cast<int8_t>(minY);
  e.maxX = static_cast<int8_t>(maxX), e.maxY = static_cast<int8_t>(maxY);
  e.count = static_cast<uint16_t>(count);
  PlanStores(e);
  return true;
}

// Stamps the string into entry e, which is empty or holds what a buffer at
// the same address held before; nullptr, and e left as it was, when the
// string has to be interpreted.
[[gnu::noinline]] const StampedStrokes* StampInto(StampedStrokes* e, std::string_view s, int scale) {
  if (!IsMovementOnly(s)) return nullptr;
  StampedStrokes made;
  if (!Stamp(s, scale, made)) return nullptr;
  if (e->address == nullptr) {
    if (stampsKept == kCacheFill) {
      for (StampedStrokes& old : stampCache) old.address = nullptr;
      stampsKept = 0;
      e = &stampCache[SlotOf(s.data(), s.size(), scale)];
    }
    ++stampsKept;
  }
  made.address = s.data(), made.scale = static_cast<uint8_t>(scale), made.length = static_cast<uint8_t>(s.size());
  std::memcpy(made.text, s.data(), s.size());
  *e = made;
  return e;
}

// The stamp for this string at the pen's scale, made on first use; nullptr
// when the string has to be interpreted. Near the coordinate limits the
// interpreter holds the pen at every move, so a stamp would end elsewhere.
const StampedStrokes* FindStamp(std::string_view s) {
  const StrokePen& pen = machine.pen;
  const int scale = pen.scale;
  if (s.size() > kCachedLength || scale > kCachedScaleLimit) return nullptr;
  if (std::abs(pen.x) > kCoordinateLimit - kStampReach || std::abs(pen.y) > kCoordinateLimit - kStampReach)
    return nullptr;
  for (size_t slot = SlotOf(s.data(), s.size(), scale);; slot = (slot + 1) % kCacheEntries) {
    StampedStrokes& e = stampCache[slot];
    if (e.address == nullptr) return StampInto(&e, s, scale);
    if (e.address == s.data() && e.length == s.size() && e.scale == scale)
      return SameText(e.text, s.data(), s.size()) ? &e : StampInto(&e, s, scale);
  }
}

// Pixel by pixel, each held to the screen: a stamp reaching over an edge.
[[gnu::noinline]] void DrawClippedStamp(const StampedStrokes& e, uint8_t colour) {
  const StrokePen& pen = machine.pen;
  for (size_t k = 0; k < e.count; ++k) {
    int x = pen.x + e.offsets[2 * k], y = pen.y + e.offsets[2 * k + 1];
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight)
      machine.pixels[static_cast<size_t>(y) * kScreenWidth + static_cast<size_t>(x)] = colour;
  }
}

void DrawStamp(const StampedStrokes& e) {
  StrokePen& pen = machine.pen;
  const uint8_t colour = static_cast<uint8_t>(pen.colour);
  const bool inside = pen.x + e.minX >= 0 && pen.x + e.maxX < kScreenWidth && pen.y + e.minY >= 0 &&
                      pen.y + e.maxY < kScreenHeight;
  if (e.count > 0) WroteClipped(pen.x + e.minX, pen.y + e.minY, pen.x + e.maxX, pen.y + e.maxY);
  if (inside) {
    uint8_t* origin = &machine.pixels[static_cast<size_t>(pen.y) * kScreenWidth + static_cast<size_t>(pen.x)];
    const uint16_t pair = static_cast<uint16_t>(colour * 0x0101);
    const int32_t* offset = e.screenOffsets.data();
    for (const int32_t* end = offset + e.pairs; offset != end; ++offset)
      std::memcpy(origin + *offset, &pair, sizeof pair);
    for (const int32_t* end = offset + e.singles; offset != end; ++offset) origin[*offset] = colour;
  } else {
    DrawClippedStamp(e, colour);
  }
  if (e.count > 0) ++machine.frame;
  pen.x += e.endX;
  pen.y += e.endY;
}

// ---- cell moves ------------------------------------------------------------------

// "BM x, y" with an unsigned x, the font's move to each character cell, read
// by a tight loop; s starts with "BM". False, and nothing done, for a string
// of any other shape; the general loop reads it. Both numbers are held to
// kCountLimit, well inside the coordinate limits, so the pen takes them as
// they are.
bool BlindMoveTo(std::string_view s) {
  const char* p = s.data() + 2;  // past "BM"
  const char* const end = s.data() + s.size();
  auto blanks = [&] {
    while (p != end && (*p == ' ' || *p == '\t')) ++p;
  };
  auto number = [&](long& n) {  // as Reader::Count: false when there is no digit
    const DigitRun run = Digits(p, end);
    n = run.n;
    const bool any = run.end != p;
    p = run.end;
    return any;
  };
  long x = 0, y = 0;
  blanks();
  if (!number(x)) return false;
  blanks();
  if (p == end || *p != ',') return false;
  ++p;
  blanks();
  const bool negative = p != end && *p == '-';
  if (p != end && (*p == '-' || *p == '+')) ++p;
  if (!number(y)) return false;
  blanks();
  if (p != end) return false;
  machine.pen.x = static_cast<int>(x);
  machine.pen.y = static_cast<int>(negative ? -y : y);
  return true;
}

// ---- the general loop ------------------------------------------------------------

// The general loop: every command of the language, one after the other.
[[gnu::noinline]] void Interpret(std::string_view commands) {
  Reader r{commands};
  StrokePen& pen = machine.pen;
  bool blind = false;  // "B" seen: the next movement moves without drawing
  while (r.i < r.s.size()) {
    const char command = Upper(r.s[r.i++]);
    int dx = 0, dy = 0;
    if (Direction(command, dx, dy)) {
      long step = Scaled(r.Count(1));
      MovePen(pen.x + step * dx, pen.y + step * dy, !blind);
      blind = false;
      continue;
    }
    switch (command) {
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
  }
}

// A string that may be made of movements only: stamped when it is.
[[gnu::noinline]] void StampOrInterpret(std::string_view commands) {
  if (const StampedStrokes* stamp = FindStamp(commands)) return DrawStamp(*stamp);
  Interpret(commands);
}

}  // namespace

// The font's two kinds of string, cell moves and glyphs, take the short
// paths; the first letters tell which one to try. Anything else, and
// whatever a short path declines, goes to the general loop.
void DrawStrokes(std::string_view commands) {
  if (commands.size() >= 2 && Upper(commands[0]) == 'B' && Upper(commands[1]) == 'M') {
    if (!BlindMoveTo(commands)) Interpret(commands);
    return;
  }
  if (!commands.empty() && IsMovementCharacter(commands[0])) return StampOrInterpret(commands);
  Interpret(commands);
}

}  // namespace machine
