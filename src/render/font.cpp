// The stroke font and its markup. Every glyph is a pen-movement string for
// the stroke interpreter, drawn from its character cell's top-left corner;
// each character is reached by a "bm" move: absolute, or relative when the
// cell x is negative, as the language reads a signed x. DrawText places the
// pen itself where the move is an ordinary absolute one and formats the
// others, and replays a text it has drawn before from what it kept of it
// (see "texts already drawn" below). With textByFormattedMoves set it formats
// every move and keeps nothing: the reference both are held to.
//
// Sections:
//   the glyphs            each character's pen-movement string and kerning
//   pen commands          numbers, colours and moves formatted for the interpreter
//   markup and cells      a text's markup codes and its cells drawn one by one
//   texts already drawn   the texts kept with their ink, and replaying them
//   DrawText              keeping or formatting, as textByFormattedMoves says
#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "render/render.h"

namespace egadesk {

namespace {

// ---- the glyphs ---------------------------------------------------------------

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

// ---- pen commands -------------------------------------------------------------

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

// A pen move without drawing, formatted: `prefix` x `separator` y.
void MovePen(std::string_view prefix, int64_t x, std::string_view separator, int64_t y) {
  CommandBuffer b;
  char* end = b.data() + b.size();
  char* p = PutNumber(PutText(b.data(), prefix), end, x);
  p = PutNumber(PutText(p, separator), end, y);
  DrawStrokes(std::string_view(b.data(), static_cast<size_t>(p - b.data())));
}

// How a cell move is made: always formatted, or with the pen placed directly
// where the move is an ordinary absolute one. That is an x that is not
// negative (so the move is absolute) and numbers within the interpreter's
// count limit (so neither is held): the pen then takes x and y as they are.
enum class Moves { kFormatted, kDirect };

template <Moves kMoves>
void MoveToCell(std::string_view prefix, int64_t x, std::string_view separator, int64_t y) {
  if (kMoves == Moves::kDirect && x >= 0 && x <= kCountLimit && y >= -kCountLimit && y <= kCountLimit)
    return PlacePen(static_cast<int>(x), static_cast<int>(y));
  MovePen(prefix, x, separator, y);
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

// ---- markup and cells ----------------------------------------------------------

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
template <Moves kMoves>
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
      MoveToCell<kMoves>("BM", t.penX, ",", t.penY);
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
  return 3 * static_cast<int64_t>(std::clamp(scale, -kCoordinateLimit, kCoordinateLimit)) - 3;
}

// The cells of the text, between the pointer's hide and show.
template <Moves kMoves>
void DrawCells(std::string_view text, int x, int y, int colour, int scale) {
  if (scale == 2) DrawStrokes("S8");
  SetPenColour(colour);
  TextPen t{x, x, y, colour};
  const int64_t step = CellStep(scale);
  const int n = static_cast<int>(text.size());
  for (int i = 1; i <= n; ++i) {
    MoveToCell<kMoves>("bm", t.penX - 4 + int64_t{5} * (i - t.lineStart), ", ", t.penY);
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
      i += DoMarkup<kMoves>(text, i, t);
    }
    t.penX += step;
  }
  DrawStrokes("S4");
}

// ---- texts already drawn
//
// A text whose first cell is reached by an ordinary absolute move draws what
// its characters, place, colour and scale say and what two parts of the pen
// before it say: the colour, where the text's colour is outside 0..15 (the
// pen does not take it), and the scale, where the text's scale is not 2 (no
// "S8" sets it). Nothing else reaches it, and it reads no pixel. So its ink,
// the pen it leaves and the frames it counts are kept and replayed when the
// same come again. A text is kept the second time it is drawn, so one drawn
// once (a field being typed into) costs nothing. The memory is bounded: when
// it is full, everything kept is forgotten.
constexpr size_t kKeptTexts = 64;
constexpr size_t kKeptInkBytes = 256 * 1024;     // all kept texts' ink together
constexpr size_t kLargestKept = kKeptInkBytes / 8;  // one text's ink
constexpr size_t kKeptTextLength = 256;
constexpr size_t kKeptSlots = 2 * kKeptTexts;  // the index, open, at most half full
constexpr size_t kSeenSlots = 256;

struct TextKey {
  std::string_view text;
  int x, y, colour, scale, penColour, penScale;
  uint64_t hash;
};

struct KeptText {
  std::string text;
  int x = 0, y = 0, colour = 0, scale = 0, penColour = 0, penScale = 0;
  uint64_t hash = 0;
  KeptDrawing drawing;

