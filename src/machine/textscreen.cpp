// The text cursor and PrintLine: the 80 x 25 character screen, drawn with
// the bitmap font while the graphics mode is on.
#include "machine/font8x14.h"
#include "machine/machine.h"
#include "machine/raster.h"

namespace machine {

namespace {

void ScrollUp() {
  for (int row = 1; row < kTextRows; ++row) machine.text[row - 1] = machine.text[row];
  // NUL marks an unprinted cell, which TextLine trims from the row's end.
  machine.text[kTextRows - 1].fill('\0');
  if (machine.mode == ScreenMode::Graphics) {
    auto& px = machine.pixels;
    // The ranges overlap; a forward copy is right because the destination starts first.
    std::copy(px.begin() + kGlyphHeight * kScreenWidth, px.end(), px.begin());
    std::fill(px.end() - kGlyphHeight * kScreenWidth, px.end(), 0);
    machine.written = ScreenRegion::WholeScreen();
  }
  machine.cursorRow = kTextRows - 1;
}

// Overwrites the whole cell, background included; a glyph row's high bit is its leftmost pixel.
void DrawCell(int row, int column, uint8_t character) {
  const uint8_t* glyph = BitmapGlyph(character);
  for (int gy = 0; gy < kGlyphHeight; ++gy)
    for (int gx = 0; gx < kGlyphWidth; ++gx)
      machine.pixels[static_cast<size_t>(row * kGlyphHeight + gy) * kScreenWidth + column * kGlyphWidth + gx] =
          (glyph[gy] & (0x80 >> gx)) ? 15 : 0;
  Wrote(column * kGlyphWidth, row * kGlyphHeight, column * kGlyphWidth + kGlyphWidth - 1,
        row * kGlyphHeight + kGlyphHeight - 1);
}

void NewLine() {
  machine.cursorColumn = 0;
  // From row 24 the increment gives 25, and ScrollUp sets the cursor back to 24.
  if (++machine.cursorRow >= kTextRows) ScrollUp();
}

}  // namespace

void PrintLine(std::string_view text) {
  for (char ch : text) {
    // Wrapping waits for the next character, so 80 characters from column 0 fill one row and the
    // closing NewLine adds no blank one.
    if (machine.cursorColumn >= kTextColumns) NewLine();
    // A NUL in the text is stored as a space, so it counts as printed.
    machine.text[machine.cursorRow][machine.cursorColumn] = ch == '\0' ? ' ' : ch;
    if (machine.mode == ScreenMode::Graphics)
      DrawCell(machine.cursorRow, machine.cursorColumn, static_cast<uint8_t>(ch));
    ++machine.cursorColumn;
  }
  NewLine();
  ++machine.frame;
}

std::string TextLine(int row) {
  if (row < 0 || row >= kTextRows) return {};
  const auto& cells = machine.text[row];
  int end = kTextColumns;
  while (end > 0 && cells[end - 1] == '\0') --end;
  std::string line(cells.begin(), cells.begin() + end);
  // Unprinted cells before the last printed one read as spaces.
  for (char& c : line)
    if (c == '\0') c = ' ';
  return line;
}

}  // namespace machine
