// The state dump: the system's tables and globals and the machine's mouse
// and screen, as JSON; and its tables a slot at a time.
#include "hosts/script/state_dump.h"

#include <array>
#include <cmath>

#include "hosts/common/output.h"
#include "machine/host.h"
#include "services/state.h"

namespace hosts {

namespace {

using egadesk::g;
using nlohmann::json;

// Bytes of the PC character set as the code points of the same value.
std::string Utf8(std::string_view bytes) {
  // Each byte becomes one or two bytes of UTF-8, so the reserved size is only a lower bound. The
  // JSON library's dump throws on text that is not valid UTF-8, which is why strings from the
  // system's state pass through here first.
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      // Two bytes are enough for values up to 0xFF: the lead takes the top two bits, the second
      // the low six. 0xE1 gives 0xC3 0xA1.
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// A colour as read: whole values as integers, others as they stand.
json Number(double value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
  // NaN fails the first test and an infinity the second, so the cast sees only values an int64_t
  // can hold: 7.0 is written as 7, while 7.5 stays a double.
  if (std::trunc(value) == value && std::fabs(value) < kExact) return static_cast<int64_t>(value);
  return value;
}

}  // namespace

json GlobalsJson() {
  return {{"mouseX", g.mouseX},
          {"mouseY", g.mouseY},
          {"leftDown", g.leftDown},
          {"rightDown", g.rightDown},
          {"lastKey", Utf8(g.lastKey)},
          {"activeWindow", g.activeWindow},
          {"clickedButton", g.clickedButton},
          {"activeTitleColour", Number(g.activeTitleColour)},
          {"inactiveTitleColour", Number(g.inactiveTitleColour)},
          {"desktopColour", Number(g.desktopColour)},
          {"fieldHasFocus", g.fieldHasFocus},
          {"focusField", g.focusField},
          {"lastCreatedWindow", g.lastCreatedWindow},
          {"loadWindow", g.loadWindow},
          {"writtenLine", Utf8(g.writtenLine)},
          {"linesWritten", g.linesWritten},
          {"menuOpen", g.menuOpen},
          {"menuX", g.menuX},
          {"menuY", g.menuY}};
}

namespace {

// FNV-1a, 64 bits.
struct Fingerprint {
  uint64_t value = 14695981039346656037u;
  void Add(const void* data, size_t size) {
    // Each byte is mixed in before the multiplication, so the order of bytes counts; the unsigned
    // product wraps at 64 bits, as the hash needs.
    for (const auto* p = static_cast<const unsigned char*>(data); size-- > 0; ++p) value = (value ^ *p) * 1099511628211u;
  }
  template <typename Records>
  void AddRecords(const Records& records) {
    // sizeof takes the container itself, so the records must lie inside it, as in a std::array;
    // for a vector this would be the size of its handle, not of its elements. The raw bytes
    // include slot 0 and any padding.
    Add(records.data(), sizeof(records));
  }
  template <typename Strings>
  void AddStrings(const Strings& strings) {
    for (const std::string& s : strings) {
      // The length goes in ahead of the bytes to keep neighbours apart: without it "ab", "c" and
      // "a", "bc" would add the same bytes.
      const size_t size = s.size();
      Add(&size, sizeof size);
      Add(s.data(), size);
    }
  }
};

// A record and its string, fingerprinted.
template <typename Record>
uint64_t SlotFingerprint(const Record& record, const std::string& text) {
  Fingerprint f;
  // No length is needed here: the record has a fixed size and the text comes last, so the border
  // between them is known.
  f.Add(&record, sizeof record);
  f.Add(text.data(), text.size());
  return f.value;
}

// Each table's item: the record's fields and its string.
json WindowItem(const egadesk::WindowRecord& r, const std::string& title) {
  // The item functions write only the record's fields and its string; the slot number is added by
  // TableOf, the same way for every table.
  return json{{"x1", r.x1},         {"y1", r.y1},       {"x2", r.x2},     {"y2", r.y2},        {"movable", r.movable},
              {"inUse", r.inUse},   {"width", r.width}, {"height", r.height}, {"title", Utf8(title)}};
}
json ButtonItem(const egadesk::ButtonRecord& r, const std::string& caption) {
  return json{{"x1", r.x1},       {"y1", r.y1},         {"x2", r.x2},       {"y2", r.y2},           {"style", r.style},
              {"window", r.window}, {"inUse", r.inUse}, {"enabled", r.enabled}, {"caption", Utf8(caption)}};
}
json CheckboxItem(const egadesk::CheckboxRecord& r, const std::string& caption) {
  return json{{"x", r.x},           {"y", r.y},           {"checked", r.checked}, {"enabled", r.enabled},
              {"window", r.window}, {"inUse", r.inUse},   {"caption", Utf8(caption)}};
}
json RadioItem(const egadesk::RadioRecord& r, const std::string& caption) {
  return json{{"x", r.x},           {"y", r.y},           {"enabled", r.enabled}, {"inUse", r.inUse},
              {"selected", r.selected}, {"window", r.window}, {"group", r.group},  {"caption", Utf8(caption)}};
}
json FrameItem(const egadesk::FrameRecord& r, const std::string& caption) {
  return json{{"x1", r.x1},         {"y1", r.y1},       {"x2", r.x2}, {"y2", r.y2},
              {"window", r.window}, {"inUse", r.inUse}, {"caption", Utf8(caption)}};
}
json LabelItem(const egadesk::LabelRecord& r, const std::string& text) {
  return json{{"x", r.x},           {"y", r.y},         {"colour", r.colour}, {"window", r.window},
              {"inUse", r.inUse},   {"scale", r.scale}, {"text", Utf8(text)}};
}
json TextFieldItem(const egadesk::TextFieldRecord& r, const std::string& text) {
  return json{{"x", r.x},           {"y", r.y},             {"x2", r.x2},           {"password", r.password},
              {"window", r.window}, {"enabled", r.enabled}, {"maxLength", r.maxLength}, {"inUse", r.inUse},
              {"multiLine", r.multiLine}, {"height", r.height}, {"text", Utf8(text)}};
}

// A table of the state: its records, their strings and how each slot is written.
template <auto records, auto strings, auto item>
constexpr DumpTable TableOf(const char* name, int slots) {
  // The members and the item function are template arguments, so the lambdas capture nothing and
  // convert to the plain function pointers DumpTable holds. They read g when called, so an item
  // shows the state of that moment.
  return {name, slots,
          [](int slot) {
            const auto at = static_cast<size_t>(slot);
            json written = item((g.*records)[at], (g.*strings)[at]);
            written["slot"] = slot;
            return written;
          },
          [](int slot) {
            const auto at = static_cast<size_t>(slot);
            return SlotFingerprint((g.*records)[at], (g.*strings)[at]);
          }};
}

using egadesk::SystemState;
// The number given is the last slot to be written, counted from 1, not the length of the array.
// The names become keys of the dump, so renaming one breaks its readers.
constexpr DumpTable kTables[] = {
    TableOf<&SystemState::windowTable, &SystemState::windowTitles, WindowItem>("windows", egadesk::NoWindow),
    TableOf<&SystemState::buttonTable, &SystemState::buttonCaptions, ButtonItem>("buttons", egadesk::kButtonSlots),
    TableOf<&SystemState::checkboxTable, &SystemState::checkboxCaptions, CheckboxItem>("checkboxes",
                                                                                         egadesk::kCheckboxSlots),
    TableOf<&SystemState::radioTable, &SystemState::radioCaptions, RadioItem>("radios", egadesk::kRadioSlots),
    TableOf<&SystemState::frameTable, &SystemState::frameCaptions, FrameItem>("frames", egadesk::kFrameSlots),
    TableOf<&SystemState::labelTable, &SystemState::labelTexts, LabelItem>("labels", egadesk::kLabelSlots + 1),
    TableOf<&SystemState::textFieldTable, &SystemState::textFieldTexts, TextFieldItem>("textFields",
                                                                                         egadesk::kTextFieldSlots),
};

}  // namespace

// The span views a constant array that lives as long as the program, so a host may keep it.
std::span<const DumpTable> DumpTables() { return kTables; }

uint64_t TablesFingerprint() {
  Fingerprint f;
  // Copying the values into an array of int gives them one width with no padding between. A host
  // that compares fingerprints notices a change of a global only if it is in this list.
  const int globals[] = {g.activeWindow, g.clickedButton, g.fieldHasFocus, g.focusField, g.lastCreatedWindow,
                         g.loadWindow,    g.linesWritten,  g.menuOpen,      g.menuX,      g.menuY};
  f.Add(globals, sizeof globals);
  // Records and strings go in table by table in a fixed order; a table added to kTables has to be
  // added here as well, since this does not walk that list.
  f.AddRecords(g.windowTable), f.AddStrings(g.windowTitles);
  f.AddRecords(g.buttonTable), f.AddStrings(g.buttonCaptions);
  f.AddRecords(g.checkboxTable), f.AddStrings(g.checkboxCaptions);
  f.AddRecords(g.radioTable), f.AddStrings(g.radioCaptions);
  f.AddRecords(g.frameTable), f.AddStrings(g.frameCaptions);
  f.AddRecords(g.labelTable), f.AddStrings(g.labelTexts);
  f.AddRecords(g.textFieldTable), f.AddStrings(g.textFieldTexts);
  return f.value;
}

json StateJson(std::string_view end, uint64_t ticks) {
  using namespace egadesk;
  json state;
  // An empty end means the run goes on, and becomes null rather than an empty string.
  state["end"] = end.empty() ? json(nullptr) : json(std::string(end));
  state["ticks"] = ticks;
  state["globals"] = GlobalsJson();
  for (const DumpTable& table : DumpTables()) {
    json items = json::array();
    // Slot 0 is not written, so the item at index 0 of a JSON array is slot 1; each item carries
    // its own `slot` to spare readers the sum.
    for (int slot = 1; slot <= table.slots; ++slot) items.push_back(table.item(slot));
    state[table.name] = std::move(items);
  }
  json lines = json::array();
  // All kProgramLines lines are written, counted from 1, however many are in use; programLineCount
  // goes beside them.
  for (int i = 1; i <= kProgramLines; ++i) lines.push_back(Utf8(g.programLines[static_cast<size_t>(i)]));
  state["programLines"] = std::move(lines);
  state["programLineCount"] = g.programLineCount;
  // One reading gives both coordinates, so x and y belong to the same place.
  const machine::PointerPlace mouse = machine::PointerAt();
  state["mouse"] = {
      {"x", mouse.x}, {"y", mouse.y}, {"visible", machine::PointerVisible()}, {"counter", machine::PointerCounter()}};
  json text = json::array();
  // Unlike the slots, the rows count from 0, and they are written in graphics mode too; `mode`
  // tells which applies.
  for (int row = 0; row < machine::kTextRows; ++row) text.push_back(Utf8(machine::TextLine(row)));
  state["screen"] = {{"mode", machine::InTextMode() ? "text" : "graphics"},
                     {"text", std::move(text)}};
  return state;
}

Error WriteState(const std::string& path, std::string_view end, uint64_t ticks) {
  return WriteWholeFile(path, StateJson(end, ticks).dump(2) + '\n');
}

}  // namespace hosts
