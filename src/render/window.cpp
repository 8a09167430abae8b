// One window drawn whole from its record and the widget tables: body,
// border, title bar, close box, then the widgets kind by kind. Nothing is
// read from the screen and nothing is kept between calls.
#include <string>
#include <string_view>

#include "render/colours.h"
#include "render/render.h"

namespace egadesk {

using namespace look;

namespace {

constexpr int kCellWidth = 5;   // the width a caption is laid out with
constexpr int kRadioDotRadius = 1;

// The top-left corner of the window being drawn, from which the boxes of
// its widgets are found.
struct Corner {
  int left, top;
};

int CaptionWidth(std::string_view caption) { return kCellWidth * static_cast<int>(caption.size()) + kCellWidth; }

void DrawTextField(const TextFieldRecord& f, const std::string& content, Corner w) {
  int background = f.enabled == kYes ? kWhite : kGrey;
  const ScreenBox box = TextFieldBoxOf(f, w.left, w.top);
  FillBox(box.left, box.top, box.right, box.bottom, background);
  DrawRaisedBevel(box.left, box.top, box.right, box.bottom);
  const std::string shown = f.password == kYes ? std::string(content.size(), '*') : content;
  DrawText(shown, box.left + kFieldTextLeft, box.top + kFieldTextTop, kBlack, 1);
}

// A disc with a dot; an unselected button's dot is drawn in the disc's own
// colour and leaves no mark. The caption begins three pixels right of the
// disc, a row below its top.
void DrawRadio(const RadioRecord& r, const std::string& caption, Corner w) {
  const ScreenBox disc = RadioDiscOf(r, w.left, w.top);
  int mx = disc.left + kRadioRadius, my = disc.top + kRadioRows;
  int fill = r.enabled == kNo ? kGrey : kWhite;
  DrawCircle(mx, my, kRadioRadius, kDarkGrey);
  FloodFill(mx, my, fill, kDarkGrey);
  int dot = r.selected == kYes ? kBlack : fill;
  DrawCircle(mx, my, kRadioDotRadius, dot);
  FloodFill(mx, my, dot, dot);
  int captionColour = dot == kGrey ? kDarkGrey : kBlack;
  DrawText(caption, disc.right + 3, disc.top + 1, captionColour, 1);
}

// An etched outline, broken in its top edge where the caption sits.
void DrawFrame(const FrameRecord& f, const std::string& caption, Corner w) {
  const ScreenBox b = GroupFrameOf(f, w.left, w.top);
  const Outline etched[] = {{b.left, b.top, b.right, b.bottom, kDarkGrey},
                            {b.left - 1, b.top - 1, b.right - 1, b.bottom - 1, kWhite}};
  DrawBoxes(etched);
  if (!caption.empty()) FillBox(b.left + 4, b.top - 1, b.left + CaptionWidth(caption), b.top + 1, kGrey);
  DrawText(caption, b.left + 5, b.top - 3, kBlack, 1);
}

// The face is not filled; the caption is centred as if every character were
// five pixels wide.
void DrawButton(const ButtonRecord& b, const std::string& caption, Corner w) {
  const ScreenBox frame = ButtonFrameOf(b, w.left, w.top);
  DrawRaisedBevel(frame.left, frame.top, frame.right, frame.bottom);
  if (b.style == kDoubleFrame) {
    const ScreenBox inner = InnerFrameOf(frame);
    DrawRaisedBevel(inner.left, inner.top, inner.right, inner.bottom);
  }
  int captionColour = b.enabled == kYes ? kBlack : kDarkGrey;
  int d = ((b.x2 - b.x1) - CaptionWidth(caption)) / 2;
  DrawText(caption, frame.left + d, frame.top + 5, captionColour, 1);
}

// The square with the caption two pixels right of it and two rows below its
// top; ticked with a cross over its inside.
void DrawCheckbox(const CheckboxRecord& c, const std::string& caption, Corner w) {
  const ScreenBox sq = CheckboxSquareOf(c, w.left, w.top);
  int square = c.enabled == kNo ? kGrey : kWhite;
  FillBox(sq.left, sq.top, sq.right, sq.bottom, square);
  DrawRaisedBevel(sq.left, sq.top, sq.right, sq.bottom);
  DrawText(caption, sq.right + 2, sq.top + 2, kBlack, 1);
  if (c.checked == kYes) {
    DrawLine(sq.left + 1, sq.top + 1, sq.right - 1, sq.bottom - 1, kBlack);
    DrawLine(sq.left + 1, sq.bottom - 1, sq.right - 1, sq.top + 1, kBlack);
  }
}

void DrawLabel(const LabelRecord& l, const std::string& text, Corner w) {
  DrawText(text, w.left + kClientLeft + l.x, w.top + kClientTop + l.y, l.colour, l.scale);
}

template <typename Record>
bool Belongs(const Record& r, int windowIndex) {
  return r.inUse == kLive && r.window == windowIndex;
}

// Each kind in its own pass over its slots in ascending order; later passes
// paint over earlier ones.
void DrawWidgets(int windowIndex, Corner w) {
  for (int s = 1; s <= kTextFieldSlots; ++s)
    if (Belongs(g.textFieldTable[s], windowIndex)) DrawTextField(g.textFieldTable[s], g.textFieldTexts[s], w);
  for (int s = 1; s <= kRadioSlots; ++s)
    if (Belongs(g.radioTable[s], windowIndex)) DrawRadio(g.radioTable[s], g.radioCaptions[s], w);
  for (int s = 1; s <= kFrameSlots; ++s)
    if (Belongs(g.frameTable[s], windowIndex)) DrawFrame(g.frameTable[s], g.frameCaptions[s], w);
  for (int s = 1; s <= kButtonSlots; ++s)
    if (Belongs(g.buttonTable[s], windowIndex)) DrawButton(g.buttonTable[s], g.buttonCaptions[s], w);
  for (int s = 1; s <= kCheckboxSlots; ++s)
    if (Belongs(g.checkboxTable[s], windowIndex)) DrawCheckbox(g.checkboxTable[s], g.checkboxCaptions[s], w);
  for (int s = 1; s <= kLabelSlots; ++s)
    if (Belongs(g.labelTable[s], windowIndex)) DrawLabel(g.labelTable[s], g.labelTexts[s], w);
}

// A window whose left or top edge lies off the screen is moved onto its
// edge, keeping its size; the record keeps the move.
void ClampTopLeft(WindowRecord& w) {
  if (w.x1 < 0) {
    w.x1 = 0;
    w.x2 = ToField(w.x1 + w.width);
  }
  if (w.y1 < 0) {
    w.y1 = 0;
    w.y2 = ToField(w.y1 + w.height);
  }
}

}  // namespace

void DrawWindow(int windowIndex) {
  if (windowIndex < 0 || windowIndex > NoWindow) return;  // no such row in the table
  HideMouse();
  WindowRecord& w = g.windowTable[windowIndex];
  ClampTopLeft(w);
  const int left = w.x1, top = w.y1, right = w.x2, bottom = w.y2;
  // The title bar's fill covers the body's top rows; a body that reaches
  // below it is filled from there down.
  FillBox(left, bottom >= top + kTitleBarRows ? top + kTitleBarRows : top, right, bottom, kGrey);
  DrawWindowBorder(left, top, right, bottom);

  double barColour = windowIndex == g.activeWindow ? g.activeTitleColour : g.inactiveTitleColour;
  const ScreenBox bar = TitleBarOf(left, top, right);
  FillBox(bar.left, bar.top, bar.right, bar.bottom, barColour);
  DrawWindowBorder(bar.left, bar.top, bar.right, bar.bottom);
  DrawText(g.windowTitles[windowIndex], left + 4, top + 5, kWhite, 1);

  // The close box and its cross, two pixels inside it across and from its
  // top, one from its bottom.
  const ScreenBox close = CloseBoxOf(right, top);
  FillBox(close.left, close.top, close.right, close.bottom, kGrey);
  DrawRaisedBevel(close.left, close.top, close.right, close.bottom);
  DrawLine(close.left + 2, close.top + 2, close.right - 2, close.bottom - 1, kBlack);
  DrawLine(close.left + 2, close.bottom - 1, close.right - 2, close.top + 2, kBlack);

  DrawWidgets(windowIndex, Corner{left, top});
  ShowMouse();
}

}  // namespace egadesk
