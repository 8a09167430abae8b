// Long runs of random mouse and keyboard input, the kind a restless user or
// a cat on the keyboard produces: whatever they do, the desktop keeps every
// table and global within its range, the pointer's hide and show calls stay
// paired, and the screen holds only palette colours.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/invariants.h"
#include "support/desktop_fixture.h"

namespace {

using egadesk::g;

class RandomInputTest : public testsupport::DesktopFixture, public ::testing::WithParamInterface<unsigned> {};

// Moves land mostly on the demo windows (their title bars, close boxes and
// widgets) and sometimes anywhere; presses and releases of both buttons;
// typed characters from the whole byte range and the named keys; program
// names for the load dialog.
std::string RandomScript(unsigned seed, int entries) {
  std::mt19937 random(seed);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const int spots[][2] = {{140, 55}, {60, 74}, {63, 77}, {390, 105}, {290, 155}, {20, 180}, {20, 195},
                          {200, 170}, {170, 265}, {250, 265}, {390, 270}, {435, 255}, {85, 96}, {100, 100}};
  // No Esc: with no field being edited it ends the run at once.
  const char* names[] = {"Enter", "Backspace", "Tab", "Space", "Up", "Left", "Del", "F1", "F10"};
  const char* programs[] = {"grid", "hello", "nothing", "cascade", "markup"};
  std::ostringstream script;
  for (int i = 0; i < entries; ++i) {
    switch (pick(0, 10)) {
      case 0: case 1: case 2: {
        const auto& s = spots[pick(0, 13)];
        script << "move " << s[0] + pick(-4, 4) << ' ' << s[1] + pick(-4, 4) << '\n';
        break;
      }
      case 3: script << "move " << pick(-20, 660) << ' ' << pick(-20, 370) << '\n'; break;
      case 4: script << "press " << (pick(0, 4) == 0 ? "right" : "left") << '\n'; break;
      case 5: script << "release " << (pick(0, 1) ? "right" : "left") << '\n'; break;
      case 6: {
        int c = pick(1, 255);
        if (c == 27) c = 'x';
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') c = 'y';  // blanks and line ends go by name
        script << "key " << static_cast<char>(c) << '\n';
        break;
      }
      case 7: script << "key " << names[pick(0, 8)] << '\n'; break;
      case 8: script << "type " << programs[pick(0, 4)] << '\n'; break;
      case 9:
        if (pick(0, 5) == 0) {  // now and then, the whole road through the load dialog, a little off the mark
          const int x = pick(0, 400), y = pick(0, 250), j = pick(-2, 2);
          script << "move " << x << ' ' << y << "\npress right\nrelease right\nmove " << x + 20 << ' ' << y + 14
                 << "\npress left\nidle " << pick(0, 8) << "\nrelease left\nmove 100 " << 130 + j << "\npress left\nrelease left\nmove 100 "
                 << 111 + j << "\npress left\nidle 1\nrelease left\ntype " << programs[pick(0, 4)] << "\nmove "
                 << 130 + j << " 128\npress left\nidle 1\nrelease left\n";
          break;
        }
        [[fallthrough]];
      default: script << "idle " << pick(1, 3) << '\n'; break;
    }
  }
  return script.str();
}

template <typename Table>
void ExpectSlotsValid(const Table& table, const char* name) {
  for (size_t slot = 1; slot < table.size(); ++slot) {
    const int inUse = table[slot].inUse;
    EXPECT_TRUE(inUse == 0 || inUse == 1 || inUse == -2) << name << " slot " << slot << " inUse " << inUse;
  }
}

TEST_P(RandomInputTest, LeavesEveryTableAndGlobalInRange) {
  for (const auto& entry : std::filesystem::directory_iterator(EGADESK_SOURCE_DIR "/examples"))
    if (entry.path().extension() == ".ZEP") std::filesystem::copy_file(entry.path(), Dir() / entry.path().filename());

  headless::Result r = RunDesktop(RandomScript(GetParam(), 3000));

  EXPECT_EQ(r.exitCode, 0) << r.error;
  EXPECT_TRUE(r.end == "script" || r.end == "shutdown") << r.end;
  EXPECT_GE(g.activeWindow, 1);
  EXPECT_LE(g.activeWindow, egadesk::NoWindow);
  EXPECT_TRUE(g.fieldHasFocus == 0 || g.fieldHasFocus == 1);
  EXPECT_GE(g.focusField, 0);
  EXPECT_LE(g.focusField, egadesk::kTextFieldSlots);
  EXPECT_GE(g.programLineCount, 0);
  EXPECT_LE(g.programLineCount, egadesk::kProgramLines);
  ExpectSlotsValid(g.windowTable, "window");
  ExpectSlotsValid(g.buttonTable, "button");
  ExpectSlotsValid(g.checkboxTable, "checkbox");
  ExpectSlotsValid(g.radioTable, "radio");
  ExpectSlotsValid(g.frameTable, "frame");
  ExpectSlotsValid(g.labelTable, "label");
  ExpectSlotsValid(g.textFieldTable, "text field");
  EXPECT_EQ(g.windowTable[egadesk::NoWindow].inUse, 0);
  for (int slot = 1; slot <= egadesk::kTextFieldSlots; ++slot) {
    if (g.textFieldTable[slot].inUse != 1 || g.textFieldTable[slot].multiLine != -2) continue;
    EXPECT_LE(static_cast<int>(g.textFieldTexts[slot].size()), std::max<int>(g.textFieldTable[slot].maxLength, 0))
        << "text field " << slot;
  }
  // The run ends inside some poll: shown (0), or hidden once by a drag (-1).
  EXPECT_GE(machine::machine.mouse.counter, -1);
  EXPECT_LE(machine::machine.mouse.counter, 0);
  for (uint8_t pixel : machine::machine.pixels) ASSERT_LE(pixel, 15);
  // And what the fuzz targets check after every run.
  EXPECT_EQ(testsupport::Violations(testsupport::Moment::InPoll), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomInputTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
