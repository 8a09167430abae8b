// The emulated PC: a 640 x 350 16-colour screen with its raster operations
// and stroke interpreter, an 80 x 25 text screen, the mouse driver behind the
// four-register call, the BIOS keyboard buffer and DOS-style text files.
//
// The machine knows nothing of windows. Everything it holds lives in the one
// record `machine`; ResetMachine() puts it back to power-on state.
//
// Sections:
//   the record         the machine's parts (mouse, keys, pen, regions) and `machine`
//   numbers            rounding and colour numbers as the language reads them
//   display            graphics and text screen operations, ink, pixels, text lines
//   mouse driver       the four-register call and its functions
//   keyboard           the BIOS key buffer
//   DOS text files     files opened and read item by item as DOS does, numbers in words
//   the end            EndProgram, which ends the program with its reason
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace machine {

// ---- the record ---------------------------------------------------------

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 350;
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kGlyphWidth = 8;    // bitmap font cell used by PrintLine in graphics mode
constexpr int kGlyphHeight = 14;  // 25 rows of 14 fill the 350 lines exactly
constexpr int kKeyBufferSize = 16;  // the BIOS ring holds 15 keys; one slot stays empty

// The standard EGA palette as 0xRRGGBB, indexed by colour number.
constexpr std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

enum class ScreenMode { Text, Graphics };

// Why the program ended; carried by ProgramEnd up to the host's main.
enum class EndReason {
  Exit,     // the program exited normally (ShutDown)
  Stop,     // a start-up stop ("File not found", "Mouse not found", ...)
  HostEnd,  // the host ended the run (end of script, window closed)
};

// Thrown by EndProgram: the program leaves to the operating system. Hosts
// catch it around the system's entry point.
struct ProgramEnd {
  EndReason reason;
  int code;
};

// Called by the mouse driver at the start of every function-3 call (the poll
// every input loop makes); the host feeds input and paces time there.
using PollHook = void (*)(void* user);

// A file a host lays over the working folder for one play (a script that
// carries the files it read): found by its name as the folder's files are,
// before them, and never written anywhere. One held absent hides the
// folder's file of that name.
struct PlayFile {
  std::string name;
  bool present = true;
  std::string bytes;
};
// Called where the desktop opens a text file by name: the name as the
// desktop asked for it and the bytes it found (nullptr for none).
using FileReadHook = void (*)(void* user, std::string_view name, const std::string* bytes);

struct MouseDriver {
  bool installed = true;    // false: the reset answers as if no driver were loaded
  int counter = -1;         // visibility: the pointer shows only at 0
  int x = 320, y = 175;     // pointer position, always inside the range
  int minX = 0, maxX = 639, minY = 0, maxY = 349;
  int buttons = 0;          // bit 0 left, bit 1 right
};

struct KeyBuffer {
  std::array<uint16_t, kKeyBufferSize> keys{};  // scan code << 8 | character
  int head = 0, tail = 0;
};

struct StrokePen {
  int x = 0, y = 0;
  int colour = 15;
  int scale = 4;  // one unit is scale/4 pixels
};

// A rectangle of screen pixels: columns x to x + w - 1, rows y to y + h - 1.
struct ScreenRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Parts of the screen as a few rectangles that together cover them (they may
// overlap). A rectangle added near one held already joins it when the two
// together waste little; once all places are taken, a new one joins the held
// one it makes grow least. So the region may cover more than was added, never
// less, and adding costs the same whatever the size of the rectangle.
constexpr size_t kRegionRects = 32;
struct ScreenRegion {
  std::array<ScreenRect, kRegionRects> rects{};
  size_t count = 0;
  size_t recent = 0;  // the rectangle last added or grown: the next write most likely lies in it

  static ScreenRegion WholeScreen();
  // `r` lies on the screen; an empty one adds nothing. Inline, the common
  // case: a write inside the rectangle the last one went to (a repaint
  // inside the whole screen its desktop fill began with).
  void Add(ScreenRect r) {
    const ScreenRect& k = rects[recent];
    if (recent < count && r.x >= k.x && r.y >= k.y && r.x + r.w <= k.x + k.w && r.y + r.h <= k.y + k.h) return;
    AddElsewhere(r);
  }
  void AddElsewhere(ScreenRect r);
  void Clear() { count = 0; }
  bool Empty() const { return count == 0; }
  std::span<const ScreenRect> Rects() const { return {rects.data(), count}; }
};

struct Machine {
  ScreenMode mode = ScreenMode::Text;
  // Colour index per pixel, row-major. Rows are ten cache lines long; aligned,
  // every row meets the lines alike, so a narrow column's word never straddles
  // two lines where the placement of the program's data happens to put it.
  alignas(64) std::array<uint8_t, kScreenWidth * kScreenHeight> pixels{};
  std::array<std::array<char, kTextColumns>, kTextRows> text{};  // text screen; '\0' = empty cell
  int cursorRow = 0, cursorColumn = 0;
  StrokePen pen;
  MouseDriver mouse;
  KeyBuffer keyboard;
  PollHook pollHook = nullptr;
  void* pollUser = nullptr;
  uint64_t frame = 0;  // raised by every change to the pixels or the text screen
  // Where the pixels were written since the host last took it; all of the
  // screen at power-on, as everything on it is new to a host then.
  ScreenRegion written = ScreenRegion::WholeScreen();
  std::string fileProblem;  // why the last text file found could not be read; "" when it could
  std::vector<PlayFile> playFiles;  // laid over the working folder, matched before it
  FileReadHook fileReadHook = nullptr;
  void* fileReadUser = nullptr;
};

inline Machine machine;

void ResetMachine();

// ---- numbers ------------------------------------------------------------

constexpr int kCoordinateLimit = 1000000000;  // positions are held to +-this, so no sum overflows

// Nearest whole number, halves to the even neighbour; NaN gives 0 and values
// are held to +-kCoordinateLimit. The processor's own conversion rounds
// halves to even (its default rounding, which nothing here changes), so a
// value within the limits takes one instruction; the others take a call.
int RoundFraction(double value);
inline int RoundHalfEven(double value) {
#if defined(__SSE2__)
  const int nearest = _mm_cvtsd_si32(_mm_set_sd(value));  // INT_MIN for NaN and values beyond the int range
  if (nearest >= -kCoordinateLimit && nearest <= kCoordinateLimit) return nearest;
#endif
  return RoundFraction(value);
}
// A colour argument: rounded, low 8 bits, anything above 15 drawn as 15.
// Values of 2^53 or more either way and the infinities give 15, NaN gives 0.
// Within the coordinate limits the rounding is the processor's conversion,
// inline, as for a coordinate; the others take the call.
int ColourOfFraction(double value);
inline int ColourOf(double value) {
#if defined(__SSE2__)
  const int nearest = _mm_cvtsd_si32(_mm_set_sd(value));
  if (nearest >= -kCoordinateLimit && nearest <= kCoordinateLimit) return nearest & 0xF0 ? 15 : nearest & 0xF;
#endif
  return ColourOfFraction(value);
}

// ---- display: every operation draws at once and never touches the pointer

void SetGraphicsMode();
void SetTextMode();
void DrawLine(double x1, double y1, double x2, double y2, double colour);
void DrawBox(double x1, double y1, double x2, double y2, double colour, int16_t style);
// One solid outline of a stack drawn by DrawBoxes, on whole pixels.
struct Outline {
  int x1, y1, x2, y2, colour;
};
// Solid outlines in order, each exactly as DrawBox with style -1 draws it
// (one raster operation each): the nested outlines of a window's border,
// the offset pair of an etched frame.
void DrawBoxes(std::span<const Outline> outlines);
void FillBox(double x1, double y1, double x2, double y2, double colour);
// borderColour -1: the fill colour is also the border colour.
void FloodFill(double x, double y, double fillColour, double borderColour);
void DrawCircle(double x, double y, double radius, double colour);
// Block buffers are spans of four-byte elements. A w x h block needs
// 4 + 4*h*ceil(w/8) bytes; a block that does not fit is not saved and the
// buffer is marked empty, so its restore draws nothing. Pixels off the screen
// are saved as colour 0; a restore writes only the pixels that land on the
// screen, so a block put back where it was saved restores its on-screen part
// exactly.
void SaveBlock(double x1, double y1, double x2, double y2, std::span<uint32_t> buffer);
void RestoreBlock(double x, double y, std::span<const uint32_t> buffer);
// Elements needed for a block of w x h pixels.
constexpr size_t BlockElements(int w, int h) { return 1 + static_cast<size_t>(h) * ((w + 7) / 8); }
void DrawStrokes(std::string_view commands);
// Counts in command strings are held to this.
constexpr long kCountLimit = 1000000;
// What "BM x,y" does with an unsigned x and both numbers within the count
// limit: the pen goes to (x, y), nothing is drawn.
inline void PlacePen(int x, int y) { machine.pen.x = x, machine.pen.y = y; }
void PrintLine(std::string_view text);

// Ink: what a drawing wrote on the screen, taken once and put back at will.
// MarkScreen marks every pixel; TakeInk then gives the pixels drawn since,
// for each screen row that has any the run from its first to its last, with
// kNoInk where a pixel in between was not drawn, and puts the pixels not
// drawn back as they were. Between the two nothing may read the screen and
// only colours 0..15 may be drawn. DrawInk writes the colours of the ink and
// leaves the pixels under kNoInk.
constexpr uint8_t kNoInk = 0x80;
struct InkRow {
  int32_t start, length;  // the run's first pixel as an offset into the screen, and its pixels
};
struct Ink {
  std::vector<InkRow> rows;
  std::vector<uint8_t> colours;  // the runs' pixels one after the other
};
void MarkScreen();
void TakeInk(Ink& ink);
void DrawInk(const Ink& ink);

inline uint8_t PixelAt(int x, int y) { return machine.pixels[static_cast<size_t>(y) * kScreenWidth + x]; }
// The text screen's row as a string, trailing empty cells dropped.
std::string TextLine(int row);

// ---- mouse driver (interrupt 33h) ---------------------------------------

// Function in ax: 0 reset, 1 show, 2 hide, 3 buttons and position,
// 7 horizontal range, 8 vertical range. Registers in and out, 16-bit.
// Function 3 is defined here, inline: every input loop polls it once a tick,
// and inlined its registers stay values instead of round trips through memory.
void MouseCallOther(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx);
inline void MouseCall(int16_t& ax, int16_t& bx, int16_t& cx, int16_t& dx) {
  const MouseDriver& m = machine.mouse;
  if (ax != 3 || !m.installed) return MouseCallOther(ax, bx, cx, dx);
  if (machine.pollHook) machine.pollHook(machine.pollUser);
  bx = static_cast<int16_t>(m.buttons & 3);
  cx = static_cast<int16_t>(m.x);
  dx = static_cast<int16_t>(m.y);
}
bool PointerVisible();

// Host side: the physical mouse. Positions are held to the driver's range.
void HostMouseMove(int x, int y);
void HostMouseButtons(int buttons);

// ---- keyboard (BIOS buffer) ---------------------------------------------

// "" when no key waits; one character; or "\0" followed by the scan code.
std::string ReadKey();
// Whether a key waits: a poll with none clears its key without a string's move.
inline bool KeyWaiting() { return machine.keyboard.head != machine.keyboard.tail; }
// Host side: a key into the buffer (character 0 for keys without one).
// A full buffer drops the key, as the BIOS does.
void HostPushKey(uint8_t character, uint8_t scanCode);

// Scan codes of the keys that have no character.
constexpr uint8_t kScanHome = 71, kScanUp = 72, kScanPgUp = 73, kScanLeft = 75, kScanRight = 77,
                  kScanEnd = 79, kScanDown = 80, kScanPgDn = 81, kScanIns = 82, kScanDel = 83,
                  kScanF1 = 59;  // F1..F10 are 59..68

// ---- DOS text files -----------------------------------------------------

// A file opened for sequential reading: its bytes and the read position.
struct TextFile {
  std::string data;
  size_t pos = 0;
};

// Where a symbolic link of the name may lead: anywhere (a file the person
// put there by name, such as a configuration kept elsewhere), or only into
// the folder or a folder below it (a name someone typed).
enum class LinksLead { Anywhere, IntoFolder };

// Whether a name that matches nothing is said on standard error too: a file
// the desktop cannot start without is named there with the folder it was
// looked for in, a name someone typed is answered on the screen alone.
enum class IfMissing { Quiet, Said };

// A file's bytes as the desktop reads them: up to the first MiB, a leading
// UTF-8 byte-order mark dropped.
constexpr size_t kMaxTextFileBytes = 1 << 20;
TextFile TextFileOf(std::string bytes);

// Opens the file of that name in the current directory, matched without
// regard to case, and reads up to its first MiB; a leading UTF-8 byte-order
// mark is dropped. Names holding a path separator, "..", NUL or nothing are
// refused, and with LinksLead::IntoFolder so is a symbolic link that leads
// outside the folder, so a name can never reach outside it. When a file of
// that name is there but cannot be read, machine.fileProblem says why
// ("KAV.CFG: permission denied") and the same goes to standard error; a name
// that matches nothing leaves it "", unless IfMissing::Said asks for "KAV.CFG:
// no such file in /the/folder" there and on standard error.
// The play's files (machine.playFiles) are matched first, by the same
// rule; the file hook, when set, hears of every name asked for.
bool OpenTextFile(std::string_view name, TextFile& file, LinksLead links = LinksLead::IntoFolder,
                  IfMissing missing = IfMissing::Quiet);
// The bytes of the working folder's own file of that name, found and read
// as OpenTextFile finds and reads it but without the play's files, the
// hook or a word on standard error: false when the folder holds none or it
// cannot be read.
bool ReadFolderTextFile(std::string_view name, std::string& bytes);
// True when nothing but an end-of-file mark (byte 26) or nothing at all is left.
bool AtEndOfFile(const TextFile& file);
// Reads one item as a DOS INPUT# into a string would: leading blanks skipped;
// a quoted item runs to the closing quote; otherwise it ends at a comma or a
// line end; the delimiter is consumed.
std::string ReadItem(TextFile& file);
// Reads one number as INPUT# into a number: leading blanks and line ends
// skipped, the field ends at a comma, blank or line end. Returns false when
// the file is at its end; `word` receives the field as read.
bool ReadNumberField(TextFile& file, std::string& word);
// The leading numeric part of a word: decimal with sign, point and exponent,
// or "&H" hexadecimal (16-bit, as DOS reads it); 0 when there is none.
double NumberValue(std::string_view word);
// How many characters of the word (leading blanks included) NumberValue
// reads as its number; 0 when the word starts with no number.
size_t NumberLength(std::string_view word);
// True when the whole word (blanks around it aside) is one number.
bool IsWholeNumber(std::string_view word);

// strerror's text with a small first letter: "no such file or directory".
std::string ErrorReason(int errnum);
// A word as a message may echo it: bytes outside printable ASCII written as
// \xNN, and cut after `limit` characters with "..." added.
constexpr size_t kShownWordLength = 32;
std::string PrintableWord(std::string_view word, size_t limit = kShownWordLength);

// ---- the end ------------------------------------------------------------

[[noreturn]] void EndProgram(EndReason reason, int code);

}  // namespace machine
