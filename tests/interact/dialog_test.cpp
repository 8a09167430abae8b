// The load dialog: opened by "Load", one at a time, closed by its RUN
// button, which loads the program named in its field; driven through the
// whole desktop by real input where it matters.
//
// Sections:
//   the dialog on its own   opening, a full window table, slot 11's widgets
//   through the desktop     the whole road by real input: Load, typing, RUN, Enter
//   the press on Load       swallowed however long held, keys while it is held,
//                           the load step ending the turn
//   again and missing       a second Load, a missing program reported
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "interact/interact.h"
#include "programs/programs.h"
#include "support/scripted_mouse.h"
#include "support/desktop_fixture.h"

namespace {

using egadesk::g;
using egadesk::kDialogSlot;
using testsupport::MouseStep;
using testsupport::Screen;
using testsupport::ScriptedMouse;

// ---- the dialog on its own ----------------------------------------------------

// Closes window `slot` as its close box does, the left button already up.
void CloseWith(int slot) {
  ScriptedMouse mouse({{0, 0, 0}});
  egadesk::CloseWindow(slot);
}

TEST(LoadDialog, OpensOnceWithItsFieldAndButton) {
  testsupport::StartDesktop();
  egadesk::OpenLoadDialog();
  egadesk::OpenLoadDialog();  // the last window created is the dialog: nothing more

  ASSERT_EQ(g.loadWindow, 5);
  EXPECT_EQ(g.windowTitles[5], "Load program...");
  for (int slot = 6; slot <= egadesk::kWindowSlots; ++slot) EXPECT_NE(g.windowTable[slot].inUse, 1) << slot;
  const egadesk::WindowRecord& w = g.windowTable[5];
  EXPECT_EQ((std::array{w.x1, w.y1, w.x2, w.y2, w.movable}), (std::array<int16_t, 5>{80, 80, 185, 145, 1}));
  EXPECT_EQ(g.activeWindow, 5) << "the dialog comes up in front";
  EXPECT_EQ(g.fieldHasFocus, 1);
  EXPECT_EQ(g.focusField, kDialogSlot);

  const egadesk::TextFieldRecord& f = g.textFieldTable[kDialogSlot];
  EXPECT_EQ((std::array{f.x, f.y, f.x2, f.height, f.window, f.enabled, f.password, f.maxLength, f.inUse, f.multiLine}),
            (std::array<int16_t, 10>{10, 10, 90, 10, 5, 1, -2, 8, 1, -2}));
  EXPECT_EQ(g.textFieldTexts[kDialogSlot], "");
  const egadesk::ButtonRecord& b = g.buttonTable[kDialogSlot];
  EXPECT_EQ((std::array{b.x1, b.y1, b.x2, b.y2, b.style, b.window, b.inUse, b.enabled}),
            (std::array<int16_t, 8>{32, 25, 72, 40, 1, 5, 1, 1}));
  EXPECT_EQ(g.buttonCaptions[kDialogSlot], "RUN");

  // "Load" again while it lies behind another window brings it back to the
  // front with its field taking keys and the name as typed.
  g.textFieldTexts[kDialogSlot] = "HEL";
  g.activeWindow = 1;
  g.fieldHasFocus = 0;
  egadesk::OpenLoadDialog();
  EXPECT_EQ(g.activeWindow, 5);
  EXPECT_EQ(g.fieldHasFocus, 1);
  EXPECT_EQ(g.focusField, kDialogSlot);
  EXPECT_EQ(g.textFieldTexts[kDialogSlot], "HEL");
  EXPECT_NE(g.windowTable[6].inUse, 1);

  // Its close box closes it for good, so the next "Load" opens a fresh dialog.
  CloseWith(5);
  EXPECT_EQ(g.loadWindow, 0);
  egadesk::OpenLoadDialog();
  EXPECT_EQ(g.loadWindow, 5);
  EXPECT_EQ(g.windowTitles[5], "Load program...");
  EXPECT_EQ(g.textFieldTexts[kDialogSlot], "");
}

TEST(LoadDialog, NoFreeWindowSlot) {
  testsupport::StartEmptyDesktop();
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) egadesk::CreateWindow(slot, 0, 0, 10, 10, 1, "W");
  egadesk::OpenLoadDialog();
  EXPECT_EQ(g.loadWindow, 0);
  EXPECT_NE(g.textFieldTable[kDialogSlot].inUse, 1);
  EXPECT_NE(g.buttonTable[kDialogSlot].inUse, 1);
}

