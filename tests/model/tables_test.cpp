// The creation operations: slot choice, stored values, rounding and range.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>

#include "model/model.h"

namespace egadesk {
namespace {

class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetState(); }
};

// One widget kind: how to create one at a slot, and how to read a slot back.
struct WidgetKind {
  const char* name;
  std::function<int(int slot)> add;
  std::function<int16_t(int slot)> inUse;
  int slots;  // the table's own slots, searched or not
};

const WidgetKind kSearchedKinds[] = {
    {"button", [](int s) { return AddButton(1, 2, 3, 4, 1, 1, 1, s, "b"); },
     [](int s) { return g.buttonTable[s].inUse; }, kButtonSlots},
    {"radio", [](int s) { return AddRadio(1, 2, 1, -2, 1, s, "r", 1); },
     [](int s) { return g.radioTable[s].inUse; }, kRadioSlots},
    {"frame", [](int s) { return AddFrame(1, 2, 3, 4, 1, "f", s); },
     [](int s) { return g.frameTable[s].inUse; }, kFrameSlots},
    {"label", [](int s) { return AddLabel(1, "l", 1, 2, 0, s, 1); },
     [](int s) { return g.labelTable[s].inUse; }, kLabelSlots},
    {"textField", [](int s) { return AddTextField(1, 2, 3, 10, 1, 1, -2, s, 25, "t", -2); },
     [](int s) { return g.textFieldTable[s].inUse; }, kTextFieldSlots},
};

// Every record of every table still zero and every string still empty,
// element 0 and the never-used label element 11 included.
template <typename Records, typename Strings>
bool Empty(const Records& records, const Strings& strings) {
  Records zero{};
  if (std::memcmp(records.data(), zero.data(), sizeof zero) != 0) return false;
  for (const std::string& s : strings)
    if (!s.empty()) return false;
  return true;
}

bool TablesEmpty() {
  return Empty(g.windowTable, g.windowTitles) && Empty(g.buttonTable, g.buttonCaptions) &&
         Empty(g.checkboxTable, g.checkboxCaptions) && Empty(g.radioTable, g.radioCaptions) &&
         Empty(g.frameTable, g.frameCaptions) && Empty(g.labelTable, g.labelTexts) &&
         Empty(g.textFieldTable, g.textFieldTexts);
}

TEST_F(TablesTest, WindowSearchTakesTheLowestSlotThatIsNotLive) {
  for (int slot = 1; slot <= 4; ++slot) ASSERT_EQ(CreateWindow(slot, 0, 0, 10, 10, 1, "w"), slot);
  EXPECT_EQ(CreateWindow(-1, 0, 0, 10, 10, 1, "fifth"), 5);
  EXPECT_EQ(g.lastCreatedWindow, 5);
  EXPECT_EQ(g.windowTitles[5], "fifth");

  // A freed slot (-2) below a never-used one (0) wins, as does any value but 1.
  g.windowTable[2].inUse = kRemoved;
  EXPECT_EQ(CreateWindow(-1, 0, 0, 10, 10, 1, "again"), 2);
  EXPECT_EQ(g.windowTable[2].inUse, kLive);
  g.windowTable[3].inUse = 7;
  EXPECT_EQ(CreateWindow(-1, 0, 0, 10, 10, 1, "odd"), 3);
}

TEST_F(TablesTest, FullWindowTableCreatesNothingAndNeverUsesRecord21) {
  for (int slot = 1; slot <= kWindowSlots; ++slot) ASSERT_EQ(CreateWindow(-1, slot, 0, 10, 10, 1, "w"), slot);
  SystemState before = g;
  EXPECT_EQ(CreateWindow(-1, 99, 99, 10, 10, 1, "extra"), 0);
  EXPECT_EQ(g.lastCreatedWindow, kWindowSlots);
  EXPECT_EQ(g.windowTable[NoWindow].inUse, 0);
  EXPECT_EQ(g.windowTitles[NoWindow], "");
  for (int slot = 1; slot <= kWindowSlots; ++slot) EXPECT_EQ(g.windowTable[slot].x1, before.windowTable[slot].x1);
}

