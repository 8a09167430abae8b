// The invariant checks: the tables' slots and flags, the window geometry,
// the pointer's nesting, the screen's colour numbers, and at rest a repaint
// compared with the screen that is shown.
#include "support/invariants.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "machine/machine.h"
#include "render/render.h"
#include "services/state.h"

namespace testsupport {

namespace {

using egadesk::g;
using nlohmann::json;

constexpr int kPasswordWindow = 4;
// The box the main loop clears and prints the password line in, from
// window 4's top-left corner.
constexpr int kPasswordLeft = 163, kPasswordTop = 56, kPasswordRight = 293, kPasswordBottom = 64;
constexpr size_t kPixels = static_cast<size_t>(machine::kScreenWidth) * machine::kScreenHeight;
constexpr uint8_t kUntouched = 0xFF;  // not a colour number: marks pixels no drawing reached

struct Report {
  std::vector<std::string>& out;
  void Add(const std::string& what) { out.push_back(what); }
};

std::string Slot(std::string_view table, int slot) { return std::string(table) + " " + std::to_string(slot); }

bool ValidInUse(int inUse) { return inUse == 0 || inUse == egadesk::kLive || inUse == egadesk::kRemoved; }

// inUse is 0, 1 or -2 in slots 1..last; the slots beyond `last` (slot 0,
// and any the table holds but never fills) stay unused.
template <typename Table>
void CheckSlots(const Table& table, int last, std::string_view name, Report& r) {
  for (int slot = 0; slot < static_cast<int>(table.size()); ++slot) {
    const int inUse = table[static_cast<size_t>(slot)].inUse;
    if (slot >= 1 && slot <= last) {
      if (!ValidInUse(inUse)) r.Add(Slot(name, slot) + ": inUse " + std::to_string(inUse));
    } else if (inUse != 0) {
      r.Add(Slot(name, slot) + ": beyond the capacity, inUse " + std::to_string(inUse));
    }
  }
}

// A live widget belongs to a live window.
template <typename Table>
void CheckOwners(const Table& table, std::string_view name, Report& r) {
  for (size_t slot = 1; slot < table.size(); ++slot) {
    const auto& w = table[slot];
    if (w.inUse != egadesk::kLive) continue;
    if (w.window < 1 || w.window > egadesk::kWindowSlots || g.windowTable[w.window].inUse != egadesk::kLive)
      r.Add(Slot(name, static_cast<int>(slot)) + ": live in window " + std::to_string(w.window) + ", which is not");
  }
}

void CheckWindows(Report& r) {
  CheckSlots(g.windowTable, egadesk::kWindowSlots, "window", r);
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) {
    const egadesk::WindowRecord& w = g.windowTable[slot];
    if (w.inUse != egadesk::kLive) continue;
    if (w.x2 != w.x1 + w.width || w.y2 != w.y1 + w.height)
      r.Add(Slot("window", slot) + ": x1 " + std::to_string(w.x1) + " y1 " + std::to_string(w.y1) + " x2 " +
            std::to_string(w.x2) + " y2 " + std::to_string(w.y2) + " width " + std::to_string(w.width) + " height " +
            std::to_string(w.height));
  }
  const int active = g.activeWindow;
  if (active < 1 || active > egadesk::NoWindow)
    r.Add("activeWindow " + std::to_string(active) + " out of range");
  else if (active != egadesk::NoWindow && g.windowTable[active].inUse != egadesk::kLive)
    r.Add("activeWindow " + std::to_string(active) + " is not a live window (inUse " +
          std::to_string(g.windowTable[active].inUse) + ")");
}

void CheckTables(Report& r) {
  CheckWindows(r);
  CheckSlots(g.buttonTable, egadesk::kButtonSlots, "button", r);
  CheckSlots(g.checkboxTable, egadesk::kCheckboxSlots, "checkbox", r);
  CheckSlots(g.radioTable, egadesk::kRadioSlots, "radio", r);
  CheckSlots(g.frameTable, egadesk::kFrameSlots, "frame", r);
  CheckSlots(g.labelTable, egadesk::kLabelSlots, "label", r);
  CheckSlots(g.textFieldTable, egadesk::kTextFieldSlots, "text field", r);
  CheckOwners(g.buttonTable, "button", r);
  CheckOwners(g.checkboxTable, "checkbox", r);
  CheckOwners(g.radioTable, "radio", r);
  CheckOwners(g.frameTable, "frame", r);
  CheckOwners(g.labelTable, "label", r);
  CheckOwners(g.textFieldTable, "text field", r);
  for (int slot = 1; slot <= egadesk::kTextFieldSlots; ++slot) {
    const egadesk::TextFieldRecord& f = g.textFieldTable[slot];
    const size_t length = g.textFieldTexts[slot].size();
    if (f.inUse == egadesk::kLive && f.multiLine == egadesk::kNo && f.maxLength >= 0 &&
        length > static_cast<size_t>(f.maxLength))
      r.Add(Slot("text field", slot) + ": " + std::to_string(length) + " characters, more than its " +
            std::to_string(f.maxLength));
  }
  if (g.programLineCount < 0 || g.programLineCount > egadesk::kProgramLines)
    r.Add("programLineCount " + std::to_string(g.programLineCount));
  if (g.lastCreatedWindow < 0 || g.lastCreatedWindow > egadesk::kWindowSlots)
    r.Add("lastCreatedWindow " + std::to_string(g.lastCreatedWindow));
  if (g.fieldHasFocus != 0 && g.fieldHasFocus != 1) r.Add("fieldHasFocus " + std::to_string(g.fieldHasFocus));
  if (g.focusField < 0 || g.focusField > egadesk::kTextFieldSlots) r.Add("focusField " + std::to_string(g.focusField));
  if (g.clickedButton < 0 || g.clickedButton > egadesk::kButtonSlots)
    r.Add("clickedButton " + std::to_string(g.clickedButton));
}

// The pointer shows at rest; inside a poll a drag may hold it hidden once.
void CheckPointer(Moment moment, Report& r) {
  const int counter = machine::machine.mouse.counter;
  const bool paired = moment == Moment::AtRest ? counter == 0 : counter == 0 || counter == -1;
  if (!paired) r.Add("pointer counter " + std::to_string(counter) + ": hide and show calls not paired");
}

// Colour numbers leave the top four bits of every pixel clear; eight pixels
// are tested at a time, and only a screen that fails is searched.
void CheckColours(Report& r) {
  uint64_t high = 0;
  for (size_t i = 0; i < kPixels; i += 8) {
    uint64_t eight;
    std::memcpy(&eight, machine::machine.pixels.data() + i, 8);
    high |= eight & 0xF0F0F0F0F0F0F0F0ULL;
  }
  if (high == 0) return;
  for (size_t i = 0; i < kPixels; ++i) {
    if (machine::machine.pixels[i] > 15) {
      r.Add("pixel (" + std::to_string(i % machine::kScreenWidth) + ", " + std::to_string(i / machine::kScreenWidth) +
            ") holds colour " + std::to_string(machine::machine.pixels[i]));
      return;
    }
  }
}

using Pixels = std::array<uint8_t, kPixels>;

// How many windows draw each pixel, each window drawn alone.
void CountDrawers(std::array<uint8_t, kPixels>& drawers) {
  drawers.fill(0);
  for (int slot = 1; slot <= egadesk::kWindowSlots; ++slot) {
    if (g.windowTable[slot].inUse != egadesk::kLive) continue;
    machine::machine.pixels.fill(kUntouched);
    egadesk::DrawWindow(slot);
    for (size_t i = 0; i < kPixels; ++i)
      if (machine::machine.pixels[i] != kUntouched) ++drawers[i];
  }
}

bool InPasswordLine(int x, int y) {
  const egadesk::WindowRecord& w = g.windowTable[kPasswordWindow];
  if (w.inUse != egadesk::kLive) return false;
  return x >= w.x1 + kPasswordLeft && x <= w.x1 + kPasswordRight && y >= w.y1 + kPasswordTop &&
         y <= w.y1 + kPasswordBottom;
}

// A text field's content is drawn unclipped, so while it is edited a long
// text or the caret after it reaches past the field's right edge; redrawing
// the field (a shorter text, the caret taken away) clears only its box, and
// what lay beyond stays on the screen until its window is repainted. Those
// remains lie right of a single-line field's box, on its rows, within its
// window.
bool BesideAnEditedField(int x, int y) {
  for (int slot = 1; slot <= egadesk::kTextFieldSlots; ++slot) {
    const egadesk::TextFieldRecord& f = g.textFieldTable[slot];
    if (f.inUse != egadesk::kLive || f.multiLine == egadesk::kYes || f.window < 1 ||
        f.window > egadesk::kWindowSlots)
      continue;
    const egadesk::WindowRecord& w = g.windowTable[f.window];
    if (w.inUse != egadesk::kLive) continue;
    const int boxRight = w.x1 + f.x2 + 3, top = w.y1 + f.y + 16, bottom = top + f.height;
    if (x > boxRight && x <= w.x2 && y >= top && y <= bottom) return true;
  }
  return false;
}

// Repaints from the tables and compares; the differences must all lie
// where the desktop draws outside its tables on purpose. The system and
// the machine are put back as they were.
void CheckRepaint(Report& r) {
  const egadesk::SystemState savedState = g;
  const machine::Machine savedMachine = machine::machine;
  egadesk::RedrawAll();
  const Pixels repainted = machine::machine.pixels;
  const Pixels& shown = savedMachine.pixels;
  if (repainted != shown) {
    static std::array<uint8_t, kPixels> drawers;
    g = savedState;
    CountDrawers(drawers);
    g = savedState;
    for (size_t i = 0; i < kPixels; ++i) {
      const int x = static_cast<int>(i % machine::kScreenWidth), y = static_cast<int>(i / machine::kScreenWidth);
      if (repainted[i] == shown[i] || drawers[i] >= 2 || InPasswordLine(x, y) || BesideAnEditedField(x, y))
        continue;
      r.Add("screen differs from a repaint at (" + std::to_string(x) + ", " + std::to_string(y) + "): shown " +
            std::to_string(shown[i]) + ", repainted " + std::to_string(repainted[i]));
      break;
    }
  }
  g = savedState;
  machine::machine = savedMachine;
}

// ---- dumps --------------------------------------------------------------

int Int(const json& value) { return value.is_number_integer() ? value.get<int>() : -99999; }

void CheckDumpTable(const json& dump, const char* name, int capacity, Report& r) {
  if (!dump.contains(name) || !dump[name].is_array()) {
    r.Add(std::string("dump has no table ") + name);
    return;
  }
  const json& table = dump[name];
  if (static_cast<int>(table.size()) != capacity)
    r.Add(std::string(name) + ": " + std::to_string(table.size()) + " slots, capacity " + std::to_string(capacity));
  for (const json& item : table)
    if (!ValidInUse(Int(item.value("inUse", json())))) r.Add(Slot(name, Int(item.value("slot", json()))) + ": inUse");
}

}  // namespace

