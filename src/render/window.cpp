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
constexpr int kRadioRadius = 4;
constexpr int kRadioDotRadius = 1;

// The client origin of the window being drawn.
struct Origin {
  int cx, cy;
};

int CaptionWidth(std::string_view caption) { return kCellWidth * static_cast<int>(caption.size()) + kCellWidth; }

void DrawTextField(const TextFieldRecord& f, const std::string& content, Origin o) {
  int background = f.enabled == kYes ? kWhite : kGrey;
  int x1 = o.cx + f.x, y1 = o.cy + f.y, x2 = o.cx + f.x2, y2 = o.cy + f.y + f.height;
  FillBox(x1, y1, x2, y2, background);
  DrawRaisedBevel(x1, y1, x2, y2);
  const std::string shown = f.password == kYes ? std::string(content.size(), '*') : content;
  DrawText(shown, x1 + kFieldTextLeft, y1 + kFieldTextTop, kBlack, 1);
}

// A disc with a dot; an unselected button's dot is drawn in the disc's own
// colour and leaves no mark.
void DrawRadio(const RadioRecord& r, const std::string& caption, Origin o) {
  int mx = o.cx + r.x + 2, my = o.cy + r.y + 4;
  int fill = r.enabled == kNo ? kGrey : kWhite;
  DrawCircle(mx, my, kRadioRadius, kDarkGrey);
  FloodFill(mx, my, fill, kDarkGrey);
  int dot = r.selected == kYes ? kBlack : fill;
  DrawCircle(mx, my, kRadioDotRadius, dot);
  FloodFill(mx, my, dot, dot);
  int captionColour = dot == kGrey ? kDarkGrey : kBlack;
  DrawText(caption, o.cx + r.x + 9, o.cy + r.y + 2, captionColour, 1);
}

// An etched outline, broken in its top edge where the caption sits.
void DrawFrame(const FrameRecord& f, const std::string& caption, Origin o) {
  int x1 = o.cx + f.x1, y1 = o.cy + f.y1, x2 = o.cx + f.x2, y2 = o.cy + f.y2;
  const Outline etched[] = {{x1, y1, x2, y2, kDarkGrey}, {x1 - 1, y1 - 1, x2 - 1, y2 - 1, kWhite}};
  DrawBoxes(etched);
  if (!caption.empty()) FillBox(x1 + 4, y1 - 1, x1 + CaptionWidth(caption), y1 + 1, kGrey);
  DrawText(caption, x1 + 5, y1 - 3, kBlack, 1);
}

// The face is not filled; the caption is centred as if every character were
// five pixels wide.
void DrawButton(const ButtonRecord& b, const std::string& caption, Origin o) {
  int x1 = o.cx + b.x1, y1 = o.cy + b.y1, x2 = o.cx + b.x2, y2 = o.cy + b.y2;
  DrawRaisedBevel(x1, y1, x2, y2);
  if (b.style == kDoubleFrame) DrawRaisedBevel(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  int captionColour = b.enabled == kYes ? kBlack : kDarkGrey;
  int d = ((b.x2 - b.x1) - CaptionWidth(caption)) / 2;
  DrawText(caption, x1 + d, y1 + 5, captionColour, 1);
}

// An eight-pixel square two rows above the caption's top; ticked with a cross.
void DrawCheckbox(const CheckboxRecord& c, const std::string& caption, Origin o) {
  int x = o.cx + c.x, y = o.cy + c.y;
  int square = c.enabled == kNo ? kGrey : kWhite;
  FillBox(x, y - 2, x + 7, y + 5, square);
  DrawRaisedBevel(x, y - 2, x + 7, y + 5);
  DrawText(caption, x + 9, y, kBlack, 1);
  if (c.checked == kYes) {
    DrawLine(x + 1, y - 1, x + 6, y + 4, kBlack);
    DrawLine(x + 1, y + 4, x + 6, y - 1, kBlack);
  }
}

void DrawLabel(const LabelRecord& l, const std::string& text, Origin o) {
  DrawText(text, o.cx + l.x, o.cy + l.y, l.colour, l.scale);
}

template <typename Record>
bool Belongs(const Record& r, int windowIndex) {
  return r.inUse == kLive && r.window == windowIndex;
}

// Each kind in its own pass over its slots in ascending order; later passes
// paint over earlier ones.
void DrawWidgets(int windowIndex, Origin o) {
  for (int s = 1; s <= kTextFieldSlots; ++s)
    if (Belongs(g.textFieldTable[s], windowIndex)) DrawTextField(g.textFieldTable[s], g.textFieldTexts[s], o);
  for (int s = 1; s <= kRadioSlots; ++s)
    if (Belongs(g.radioTable[s], windowIndex)) DrawRadio(g.radioTable[s], g.radioCaptions[s], o);
  for (int s = 1; s <= kFrameSlots; ++s)
    if (Belongs(g.frameTable[s], windowIndex)) DrawFrame(g.frameTable[s], g.frameCaptions[s], o);
  for (int s = 1; s <= kButtonSlots; ++s)
    if (Belongs(g.buttonTable[s], windowIndex)) DrawButton(g.buttonTable[s], g.buttonCaptions[s], o);
  for (int s = 1; s <= kCheckboxSlots; ++s)
    if (Belongs(g.checkboxTable[s], windowIndex)) DrawCheckbox(g.checkboxTable[s], g.checkboxCaptions[s], o);
  for (int s = 1; s <= kLabelSlots; ++s)
    if (Belongs(g.labelTable[s], windowIndex)) DrawLabel(g.labelTable[s], g.labelTexts[s], o);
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
  FillBox(left, top, right, top + kTitleBarBottom, barColour);
  DrawWindowBorder(left, top, right, top + kTitleBarBottom);
  DrawText(g.windowTitles[windowIndex], left + 4, top + 5, kWhite, 1);

  // The close box and its cross, two pixels inside it across and from its
  // top, one from its bottom.
  const ScreenBox close = CloseBoxOf(right, top);
  FillBox(close.left, close.top, close.right, close.bottom, kGrey);
  DrawRaisedBevel(close.left, close.top, close.right, close.bottom);
  DrawLine(close.left + 2, close.top + 2, close.right - 2, close.bottom - 1, kBlack);
  DrawLine(close.left + 2, close.bottom - 1, close.right - 2, close.top + 2, kBlack);

  DrawWidgets(windowIndex, Origin{left + kClientLeft, top + kClientTop});
  ShowMouse();
}

}  // namespace egadesk
