// Creation operations: choose the slot, store the fields and the string.
#include <cstdlib>
#include <limits>

#include "model/model.h"

namespace egadesk {

namespace {

// The first slot from 1 to `last` whose inUse is not 1; 0 when all are live.
template <typename Table>
int FreeSlot(const Table& table, int last) {
  for (int slot = 1; slot <= last; ++slot)
    if (table[slot].inUse != kLive) return slot;
  return 0;
}

// The slot a creation fills: the search for -1, else the given slot if the
// table has it; 0 for none.
template <typename Table>
int ChooseSlot(const Table& table, int slot, int searchLast, int tableLast) {
  if (slot == -1) return FreeSlot(table, searchLast);
  return slot >= 1 && slot <= tableLast ? slot : 0;
}

constexpr int kFieldLowest = std::numeric_limits<int16_t>::min(), kFieldHighest = std::numeric_limits<int16_t>::max();

// One axis of a window: the near edge, the size and the far edge, each
// rounded and held to 16 bits, the far edge as the rounded sum of the
// unrounded numbers. Where a part or the sum had to be held, the far edge
// becomes near edge + size, held, and the size shrinks to match, so the
// corners never disagree with the size by more than the sum's rounding.
// On a 16-bit limit the far edge has no room for even that: the size is
// the distance between the edges, exactly (a sum one past the limit, as
// 32767 + 1, would otherwise keep its size and end up one short of it).
// Where that distance is beyond 16 bits itself (-1 to 32767), the far edge
// comes back to near edge + size instead.
void PlaceAxis(double at, double size, int16_t& nearEdge, int16_t& storedSize, int16_t& farEdge) {
  nearEdge = ToField(at);
  storedSize = ToField(size);
  farEdge = ToField(at + size);
  if (std::abs(farEdge - (nearEdge + storedSize)) > 1) {
    farEdge = ToField(nearEdge + storedSize);
    storedSize = static_cast<int16_t>(farEdge - nearEdge);
  }
  const bool onALimit = farEdge == kFieldLowest || farEdge == kFieldHighest;
  if (!onALimit || farEdge == nearEdge + storedSize) return;
  const int distance = farEdge - nearEdge;
  if (distance >= kFieldLowest && distance <= kFieldHighest)
    storedSize = static_cast<int16_t>(distance);
  else
    farEdge = static_cast<int16_t>(nearEdge + storedSize);
}

}  // namespace

void PlaceWindow(WindowRecord& w, double x, double y, double width, double height) {
  PlaceAxis(x, width, w.x1, w.width, w.x2);
  PlaceAxis(y, height, w.y1, w.height, w.y2);
}

int CreateWindow(int slot, double x, double y, double width, double height, double movable, std::string_view title) {
  slot = ChooseSlot(g.windowTable, slot, kWindowSlots, kWindowSlots);
  if (slot == 0) return 0;
  WindowRecord& w = g.windowTable[slot];
  w.inUse = kLive;
  PlaceWindow(w, x, y, width, height);
  w.movable = ToField(movable);
  g.windowTitles[slot] = title;
  g.lastCreatedWindow = slot;
  return slot;
}

int AddButton(double x1, double y1, double x2, double y2, double window, double style, double enabled, int slot,
              std::string_view caption) {
  slot = ChooseSlot(g.buttonTable, slot, kSearchSlots, kButtonSlots);
  if (slot == 0) return 0;
  g.buttonTable[slot] = ButtonRecord{ToField(x1), ToField(y1),     ToField(x2),     ToField(y2),
                                     ToField(style), ToField(window), kLive, ToField(enabled)};
  g.buttonCaptions[slot] = caption;
  return slot;
}

int AddCheckbox(double window, double x, double y, double checked, double enabled, std::string_view caption, int slot) {
  if (slot < 1 || slot > kCheckboxSlots) return 0;  // a checkbox always names its slot
  g.checkboxTable[slot] = CheckboxRecord{ToField(x), ToField(y), ToField(checked), ToField(enabled), ToField(window), kLive};
  g.checkboxCaptions[slot] = caption;
  return slot;
}

int AddRadio(double x, double y, double window, double selected, double group, int slot, std::string_view caption,
             double enabled) {
  slot = ChooseSlot(g.radioTable, slot, kSearchSlots, kRadioSlots);
  if (slot == 0) return 0;
  g.radioTable[slot] =
      RadioRecord{ToField(x), ToField(y), ToField(enabled), kLive, ToField(selected), ToField(window), ToField(group)};
  g.radioCaptions[slot] = caption;
  return slot;
}

int AddFrame(double x1, double y1, double x2, double y2, double window, std::string_view caption, int slot) {
  slot = ChooseSlot(g.frameTable, slot, kSearchSlots, kFrameSlots);
  if (slot == 0) return 0;
  g.frameTable[slot] = FrameRecord{ToField(x1), ToField(y1), ToField(x2), ToField(y2), ToField(window), kLive};
  g.frameCaptions[slot] = caption;
  return slot;
}

int AddLabel(double window, std::string_view text, double x, double y, double colour, int slot, double scale) {
  slot = ChooseSlot(g.labelTable, slot, kSearchSlots, kLabelSlots);
  if (slot == 0) return 0;
  g.labelTable[slot] = LabelRecord{ToField(x), ToField(y), ToField(colour), ToField(window), kLive, ToField(scale)};
  g.labelTexts[slot] = text;
  return slot;
}

int AddTextField(double x, double y, double x2, double height, double window, double enabled, double password, int slot,
                 double maxLength, std::string_view text, double multiLine) {
  slot = ChooseSlot(g.textFieldTable, slot, kSearchSlots, kTextFieldSlots);
  if (slot == 0) return 0;
  g.textFieldTable[slot] = TextFieldRecord{ToField(x),       ToField(y),         ToField(x2),
                                           ToField(password), ToField(window),   ToField(enabled),
                                           ToField(maxLength), kLive,            ToField(multiLine),
                                           ToField(height)};
  g.textFieldTexts[slot] = text;
  return slot;
}

}  // namespace egadesk
