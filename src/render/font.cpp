// The stroke font and its markup. Every glyph is a pen-movement string for
// the stroke interpreter, drawn from its character cell's top-left corner;
// each character is reached by an absolute "bm" move (relative when the cell
// x is negative, as the language reads a signed x).
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <string_view>

#include "render/render.h"

namespace egadesk {

namespace {

struct Glyph {
  std::string_view strokes;  // empty: no glyph, the cell stays blank
  int kerning = 0;           // added to penX after the glyph is drawn
};

// The "!" glyph ends by switching back to the current colour, so its string
// is finished per call (see DrawBang).
constexpr std::string_view kBangStrokes = "brd2bd2 d2c0uc";

constexpr std::array<Glyph, 256> MakeGlyphTable() {
  std::array<Glyph, 256> t{};
  auto set = [&t](char key, std::string_view strokes, int kerning = 0) {
    t[static_cast<unsigned char>(key)] = Glyph{strokes, kerning};
  };
  set('A', "bd1d3u3erfd3u1l", 1);
  set('B', "d4rrehleh");
  set('C', "bdd2frlhu2er");
  set('D', "d4reu2hl");
  set('E', "d4r2l2u2r2l2u2r2");
  set('F', "d4u2r2l2u2r2");
  set('G', "brrlgd2fe");
  set('H', "d4u2r2u2d4");
  set('I', "r2l1d4l1r2");
  set('J', "r2l1d3g");
  set('K', "d4u2f2h2e2");
  set('L', "d4r2");
  set('M', "bdd3u3efefd3", 1);
  set('N', "d4u4fffdu4");
  set('O', "bdd2freu2hl");
  set('P', "d4u2reh");
  set('Q', "bdd2fruf2heu2hl2", 1);
  set('R', "d4u4rfg2efd");
  set('S', "brrlgfrfgl2");
  set('T', "r2ld4");
  set('U', "d3freu3");
  set('V', "d3feu3", -1);
  set('W', "d3fefeu3", 1);
  set('X', "f4h2e2g4", 1);
  set('Y', "F2E2G2d2");
  set('?', "bderFGd2");
  set('Z', "l3r3g3dr3");
  set('1', "blbded4");
  set('2', "blr3d2l3d2r3");
  set('3', "brr2d2l2r2d2l2");
  set('4', "d2r3u2d4");
  set('5', "r3l3d2r3dgl2");
  set('6', "d4r3u2l3d2");
  set('7', "r3d4");
  set('8', "r3d4l3u4d2r3");
  set('9', "d2r3u2l3r3d4");
  set('0', "r3d4l3u4");
  set('!', kBangStrokes);
  set('.', "brbd3d");
  set(',', "brbd3g");
  set(':', "brdbd2d");
  set('(', "brgd2f");
  set(')', "brfd2g");
  set('*', "br2d4u2l2r4lud2l2u2");
  set('_', "bd4r3");
  return t;
}

constexpr std::array<Glyph, 256> kGlyphs = MakeGlyphTable();

constexpr int kLowestColour = 0;
constexpr int kHighestColour = 15;
constexpr int kLineHeight = 8;

// Room for a command letter or two and two numbers of the int range.
using CommandBuffer = std::array<char, 64>;

// Appends a number as the commands write it: a blank before one that is not
// negative, a "-" before one that is. Cell positions have at most three
// digits, written here directly; longer numbers go through the library.
char* PutNumber(char* out, char* end, int64_t value) {
  *out++ = value < 0 ? '-' : ' ';
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  if (magnitude >= 1000) return std::to_chars(out, end, magnitude).ptr;
  const unsigned m = static_cast<unsigned>(magnitude), tens = m / 10;
  auto digit = [](unsigned d) { return static_cast<char>('0' + d); };
  if (m < 10) {
    *out = digit(m);
    return out + 1;
  }
  if (m < 100) {
    out[0] = digit(tens), out[1] = digit(m - 10 * tens);
    return out + 2;
  }
  out[0] = digit(m / 100), out[1] = digit(tens % 10), out[2] = digit(m - 10 * tens);
  return out + 3;
}

char* PutText(char* out, std::string_view text) {
  for (char c : text) *out++ = c;
  return out;
}

// "C" followed by the colour.
void SetPenColour(int colour) {
  CommandBuffer b;
  char* p = PutNumber(PutText(b.data(), "C"), b.data() + b.size(), colour);
  DrawStrokes(std::string_view(b.data(), static_cast<size_t>(p - b.data())));
}

// A pen move without drawing: `prefix` x `separator` y.
void MovePen(std::string_view prefix, int64_t x, std::string_view separator, int64_t y) {
  CommandBuffer b;
  char* end = b.data() + b.size();
  char* p = PutNumber(PutText(b.data(), prefix), end, x);
  p = PutNumber(PutText(p, separator), end, y);
  DrawStrokes(std::string_view(b.data(), static_cast<size_t>(p - b.data())));
}

void DrawBang(int colour) {
  CommandBuffer b;
  char* p = PutNumber(PutText(b.data(), kBangStrokes), b.data() + b.size(), colour);
  DrawStrokes(std::string_view(b.data(), static_cast<size_t>(p - b.data())));
}

// The number a colour code carries in its two characters: blanks skipped,
// an optional sign, then digits; no digits give 0.
int ColourCodeNumber(std::string_view digits) {
  size_t k = 0;
  while (k < digits.size() && digits[k] == ' ') ++k;
  bool negative = false;
  if (k < digits.size() && (digits[k] == '+' || digits[k] == '-')) negative = digits[k++] == '-';
  int n = 0;
  for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k) n = n * 10 + (digits[k] - '0');
  return negative ? -n : n;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The working state of one DrawText call. The pen's cell position is kept in
// 64 bits, so a text may start anywhere in the int range: it starts within
// 2^31 of 0 and moves at most 2^31 times by at most a held step (see
// CellStep) plus 24, which stays below 6.5 * 10^18 < 2^63.
struct TextPen {
  int x;
  int64_t penX, penY;
  int colour;
  bool underlineOn = false;
  int lineStart = 0;
};

// The markup code whose slash stands at position i (from 1); returns how many
// positions beyond the slash it used.
int DoMarkup(std::string_view text, int i, TextPen& t) {
  const int n = static_cast<int>(text.size());
  char code = i < n ? Upper(text[static_cast<size_t>(i)]) : '\0';
  switch (code) {
    case 'C': {
      int colour = ColourCodeNumber(text.substr(static_cast<size_t>(i + 1), 2));
      // The interpreter knows colours 0..15 only; any other number is passed
      // over and the text keeps the colour it had, so a "!" further on still
      // restores a colour the pen can take.
      if (colour >= kLowestColour && colour <= kHighestColour) {
        t.colour = colour;
        SetPenColour(colour);
      }
      t.penX -= 20;
      return 3;
    }
    case '/':
      DrawStrokes("br3dg3");
      t.penX -= 8;
      return 1;
    case 'N':
      t.penX = t.x;
      t.penY += kLineHeight;
      t.lineStart = i;
      MovePen("BM", t.penX, ",", t.penY);
      t.penX -= 8;
      return 1;
    case 'U':
      t.underlineOn = !t.underlineOn;
      t.penX -= 8;
      return 1;
    default:
      return 0;  // the slash alone: a blank cell
  }
}

// How far the pen moves on from each cell: 3 * scale - 3. The scale is held to
// the coordinate limit first; a step that long already sends every later cell
// of the line past where a pen move can reach (its counts are held far
// below), so holding it changes no pixel.
int64_t CellStep(int scale) {
  return 3 * static_cast<int64_t>(std::clamp(scale, -machine::kCoordinateLimit, machine::kCoordinateLimit)) - 3;
}

}  // namespace

void DrawText(std::string_view text, int x, int y, int colour, int scale) {
  HideMouse();
  if (scale == 2) DrawStrokes("S8");
  SetPenColour(colour);
  TextPen t{x, x, y, colour};
  const int64_t step = CellStep(scale);
  const int n = static_cast<int>(text.size());
  for (int i = 1; i <= n; ++i) {
    MovePen("bm", t.penX - 4 + int64_t{5} * (i - t.lineStart), ", ", t.penY);
    if (t.underlineOn) DrawStrokes("bd6l5r5bu6");
    char u = Upper(text[static_cast<size_t>(i - 1)]);
    const Glyph& glyph = kGlyphs[static_cast<unsigned char>(u)];
    if (!glyph.strokes.empty()) {
      if (u == '!') {
        DrawBang(t.colour);
      } else {
        DrawStrokes(glyph.strokes);
      }
      t.penX += glyph.kerning;
    } else if (u == '/') {
      i += DoMarkup(text, i, t);
    }
    t.penX += step;
  }
  DrawStrokes("S4");
  ShowMouse();
}

}  // namespace egadesk
