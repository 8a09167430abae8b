// The state dump on its own: the system's text bytes and colours as JSON.
// The runner's tests (tests/hosts/headless) read it as a run leaves it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "hosts/script/state_dump.h"
#include "services/state.h"

namespace {

using egadesk::g;
using nlohmann::json;

// Text bytes of the PC character set become the code points of the same
// value, so any byte survives the dump.
TEST(StateJson, BytesBecomeCodePointsOfTheSameValue) {
  egadesk::ResetState();
  g.windowTitles[5] = "caf\xE9 \x01\xFF";  // bytes, one per character
  g.textFieldTexts[11] = std::string("a\0b", 3);
  g.activeTitleColour = 2.5;
  g.inactiveTitleColour = -3;
  json s = hosts::StateJson("script", 0);
  EXPECT_EQ(s["windows"][4]["title"], "caf\xC3\xA9 \x01\xC3\xBF");  // UTF-8 of U+00E9, U+0001, U+00FF
  EXPECT_EQ(s["textFields"][10]["text"], std::string("a\0b", 3));
  EXPECT_NO_THROW(s.dump());
  EXPECT_EQ(s["globals"]["activeTitleColour"], 2.5);
  EXPECT_TRUE(s["globals"]["inactiveTitleColour"].is_number_integer());
  EXPECT_EQ(s["globals"]["inactiveTitleColour"], -3);
}

// The fingerprint moves with every table and focus global the dump holds,
// a string's length as well as its bytes, and not with the mouse or keys.
TEST(TablesFingerprint, MovesWithTheTablesAndTheFocusOnly) {
  struct Case {
    const char* what;
    void (*change)();
    bool moves;
  };
  const Case cases[] = {
      {"a box ticked", [] { g.checkboxTable[3].checked = 1; }, true},
      {"a window moved", [] { g.windowTable[20].x1 = 8; }, true},
      {"a character typed", [] { g.textFieldTexts[11].push_back('A'); }, true},
      {"a byte moved between two strings", [] { g.labelTexts[1] = "ab", g.labelTexts[2] = ""; }, true},
      {"the active window", [] { g.activeWindow = 21; }, true},
      {"the field being edited", [] { g.fieldHasFocus = 1; }, true},
      {"the menu opened", [] { g.menuOpen = 1; }, true},
      {"a line written, the same as the last", [] { ++g.linesWritten; }, true},
      {"the mouse", [] { g.mouseX = 100, g.leftDown = -1, g.rightDown = -1; }, false},
      {"a key read", [] { g.lastKey.push_back('x'); }, false},
      {"the program lines", [] { g.programLines[1] = std::string("CREATEWINDOW"); }, false},
  };
  for (const Case& c : cases) {
    egadesk::ResetState();
    g.labelTexts[1] = "a", g.labelTexts[2] = "b";
    const uint64_t before = hosts::TablesFingerprint();
    c.change();
    EXPECT_EQ(hosts::TablesFingerprint() != before, c.moves) << c.what;
  }
}

}  // namespace