// The dialog's field and button live in slot 11, which no free-slot search
// covers; closing the dialog must take them too, or the next window in the
// dialog's slot would show them.
TEST(LoadDialog, WindowInTheClosedDialogsSlotShowsNoDialogWidgets) {
  testsupport::StartDesktop();
  egadesk::OpenLoadDialog();
  CloseWith(g.loadWindow);
  ASSERT_EQ(egadesk::CreateWindow(-1, 80, 80, 105, 65, 1, "Other"), 5);
  egadesk::RedrawAll();
  Screen after = machine::machine.pixels;

  testsupport::StartDesktop();
  egadesk::CreateWindow(5, 80, 80, 105, 65, 1, "Other");
  g.activeWindow = egadesk::NoWindow;  // as closing leaves it
  egadesk::RedrawAll();
  EXPECT_TRUE(after == machine::machine.pixels);
}

// ---- through the desktop ------------------------------------------------------

// The whole road through real input: a right press on the desktop, "Load",
// the name typed, then Enter or one press on RUN. Every press is held for
// several polls, as a person's click is.
class LoadThroughTheDesktop : public testsupport::DesktopFixture {
 protected:
  // Menu at (500, 30); "Load" lies on rows 41 to 47 of it.
  static constexpr const char* kOpenMenuOverLoad = "move 500 30\npress right\nidle 3\nrelease right\nmove 530 43\n";
  static constexpr const char* kOpenDialog =
      "move 500 30\npress right\nidle 3\nrelease right\nmove 530 43\npress left\nidle 5\nrelease left\nidle 2\n";
  // The dialog spans (80, 80)-(185, 145) over window 1 (50, 50)-(150, 130).
  // Its field is at (93, 106)-(173, 116), its RUN button at (115, 121)-(155,
  // 136), both partly over window 1.
  static std::string TypeAndRun(const std::string& name) {
    return "type " + name + "\nidle 2\nmove 135 128\npress left\nidle 5\nrelease left\nidle 4\n";
  }
  nlohmann::json ReadDump(const std::string& name) const { return nlohmann::json::parse(ReadFile(name)); }
};

// At once in front of window 1, active, with a caret in its empty field.
TEST_F(LoadThroughTheDesktop, DialogOpensInFrontWithItsFieldTakingKeys) {
  headless::Result r = RunDesktop(kOpenDialog);
  ASSERT_EQ(r.end, "script") << r.error;
  EXPECT_EQ(g.loadWindow, 5);
  EXPECT_EQ(g.activeWindow, 5);
  EXPECT_EQ(g.fieldHasFocus, 1);
  EXPECT_EQ(g.focusField, kDialogSlot);
  EXPECT_EQ(machine::PixelAt(120, 83), testsupport::kActiveTitle) << "the dialog's title bar, over window 1's body";
  EXPECT_EQ(machine::PixelAt(100, 53), testsupport::kInactiveTitle) << "window 1's title bar";
  EXPECT_EQ(machine::PixelAt(150, 110), 15) << "the field, over window 1's body";
  EXPECT_EQ(machine::PixelAt(97, 113), 0) << "the caret in the field's first cell";
}

