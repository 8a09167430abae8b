// The invariant checks the fuzz targets and the soak rely on: they pass on
// the desktop as it runs, allow what the desktop draws outside its tables on
// purpose, and report each kind of breakage.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/invariants.h"
#include "render/render.h"
#include "support/desktop_fixture.h"

namespace {

using egadesk::g;
using testsupport::Moment;
using testsupport::Violations;
using Found = std::vector<std::string>;

class InvariantsTest : public testsupport::DesktopFixture {};

// Focus window 4, click "Show password"; the last turn ends at rest.
constexpr const char* kShowPassword =
    "move 100 155\npress left\nrelease left\nmove 210 183\npress left\nrelease left\nidle 3\n";
// Fill window 4's first field past its right edge, take three characters
// back and end editing: the caret and text drawn beyond the box stay there.
constexpr const char* kFieldOverflowed =
    "move 100 155\npress left\nrelease left\nmove 60 181\npress left\nrelease left\n"
    "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
    "key Backspace\nkey Backspace\nkey Backspace\nkey Backspace\nkey Backspace\n"
    "type WWWWWWWWWWWWWWWWWWWWWWWWW\nkey Backspace\nkey Backspace\nkey Backspace\nkey Enter\nidle 2\n";

TEST_F(InvariantsTest, HoldOnTheDesktopAtRestAndLeaveItAsItWas) {
  const char* scripts[] = {
      "",                     // as start-up leaves it
      kShowPassword,          // the password line drawn outside the tables
      kFieldOverflowed,       // an edited field's remains beyond its box
      // Window 4 focused, then window 2: window 4 is redrawn in place over
      // the corner of window 2, where the repaint puts window 2 on top.
      "move 100 155\npress left\nrelease left\nmove 250 105\npress left\nrelease left\nidle 2\n",
      // Dragged, closed, refreshed.
      "move 100 55\npress left\nidle 1\nmove 300 20\nrelease left\nmove 142 57\npress left\nrelease left\nidle 2\n",
      "move 142 57\npress left\nrelease left\nmove 500 300\npress right\nrelease right\nmove 520 306\npress left\n"
      "idle 4\nrelease left\nidle 2\n",
  };
  for (const char* script : scripts) {
    SCOPED_TRACE(script);
    ASSERT_EQ(RunDesktop(script).end, "script");
    const auto screen = machine::machine.pixels;
    const egadesk::SystemState state = g;
    EXPECT_EQ(Violations(Moment::AtRest), Found{});
    EXPECT_EQ(machine::machine.pixels, screen);
    EXPECT_EQ(std::memcmp(&g.windowTable, &state.windowTable, sizeof g.windowTable), 0);
  }
}

// So the allowances above are needed, and used.
TEST_F(InvariantsTest, ShowPasswordAndAnOverflowedFieldDrawOutsideTheTablesWhereARepaintDiffers) {
  for (const char* script : {kShowPassword, kFieldOverflowed}) {
    SCOPED_TRACE(script);
    ASSERT_EQ(RunDesktop(script).end, "script");
    const auto shown = machine::machine.pixels;
    egadesk::RedrawAll();
    EXPECT_NE(machine::machine.pixels, shown);
  }
}

TEST_F(InvariantsTest, ReportEachBreakage) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    Moment moment;
    const char* report;  // the start of the first violation
  };
  const Case cases[] = {
      {"a corner off its size", [] { g.windowTable[2].x2 += 1; }, Moment::InPoll, "window 2: x1 200"},
      {"activeWindow 0", [] { g.activeWindow = 0; }, Moment::InPoll, "activeWindow 0 out of range"},
      {"activeWindow past NoWindow", [] { g.activeWindow = 22; }, Moment::InPoll, "activeWindow 22 out of range"},
      {"activeWindow a removed slot", [] { g.windowTable[1].inUse = egadesk::kRemoved; }, Moment::InPoll,
       "activeWindow 1 is not a live window"},
      {"an inUse value no slot takes", [] { g.buttonTable[3].inUse = 5; }, Moment::InPoll, "button 3: inUse 5"},
      {"the never-used label slot in use", [] { g.labelTable[11].inUse = 1; }, Moment::InPoll, "label 11: beyond"},
      {"the NoWindow slot occupied", [] { g.windowTable[egadesk::NoWindow].inUse = 1; }, Moment::InPoll,
       "window 21: beyond"},
      {"a widget of a closed window", [] { g.windowTable[2].inUse = egadesk::kRemoved; }, Moment::InPoll,
       "frame 2: live in window 2"},
      {"a field over its length", [] { g.textFieldTexts[2] = "ELEVEN CHARS"; }, Moment::InPoll,
       "text field 2: 12 characters"},
      {"the pointer hidden at rest", [] { egadesk::HideMouse(); }, Moment::AtRest, "pointer counter -1"},
      {"the pointer hidden twice", [] { egadesk::HideMouse(), egadesk::HideMouse(); }, Moment::InPoll,
       "pointer counter -2"},
      {"a pixel that is no colour", [] { machine::machine.pixels[640 * 3 + 5] = 16; }, Moment::InPoll,
       "pixel (5, 3) holds colour 16"},
      {"a stray pixel on the desktop", [] { machine::machine.pixels[640 * 340 + 600] = 4; }, Moment::AtRest,
       "screen differs from a repaint at (600, 340): shown 4, repainted 3"},
      {"a window drawn where its record is not", [] { g.windowTable[1].x1 += 1, g.windowTable[1].x2 += 1; },
       Moment::AtRest, "screen differs from a repaint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(RunDesktop("idle 1\n").end, "script");
    c.breakIt();
    const Found found = Violations(c.moment);
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().rfind(c.report, 0), 0u) << found.front();
  }
}

TEST_F(InvariantsTest, APointerHiddenOnceByADragIsPairedInsideAPoll) {
  ASSERT_EQ(RunDesktop("move 100 55\npress left\nidle 1\nmove 120 60\nidle 1\n").end, "script");
  EXPECT_EQ(machine::machine.mouse.counter, -1);  // the run ended inside the drag
  EXPECT_EQ(Violations(Moment::InPoll), Found{});
}

TEST_F(InvariantsTest, DumpsAreCheckedForWhatTheyShow) {
  ASSERT_EQ(RunDesktop("move 60 181\nidle 1\nstate d.json\n").end, "script");
  nlohmann::json dump = nlohmann::json::parse(ReadFile("d.json"));
  EXPECT_EQ(testsupport::DumpViolations(dump), Found{});

  dump["windows"][2]["x2"] = 401;
  dump["globals"]["activeWindow"] = 0;
  dump["mouse"]["counter"] = -2;
  dump["labels"][10]["inUse"] = 1;
  dump["buttons"].erase(10);
  const Found found = testsupport::DumpViolations(dump);
  EXPECT_EQ(found, (Found{"buttons: 10 slots, capacity 11"}));  // a table cut short is reported first
  dump["buttons"].push_back(dump["buttons"][0]);
  EXPECT_EQ(testsupport::DumpViolations(dump), (Found{"window 3: corners do not match its size", "label 11 is in use",
                                                   "activeWindow 0 out of range", "pointer counter -2 in a dump"}));
}

}  // namespace