  bool Holds(const TextKey& k) const {
    return hash == k.hash && x == k.x && y == k.y && colour == k.colour && scale == k.scale &&
           penColour == k.penColour && penScale == k.penScale && text == k.text;
  }
};

struct KeptTextsTable {
  std::array<KeptText, kKeptTexts> texts;
  size_t count = 0, inkBytes = 0;
  std::array<uint8_t, kKeptSlots> index{};  // 1 + the text's place in `texts`; 0 empty
  std::array<uint64_t, kSeenSlots> seen{};  // keys of texts drawn once
};
KeptTextsTable kept;

uint64_t Mix(uint64_t h, uint64_t v) { return std::rotl((h ^ v) * 0x9E3779B97F4A7C15ULL, 29); }

uint64_t KeyHash(const TextKey& k) {
  uint64_t h = Mix(k.text.size(), static_cast<uint32_t>(k.x) | uint64_t{static_cast<uint32_t>(k.y)} << 32);
  h = Mix(h, static_cast<uint32_t>(k.colour) | uint64_t{static_cast<uint32_t>(k.scale)} << 32);
  h = Mix(h, static_cast<uint32_t>(k.penColour) | uint64_t{static_cast<uint32_t>(k.penScale)} << 32);
  size_t i = 0;
  for (; i + 8 <= k.text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, k.text.data() + i, 8);
    h = Mix(h, word);
  }
  uint64_t rest = 0;
  std::memcpy(&rest, k.text.data() + i, k.text.size() - i);
  return Mix(h, rest) | 1;  // never 0, the empty seen slot
}

// The key of a text that can be kept; false for one that cannot.
bool KeyOf(std::string_view text, int x, int y, int colour, int scale, TextKey& k) {
  const int64_t firstCellX = int64_t{x} + 1;
  if (text.empty() || text.size() > kKeptTextLength || firstCellX > kCountLimit || firstCellX < 0 || y > kCountLimit ||
      y < -kCountLimit)
    return false;
  const StrokePen& pen = CurrentPen();
  const bool takesColour = colour >= kLowestColour && colour <= kHighestColour;
  k = {text, x, y, colour, scale, takesColour ? 0 : pen.colour, scale == 2 ? 0 : pen.scale, 0};
  k.hash = KeyHash(k);
  return true;
}

KeptText* FindKept(const TextKey& k) {
  for (size_t slot = k.hash % kKeptSlots;; slot = (slot + 1) % kKeptSlots) {
    if (kept.index[slot] == 0) return nullptr;
    KeptText& t = kept.texts[kept.index[slot] - 1];
    if (t.Holds(k)) return &t;
  }
}

void Forget() {
  for (size_t i = 0; i < kept.count; ++i) kept.texts[i] = KeptText{};
  kept.count = kept.inkBytes = 0;
  kept.index.fill(0);
  kept.seen.fill(0);
}

// Draws the text and keeps what it drew.
void DrawAndKeep(const TextKey& k) {
  KeptText made;
  const uint64_t startChanges = StartKeeping();
  DrawCells<Moves::kDirect>(k.text, k.x, k.y, k.colour, k.scale);
  FinishKeeping(startChanges, made.drawing);
  const size_t bytes = InkBytes(made.drawing);
  if (bytes > kLargestKept) return;
  if (kept.count == kKeptTexts || kept.inkBytes + bytes > kKeptInkBytes) Forget();
  made.text = k.text;
  made.x = k.x, made.y = k.y, made.colour = k.colour, made.scale = k.scale;
  made.penColour = k.penColour, made.penScale = k.penScale, made.hash = k.hash;
  kept.texts[kept.count] = std::move(made);
  size_t slot = k.hash % kKeptSlots;
  while (kept.index[slot] != 0) slot = (slot + 1) % kKeptSlots;
  kept.index[slot] = static_cast<uint8_t>(++kept.count);
  kept.inkBytes += bytes;
}

// A text drawn from what was kept of it, kept now, or drawn cell by cell.
void DrawKeptOrCells(std::string_view text, int x, int y, int colour, int scale) {
  TextKey k;
  if (!KeyOf(text, x, y, colour, scale, k)) return DrawCells<Moves::kDirect>(text, x, y, colour, scale);
  if (const KeptText* t = FindKept(k)) {
    ReplayDrawing(t->drawing);
    return;
  }
  uint64_t& seen = kept.seen[k.hash % kSeenSlots];
  if (seen == k.hash) return DrawAndKeep(k);
  seen = k.hash;
  DrawCells<Moves::kDirect>(text, x, y, colour, scale);
}

}  // namespace

// ---- DrawText -----------------------------------------------------------------

void DrawText(std::string_view text, int x, int y, int colour, int scale) {
  HideMouse();
  if (textByFormattedMoves) {
    DrawCells<Moves::kFormatted>(text, x, y, colour, scale);
  } else {
    DrawKeptOrCells(text, x, y, colour, scale);
  }
  ShowMouse();
}

KeptTextsUse KeptTexts() { return {kept.count, kept.inkBytes}; }

void ForgetDrawnTexts() { Forget(); }

}  // namespace egadesk