// Each way to the end: the program is loaded, or, when Enter ends editing
// in another window's field, the dialog stays open with the name typed.
TEST_F(LoadThroughTheDesktop, TypeTheNameThenEnterOrRun) {
  struct Case {
    const char* name;
    std::string script;
    bool loads;
  };
  const std::string inWindow4 = "move 60 181\npress left\nidle 1\nrelease left\nidle 1\n";  // its field 1
  const Case cases[] = {
      {"Enter", "type hello\nkey Enter\nidle 2\n", true},
      {"RUN", TypeAndRun("hello"), true},
      {"EditedThenEnter", "type hellp\nkey Backspace\ntype o\nkey Enter\nidle 2\n", true},
      {"EnterInAnotherField", "type hello\n" + inWindow4 + "key Enter\nidle 2\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("HELLO.ZEP", "CREATEWINDOW 80 80 105 65 Hello\r\n");
    headless::Result r = RunDesktop(std::string(kOpenDialog) + c.script);
    ASSERT_EQ(r.end, "script") << r.error;
    if (c.loads) {
      EXPECT_EQ(g.loadWindow, 0);
      EXPECT_EQ(g.programLineCount, 1);
      EXPECT_EQ(g.windowTitles[5], "Hello") << "the dialog's slot, freed by closing it";
      EXPECT_EQ(g.windowTable[5].inUse, egadesk::kLive);
      EXPECT_EQ(g.activeWindow, egadesk::NoWindow);
      EXPECT_EQ(g.textFieldTable[kDialogSlot].inUse, egadesk::kRemoved);
      EXPECT_EQ(g.buttonTable[kDialogSlot].inUse, egadesk::kRemoved);
    } else {
      EXPECT_EQ(g.loadWindow, 5);
      EXPECT_EQ(g.programLineCount, 0);
      EXPECT_EQ(g.textFieldTexts[kDialogSlot], "hello");
      EXPECT_EQ(g.activeWindow, 4);
      EXPECT_EQ(g.focusField, 1) << "Enter ended editing there";
      EXPECT_EQ(g.fieldHasFocus, 0);
    }
  }
}

TEST_F(LoadThroughTheDesktop, RunLoadsTheNamedProgram) {
  WriteFile("HELLO.ZEP", "CREATEWINDOW 80 80 105 65 Hello\r\n");
  headless::Result r = RunDesktop(std::string(kOpenDialog) + TypeAndRun("hello"));
  ASSERT_EQ(r.end, "script") << r.error;
  Screen loaded = machine::machine.pixels;

  // The same desktop built directly: the demo and the loaded window, none active.
  testsupport::StartDesktop();
  egadesk::CreateWindow(5, 80, 80, 105, 65, 1, "Hello");
  g.activeWindow = egadesk::NoWindow;
  egadesk::RedrawAll();
  EXPECT_TRUE(loaded == machine::machine.pixels);
}

// ---- the press on Load --------------------------------------------------------

// However long the press that chooses "Load" is held, and with either
// button or both, it is swallowed as the press that closes the menu without
// a choice is: the dialog comes up in front at once, stays there with its
// field taking keys (those typed while the button is still down too), and
// the press never reaches the desktop or window 1 under the dialog.
TEST_F(LoadThroughTheDesktop, ThePressThatChoosesLoadIsSwallowedHoweverLongItIsHeld) {
  struct Case {
    const char* name;
    std::string choose;  // with the pointer on "Load"
    std::string typed;   // the keys after the release, which complete the name
  };
  const Case cases[] = {
      {"one tick", "press left\nrelease left\n", "hello"},
      {"held 5 ticks", "press left\nidle 5\nrelease left\n", "hello"},
      {"held 68 ticks", "press left\nidle 68\nrelease left\n", "hello"},
      {"right button", "press right\nidle 5\nrelease right\n", "hello"},
      {"both, left up first", "press left\n+ press right\nidle 2\nrelease left\nidle 5\nrelease right\n", "hello"},
      {"both, right up first", "press right\n+ press left\nidle 2\nrelease right\nidle 5\nrelease left\n", "hello"},
      {"typed while held", "press left\nidle 2\ntype hel\nidle 2\nrelease left\n", "lo"},
      {"moved over window 1 while held", "press left\nidle 2\nmove 100 100\nidle 4\nrelease left\n", "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\r\n");
    headless::Result r = RunDesktop(std::string(kOpenMenuOverLoad) + c.choose + "state open.json\ntype " + c.typed +
                                    "\nkey Enter\nidle 3\n");
    ASSERT_EQ(r.end, "script") << r.error;
    nlohmann::json open = ReadDump("open.json");
    EXPECT_EQ(open["globals"]["activeWindow"], 5) << "the dialog in front once the button is up";
    EXPECT_EQ(open["globals"]["fieldHasFocus"], 1);
    EXPECT_EQ(open["globals"]["focusField"], kDialogSlot);
    EXPECT_EQ(open["globals"]["leftDown"], 0);
    EXPECT_EQ(open["globals"]["rightDown"], 0);
    EXPECT_EQ(g.windowTitles[5], "Hello") << "the name typed was loaded";
    EXPECT_EQ(g.loadWindow, 0);
    EXPECT_EQ(g.programLineCount, 1);
    EXPECT_EQ(g.windowTable[1].x1, 50) << "window 1 was not dragged";
  }
}

// Keys while the press that chose "Load" is held, as the docs tell them: a
// key read by the poll of that press is lost (the menu's closing poll reads
// the next in its place); Enter ends the name but the program waits for the
// release, the dialog in front meanwhile and taking no more keys.
TEST_F(LoadThroughTheDesktop, KeysWhileThePressThatChoseLoadIsHeld) {
  struct Case {
    const char* name;
    std::string held;  // the keys from the choosing press on, the button down
    const char* text;  // the dialog's field while the button is still down
    int fieldHasFocus;  // then
    const char* loaded;  // window 5's title once the button is up
  };
  const Case cases[] = {
      {"a key with the press", "press left\n+ key x\nkey h\nkey i\n", "hi", 1, "Load program..."},
      {"Enter", "press left\nidle 1\ntype hello\nkey Enter\nkey x\nkey Esc\nidle 3\n", "hello", 0, "Hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\r\n");
    headless::Result r = RunDesktop(std::string(kOpenMenuOverLoad) + c.held + "state held.json\nrelease left\n");
    ASSERT_EQ(r.end, "script") << r.error;
    nlohmann::json held = ReadDump("held.json");
    EXPECT_EQ(held["globals"]["leftDown"], -1);
    EXPECT_EQ(held["globals"]["activeWindow"], 5) << "the dialog in front";
    EXPECT_EQ(held["windows"][4]["title"], "Load program...") << "nothing loaded while the button is down";
    EXPECT_EQ(held["textFields"][kDialogSlot - 1]["text"], c.text);
    EXPECT_EQ(held["globals"]["fieldHasFocus"], c.fieldHasFocus);
    EXPECT_EQ(g.windowTitles[5], c.loaded);
  }
}

// The load step is the last act of the turn in which RUN's click completes
// or Enter ends the name: the dialog is gone and the program loaded when the
// next poll comes, and a press in that poll is the person's: here it
// focuses window 1 through its title bar.
TEST_F(LoadThroughTheDesktop, TheLoadStepEndsTheTurnThatEndsTheName) {
  struct Case {
    const char* name;
    std::string end;  // after the name is typed; the last entry ends the name
  };
  const Case cases[] = {
      {"Enter", "move 100 57\nkey Enter\n"},
      {"RUN clicked in one tick", "move 135 128\npress left\nrelease left\n"},
      {"RUN held", "move 135 128\npress left\nidle 5\nrelease left\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\r\n");
    headless::Result r = RunDesktop(std::string(kOpenDialog) + "type hello\n" + c.end +
                                    "state after.json\nmove 100 57\n+ press left\nrelease left\nidle 2\n");
    ASSERT_EQ(r.end, "script") << r.error;
    nlohmann::json after = ReadDump("after.json");
    EXPECT_EQ(after["globals"]["loadWindow"], 0);
    EXPECT_EQ(after["globals"]["clickedButton"], 0);
    EXPECT_EQ(after["windows"][4]["title"], "Hello");
    EXPECT_EQ(g.activeWindow, 1) << "the next poll's press focused window 1";
    EXPECT_EQ(machine::PixelAt(60, 54), testsupport::kActiveTitle) << "window 1's title bar";
  }
}

// ---- again and missing --------------------------------------------------------

TEST_F(LoadThroughTheDesktop, SecondLoadWhileTheDialogIsOpen) {
  headless::Result r = RunDesktop(std::string(kOpenDialog) + kOpenDialog);
  ASSERT_EQ(r.end, "script") << r.error;
  EXPECT_EQ(g.loadWindow, 5);
  EXPECT_NE(g.windowTable[6].inUse, egadesk::kLive);
}

// A name with no file: a message window says so, on top, and the desktop
// goes on: its close box closes it like any window's.
TEST_F(LoadThroughTheDesktop, MissingProgramIsReported) {
  headless::Result r = RunDesktop(std::string(kOpenDialog) + TypeAndRun("nope"));
  ASSERT_EQ(r.end, "script") << r.error;
  ASSERT_EQ(g.windowTitles[5], "NOT FOUND: NOPE.ZEP");
  ASSERT_EQ(g.activeWindow, 5);
  const egadesk::WindowRecord& w = g.windowTable[5];
  EXPECT_EQ(machine::PixelAt(w.x1 + 20, w.y1 + 12), 1) << "the active title colour of KAV.CFG \"1 8 3\"";

  // The close box's inside is x from R - 11 to R - 5 and y from T + 5 to T + 10.
  std::string close = "move " + std::to_string(w.x2 - 8) + " " + std::to_string(w.y1 + 8) + "\n";
  r = RunDesktop(std::string(kOpenDialog) + TypeAndRun("nope") + close + "press left\nrelease left\nidle 2\n");
  ASSERT_EQ(r.end, "script") << r.error;
  EXPECT_EQ(g.windowTable[5].inUse, egadesk::kRemoved);
  EXPECT_EQ(g.activeWindow, egadesk::NoWindow);
}

}  // namespace