std::vector<std::string> Violations(Moment moment) {
  std::vector<std::string> found;
  Report r{found};
  CheckTables(r);
  CheckPointer(moment, r);
  CheckColours(r);
  if (moment == Moment::AtRest && g.fieldHasFocus == 1) {
    const egadesk::TextFieldRecord& f = g.textFieldTable[g.focusField];
    if (f.inUse != egadesk::kLive || f.window != g.activeWindow)
      r.Add("field " + std::to_string(g.focusField) + " has the focus outside the active window");
  }
  if (moment == Moment::AtRest && g.fieldHasFocus == 0 && machine::machine.mode == machine::ScreenMode::Graphics)
    CheckRepaint(r);
  return found;
}

std::vector<std::string> DumpViolations(const json& dump) {
  std::vector<std::string> found;
  Report r{found};
  // The window table's dump runs to NoWindow, which must stay empty.
  CheckDumpTable(dump, "windows", egadesk::NoWindow, r);
  CheckDumpTable(dump, "buttons", egadesk::kButtonSlots, r);
  CheckDumpTable(dump, "checkboxes", egadesk::kCheckboxSlots, r);
  CheckDumpTable(dump, "radios", egadesk::kRadioSlots, r);
  CheckDumpTable(dump, "frames", egadesk::kFrameSlots, r);
  CheckDumpTable(dump, "labels", egadesk::kLabelSlots + 1, r);
  CheckDumpTable(dump, "textFields", egadesk::kTextFieldSlots, r);
  if (!found.empty()) return found;

  const json& windows = dump["windows"];
  for (const json& w : windows) {
    const int slot = Int(w["slot"]);
    if (slot == egadesk::NoWindow && Int(w["inUse"]) != 0) r.Add("window slot NoWindow is occupied");
    if (Int(w["inUse"]) != egadesk::kLive) continue;
    if (Int(w["x2"]) != Int(w["x1"]) + Int(w["width"]) || Int(w["y2"]) != Int(w["y1"]) + Int(w["height"]))
      r.Add(Slot("window", slot) + ": corners do not match its size");
  }
  if (Int(dump["labels"].back()["inUse"]) != 0) r.Add("label 11 is in use");
  const json& globals = dump.value("globals", json::object());
  const int active = Int(globals.value("activeWindow", json()));
  if (active < 1 || active > egadesk::NoWindow)
    r.Add("activeWindow " + std::to_string(active) + " out of range");
  else if (active != egadesk::NoWindow && Int(windows[static_cast<size_t>(active - 1)]["inUse"]) != egadesk::kLive)
    r.Add("activeWindow " + std::to_string(active) + " is not a live window");
  const int lines = Int(dump.value("programLineCount", json()));
  if (lines < 0 || lines > egadesk::kProgramLines) r.Add("programLineCount " + std::to_string(lines));
  const int counter = Int(dump.value("mouse", json::object()).value("counter", json()));
  if (counter != 0 && counter != -1) r.Add("pointer counter " + std::to_string(counter) + " in a dump");
  return found;
}

}  // namespace testsupport
