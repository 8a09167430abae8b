// The main loop's polls: the order of the two button handlers, and keys
// that arrive while another loop polls the mouse.
#include <gtest/gtest.h>

#include <string>

#include "support/desktop_fixture.h"

namespace {

using egadesk::g;

class MainLoopTest : public testsupport::DesktopFixture {};

// Both buttons down over "Checkbox 1" of the active window 1 (hit area x
// 61..67, y 74..80): the left handler runs first and waits for the left
// release; the menu then opens at (64, 77) only if the right button is
// still down. Its "Shut down" item is chosen by a press while the pointer
// is at y 95..103 (menu y + 18 .. + 26, exclusive) and x 65..123.
TEST_F(MainLoopTest, MenuOpensAfterTheLeftHandlerOnlyIfTheRightButtonIsStillDown) {
  struct Case {
    const char* name;
    const char* releases;
    const char* end;
  };
  const Case cases[] = {
      {"right released first: no menu", "release right\nrelease left\n", "script"},
      {"right still down: menu", "release left\nrelease right\n", "shutdown"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Result r = RunDesktop(std::string("move 64 77\npress left\npress right\n") + c.releases +
                                    "move 70 100\npress left\nrelease left\nidle 1\n");
    EXPECT_EQ(r.exitCode, 0) << r.error;
    EXPECT_EQ(r.end, c.end);
    EXPECT_EQ(g.checkboxTable[1].checked, egadesk::kYes);  // the left handler ran in both
  }
}

// With text field 1 of window 4 focused, a key that arrives while the
// title-bar drag polls the mouse is replaced by the drag's next poll and
// lost; the same key after the release reaches the field.
TEST_F(MainLoopTest, KeyReadByADragLoopIsLostUnlessTheLastPollReadsIt) {
  const char* focusField = "move 50 180\npress left\nidle 1\nrelease left\n";
  const char* drag = "move 100 155\npress left\nmove 120 160\n";
  struct Case {
    const char* name;
    const char* rest;
    const char* text;
  };
  const Case cases[] = {
      {"during the drag", "key x\nrelease left\n", "Textfield 1"},
      {"after the release", "release left\nkey x\n", "Textfield 1x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Result r = RunDesktop(std::string(focusField) + drag + c.rest);
    ASSERT_EQ(r.end, "script") << r.error;
    EXPECT_EQ(g.windowTable[4].y1, 155);  // the drag itself took place, 5 rows down
    EXPECT_EQ(g.focusField, 1);
    EXPECT_EQ(g.textFieldTexts[1], c.text);
  }
}

}  // namespace
