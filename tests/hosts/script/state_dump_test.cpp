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

}  // namespace