TEST_F(TablesTest, WidgetSearchSkipsLiveSlotsAndStopsAtTen) {
  for (const WidgetKind& kind : kSearchedKinds) {
    SCOPED_TRACE(kind.name);
    ResetState();
    ASSERT_EQ(kind.add(1), 1);
    ASSERT_EQ(kind.add(2), 2);
    EXPECT_EQ(kind.add(-1), 3);  // as "Radios" lands in frame slot 3 of the demo

    // Fill the rest of the searched slots; the search then finds nothing and
    // leaves slot 11 (the load dialog's, where the table has one) alone.
    for (int expected = 4; expected <= kSearchSlots; ++expected) ASSERT_EQ(kind.add(-1), expected);
    EXPECT_EQ(kind.add(-1), 0);
    if (kind.slots > kSearchSlots) {
      EXPECT_EQ(kind.inUse(kDialogSlot), 0);
    }
  }
}

TEST_F(TablesTest, ExplicitSlotsInsideTheTableAreUsedAsGiven) {
  // Slot 11 of buttons and text fields is reachable only this way.
  EXPECT_EQ(AddButton(10, 10, 50, 20, 5, 1, 1, kDialogSlot, "RUN"), kDialogSlot);
  EXPECT_EQ(g.buttonCaptions[kDialogSlot], "RUN");
  EXPECT_EQ(g.buttonTable[kDialogSlot].inUse, kLive);
  EXPECT_EQ(AddTextField(1, 2, 100, 10, 5, 1, -2, kDialogSlot, 8, "", -2), kDialogSlot);
  EXPECT_EQ(g.textFieldTable[kDialogSlot].inUse, kLive);

  // An explicit slot above an empty one leaves the empty one alone.
  EXPECT_EQ(AddLabel(2, "third", 0, 0, 0, 3, 1), 3);
  EXPECT_EQ(g.labelTable[2].inUse, 0);
  EXPECT_EQ(AddLabel(2, "next", 0, 0, 0, -1, 1), 1);
}

TEST_F(TablesTest, ExplicitSlotOverwritesALiveObjectStringIncluded) {
  AddRadio(10, 10, 3, 1, 1, 4, "Old", 1);
  EXPECT_EQ(AddRadio(80, 30, 2, -2, 7, 4, "New", -2), 4);
  const RadioRecord& r = g.radioTable[4];
  EXPECT_EQ(r.x, 80);
  EXPECT_EQ(r.y, 30);
  EXPECT_EQ(r.window, 2);
  EXPECT_EQ(r.selected, -2);
  EXPECT_EQ(r.group, 7);
  EXPECT_EQ(r.enabled, -2);
  EXPECT_EQ(r.inUse, kLive);
  EXPECT_EQ(g.radioCaptions[4], "New");

  CreateWindow(2, 1, 1, 5, 5, 1, "First");
  CreateWindow(2, 9, 9, 5, 5, -2, "Second");
  EXPECT_EQ(g.windowTitles[2], "Second");
  EXPECT_EQ(g.windowTable[2].movable, -2);
  EXPECT_EQ(g.windowTable[2].x2, 14);
}

