// The demo desktop: which slots it fills and the records the rest of the
// system relies on by number.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/model.h"

namespace egadesk {
namespace {

// Every test starts from a freshly reset and rebuilt set of tables, so a test may add records, as
// the label test does, without changing what the next one sees.
class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetState();
    g.activeWindow = 1;  // as start-up leaves it before the demo is built
    BuildDemoDesktop();
  }
};

// Works on any table whose records have inUse. The scan starts at element 0, so a record wrongly
// placed there shows up in the set, and a slot counts only when inUse equals kLive exactly.
template <typename Table>
std::set<int> LiveSlots(const Table& table) {
  std::set<int> live;
  for (size_t slot = 0; slot < table.size(); ++slot)
    if (table[slot].inUse == kLive) live.insert(static_cast<int>(slot));
  return live;
}

TEST_F(DemoTest, FillsExactlyTheListedSlots) {
  // Comparing whole sets makes an extra live slot fail just as a missing one does.
  EXPECT_EQ(LiveSlots(g.windowTable), (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(LiveSlots(g.checkboxTable), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(LiveSlots(g.frameTable), (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(LiveSlots(g.labelTable), (std::set<int>{1, 3}));
  EXPECT_EQ(LiveSlots(g.radioTable), (std::set<int>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(LiveSlots(g.buttonTable), (std::set<int>{1, 2, 3, 4}));
  EXPECT_EQ(LiveSlots(g.textFieldTable), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(g.lastCreatedWindow, 4);
  // Creating windows must not move the focus: the last one created is 4, yet the value set before
  // the build is still there.
  EXPECT_EQ(g.activeWindow, 1);
  // NoWindow indexes a real element of the table, so it has to stay unused for the number to mean
  // that no window is active.
  EXPECT_EQ(g.windowTable[NoWindow].inUse, 0);
}

TEST_F(DemoTest, WindowsSpanTheirListedRectanglesUnclipped) {
  struct Expected {
    int slot;
    int16_t x1, y1, x2, y2;
    const char* title;
  };
  const Expected windows[] = {
      {1, 50, 50, 150, 130, "Window demo 1"},
      {2, 200, 100, 400, 170, "Window demo 2"},
      {3, 150, 250, 450, 350, "Window demo 3"},  // one row below the screen's last
      {4, 0, 150, 300, 250, "Window demo 4"},
  };
  for (const Expected& e : windows) {
    SCOPED_TRACE(e.title);
    const WindowRecord& w = g.windowTable[e.slot];
    EXPECT_EQ(w.x1, e.x1);
    EXPECT_EQ(w.y1, e.y1);
    EXPECT_EQ(w.x2, e.x2);
    EXPECT_EQ(w.y2, e.y2);
    // The stored size must agree with the stored edges; for window 3 that is 450 - 150 = 300.
    EXPECT_EQ(w.width, e.x2 - e.x1);
    EXPECT_EQ(w.height, e.y2 - e.y1);
    EXPECT_EQ(w.movable, kYes);
    EXPECT_EQ(g.windowTitles[e.slot], e.title);
  }
}

// The frames created with a search land after the two given explicitly.
TEST_F(DemoTest, SearchedFramesLandInSlotsThreeToFive) {
  // Element 0 is padding so that the index equals the slot number; frame 1 really has an empty
  // caption.
  const char* captions[] = {"", "Checkboxes", "Text", "Radios", "Buttons", "Textfields"};
  const int windows[] = {0, 1, 2, 3, 3, 4};
  for (int slot = 1; slot <= 5; ++slot) {
    EXPECT_EQ(g.frameCaptions[slot], captions[slot]) << "frame " << slot;
    EXPECT_EQ(g.frameTable[slot].window, windows[slot]) << "frame " << slot;
  }
  EXPECT_EQ(g.frameTable[4].x1, 200);
  EXPECT_EQ(g.frameTable[4].y2, 78);
}

TEST_F(DemoTest, LabelSlotTwoStaysFreeForTheNextSearch) {
  EXPECT_EQ(g.labelTable[2].inUse, 0);
  EXPECT_EQ(g.labelTexts[2], "");
  EXPECT_EQ(g.labelTable[3].scale, 2);
  EXPECT_EQ(g.labelTexts[1], "/uUnderlined/u /c09C/c10o/c11l/c12o/c13r/c14f/c15u/c01l");
  // A slot of -1 asks for a search, which takes the lowest slot that is not live: 1 and 3 are
  // taken, so 2 comes back.
  EXPECT_EQ(AddLabel(1, "later", 0, 0, 0, -1, 1), 2);
}

TEST_F(DemoTest, EachRadioGroupStartsWithOneSelected) {
  // Indexed directly by group number, so element 0 stays empty.
  std::set<int> selected[3];
  for (int slot = 1; slot <= 7; ++slot) {
    const RadioRecord& r = g.radioTable[slot];
    EXPECT_EQ(r.window, 3);
    // This has to stop the test, not just record a failure, because the group is used as an index
    // into selected on the next line.
    ASSERT_TRUE(r.group == 1 || r.group == 2) << "radio " << slot;
    if (r.selected == kYes) selected[r.group].insert(slot);
  }
  EXPECT_EQ(selected[1], std::set<int>{1});
  EXPECT_EQ(selected[2], std::set<int>{5});
  EXPECT_EQ(g.radioTable[4].enabled, kNo);
  EXPECT_EQ(g.radioCaptions[4], "Disabled");
}

// The main loop's password display knows these slots by number.
TEST_F(DemoTest, PasswordFieldAndShowPasswordButtonSitWhereTheLoopLooks) {
  const TextFieldRecord& password = g.textFieldTable[2];
  EXPECT_EQ(password.window, 4);
  EXPECT_EQ(password.password, kYes);
  EXPECT_EQ(password.maxLength, 10);
  EXPECT_EQ(g.textFieldTexts[2], "Quillmar");
  EXPECT_EQ(g.buttonTable[4].window, 4);
  EXPECT_EQ(g.buttonCaptions[4], "Show password");
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(g.textFieldTable[slot].multiLine, kNo) << "field " << slot;
  EXPECT_EQ(g.textFieldTable[3].enabled, kNo);
  EXPECT_EQ(g.buttonTable[2].style, 2);
  EXPECT_EQ(g.buttonTable[3].enabled, kNo);
  EXPECT_EQ(g.checkboxTable[2].checked, kYes);
  EXPECT_EQ(g.checkboxTable[3].enabled, kNo);
}

}  // namespace
}  // namespace egadesk
