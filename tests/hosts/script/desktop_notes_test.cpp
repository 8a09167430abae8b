// What the desktop does without showing it, as a host is told it.
#include "hosts/script/desktop_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/desktop_fixture.h"

namespace {

class DesktopNotesTest : public testsupport::DesktopFixture {};

constexpr const char* kChooseLoad = "move 500 30\npress right\nrelease right\nmove 530 43\npress left\nidle 5\n"
                                    "release left\nidle 2\n";

// Sixteen windows fill the slots the demo leaves; "Load" then opens nothing,
// and the host is told so once.
TEST_F(DesktopNotesTest, ALoadWithEveryWindowSlotTakenIsSaidOnce) {
  std::string full;
  for (int line = 0; line < 6; ++line)
    full += "CREATEWINDOW 10 10 50 50 A CREATEWINDOW 20 20 50 50 B CREATEWINDOW 30 30 50 50 C\r\n";
  WriteFile("FULL.ZEP", full);
  int seen = 0;
  RunDesktop(std::string(kChooseLoad) + "type full\nkey Enter\nidle 2\n");
  EXPECT_EQ(hosts::LoadWithoutRoom(seen), "") << "the dialog opened: there was a slot for it";
  RunDesktop(std::string(kChooseLoad) + "type full\nkey Enter\nidle 2\n" + kChooseLoad + "type full\nkey Enter\nidle 2\n");
  EXPECT_EQ(egadesk::g.loadWindow, 0);
  EXPECT_EQ(hosts::LoadWithoutRoom(seen),
            "Load opened nothing: all 20 window slots are taken; close a window, then choose Load again");
  EXPECT_EQ(hosts::LoadWithoutRoom(seen), "");
  RunDesktop("");  // a fresh start counts from nothing
  EXPECT_EQ(hosts::LoadWithoutRoom(seen), "");
  RunDesktop(std::string(kChooseLoad) + "type full\nkey Enter\nidle 2\n" + kChooseLoad);
  EXPECT_NE(hosts::LoadWithoutRoom(seen), "");
}

}  // namespace