TEST_F(TablesTest, SlotsOutsideATableCreateNothing) {
  struct Case {
    const char* what;
    std::function<int()> add;
  };
  const Case cases[] = {
      {"window 0", [] { return CreateWindow(0, 1, 1, 5, 5, 1, "w"); }},
      {"window 21", [] { return CreateWindow(NoWindow, 1, 1, 5, 5, 1, "w"); }},
      {"window -5", [] { return CreateWindow(-5, 1, 1, 5, 5, 1, "w"); }},
      {"button 12", [] { return AddButton(1, 1, 2, 2, 1, 1, 1, 12, "b"); }},
      {"checkbox 0", [] { return AddCheckbox(1, 1, 1, 1, 1, "c", 0); }},
      {"checkbox 11", [] { return AddCheckbox(1, 1, 1, 1, 1, "c", 11); }},
      {"checkbox -1 (no search)", [] { return AddCheckbox(1, 1, 1, 1, 1, "c", -1); }},
      {"radio 11", [] { return AddRadio(1, 1, 1, 1, 1, 11, "r", 1); }},
      {"frame 11", [] { return AddFrame(1, 1, 2, 2, 1, "f", 11); }},
      {"label 11", [] { return AddLabel(1, "l", 1, 1, 0, 11, 1); }},
      {"text field 12", [] { return AddTextField(1, 1, 2, 2, 1, 1, 1, 12, 5, "t", -2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetState();
    EXPECT_EQ(c.add(), 0);
    EXPECT_EQ(g.lastCreatedWindow, 0);
    EXPECT_TRUE(TablesEmpty());
  }
}

TEST_F(TablesTest, WidgetsForAWindowThatDoesNotExistAreStored) {
  EXPECT_EQ(AddCheckbox(17, 500, -40, 1, 1, "Orphan", 5), 5);
  EXPECT_EQ(g.checkboxTable[5].window, 17);
  EXPECT_EQ(g.checkboxTable[5].x, 500);
  EXPECT_EQ(g.checkboxTable[5].y, -40);
  EXPECT_EQ(g.checkboxTable[5].inUse, kLive);
  EXPECT_EQ(g.windowTable[17].inUse, 0);
}

// The right and bottom edges are the sums rounded, not the sum of the
// rounded parts; the screen's end clips nothing.
TEST_F(TablesTest, WindowEdgesAreRoundedSums) {
  struct Case {
    double x, width;
    int16_t x1, storedWidth, x2;
  };
  const Case cases[] = {
      {150, 300, 150, 300, 450},
      {0.5, 0.5, 0, 0, 1},      // parts round down to even, the sum 1.0 stays 1
      {1.5, 1.5, 2, 2, 3},      // parts round up to 2 each, the sum 3.0 stays 3
      {2.5, 1.0, 2, 1, 4},      // 3.5 rounds to the even 4
      {-0.5, -0.5, 0, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " width " << c.width);
    ASSERT_EQ(CreateWindow(1, c.x, c.x, c.width, c.width, 1, "w"), 1);
    const WindowRecord& w = g.windowTable[1];
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.width, c.storedWidth);
    EXPECT_EQ(w.x2, c.x2);
    EXPECT_EQ(w.y1, c.x1);
    EXPECT_EQ(w.height, c.storedWidth);
    EXPECT_EQ(w.y2, c.x2);
  }
  CreateWindow(3, 150, 250, 300, 100, 1, "Window demo 3");
  EXPECT_EQ(g.windowTable[3].y2, 350);
}

// Every stored number: nearest whole number, halves to the even neighbour,
// then held to -32768..32767 so nothing wraps.
TEST_F(TablesTest, StoredNumbersRoundHalfToEvenAndClampToSixteenBits) {
  struct Case {
    double value;
    int16_t stored;
  };
  const Case cases[] = {
      {0.5, 0},      {1.5, 2},        {2.5, 2},          {3.5, 4},          {-0.5, 0},
      {-1.5, -2},    {-2.5, -2},      {2.4999, 2},       {2.5001, 3},       {7, 7},
      {32767, 32767}, {32767.5, 32767}, {32768, 32767},  {40000, 32767},    {65536 + 5, 32767},
      {-32768, -32768}, {-32768.5, -32768}, {-32769, -32768}, {-1e12, -32768}, {1e300, 32767},
      {std::numeric_limits<double>::infinity(), 32767}, {std::nan(""), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value);
    ASSERT_EQ(AddLabel(c.value, "x", c.value, c.value, c.value, 1, c.value), 1);
    const LabelRecord& l = g.labelTable[1];
    EXPECT_EQ(l.window, c.stored);
    EXPECT_EQ(l.x, c.stored);
    EXPECT_EQ(l.y, c.stored);
    EXPECT_EQ(l.colour, c.stored);
    EXPECT_EQ(l.scale, c.stored);
  }
}

// A far edge past the 16-bit range is held at its end, never wrapped, and
// the size shrinks to match, so x2 = x1 + width still holds.
TEST_F(TablesTest, WindowEdgeSumBeyondSixteenBitsIsHeldAndTheSizeShrinksToMatch) {
  struct Case {
    double x, width;
    int16_t x1, storedWidth, x2;
  };
  const Case cases[] = {
      {30000, 30000, 30000, 2767, 32767},      // 60000 would wrap to -5536
      {-30000, -30000, -30000, -2768, -32768},  // -60000 would wrap to 5536
      {32767, 32767, 32767, 0, 32767},
      {-32768, -32768, -32768, 0, -32768},
      {1e6, 100, 32767, 0, 32767},              // the corner itself held
      {-1e6, 2e6, -32768, 32767, -1},           // the width held: the far edge follows it
      {32000, 767, 32000, 767, 32767},          // just fits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " width " << c.width);
    ASSERT_EQ(CreateWindow(1, c.x, c.x, c.width, c.width, 1, "far"), 1);
    const WindowRecord& w = g.windowTable[1];
    EXPECT_EQ(w.x1, c.x1);
    EXPECT_EQ(w.width, c.storedWidth);
    EXPECT_EQ(w.x2, c.x2);
    EXPECT_EQ(w.y1, c.x1);
    EXPECT_EQ(w.height, c.storedWidth);
    EXPECT_EQ(w.y2, c.x2);
  }
}

// Where the far edge ends on a 16-bit limit, the size is the far edge less
// the near one, exactly, on each axis: a sum one past the limit does not
// keep its size, and neither does a fractional sum that rounds onto it.
// Where that distance is beyond 16 bits itself, the far edge is the one
// that gives way.
TEST_F(TablesTest, FarEdgeOnASixteenBitLimitLeavesTheSizeExact) {
  struct Case {
    double at, size;
    int16_t nearEdge, storedSize, farEdge;
  };
  const Case cases[] = {
      {32767, 1, 32767, 0, 32767},        // one past the top
      {1, 32767, 1, 32766, 32767},        // the widest size, one past
      {32766, 2, 32766, 1, 32767},
      {32766.5, 0.5, 32766, 1, 32767},    // parts round down, the sum lands on the limit
      {32767, 0, 32767, 0, 32767},        // on the limit already: kept
      {-32768, -1, -32768, 0, -32768},    // one past the bottom
      {-1, -32768, -1, -32767, -32768},
      {-32767.5, -0.5, -32768, 0, -32768},
      {-0.6, 32767.4, -1, 32767, 32766},  // 32768 apart: the far edge gives way
      {0.6, -32768.4, 1, -32768, -32767},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.at << " size " << c.size);
    ASSERT_EQ(CreateWindow(1, c.at, 10, c.size, 20, 1, "x"), 1);
    const WindowRecord& across = g.windowTable[1];
    EXPECT_EQ((std::array{across.x1, across.width, across.x2}),
              (std::array{c.nearEdge, c.storedSize, c.farEdge})) << "x1, width, x2";
    EXPECT_EQ((std::array{across.y1, across.height, across.y2}), (std::array<int16_t, 3>{10, 20, 30}));
    ASSERT_EQ(CreateWindow(1, 10, c.at, 20, c.size, 1, "y"), 1);
    const WindowRecord& down = g.windowTable[1];
    EXPECT_EQ((std::array{down.y1, down.height, down.y2}),
              (std::array{c.nearEdge, c.storedSize, c.farEdge})) << "y1, height, y2";
    EXPECT_EQ((std::array{down.x1, down.width, down.x2}), (std::array<int16_t, 3>{10, 20, 30}));
  }
}

}  // namespace
}  // namespace egadesk
