// The headless runner: the script is parsed in full first, then played one
// entry per tick from the mouse driver's poll hook while the system runs.
#include "hosts/headless/runner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>

#include "hosts/common/output.h"
#include "machine/machine.h"
#include "mainloop/mainloop.h"

namespace headless {

namespace {

using egadesk::g;
using nlohmann::json;

// One script entry. Input entries take one tick each (an idle takes
// `count`, a type one per byte of its text); a joined entry (`+ ...`) shares
// the tick of the input entry before it. Capture and wait entries take none.
struct Entry {
  enum class Kind : uint8_t { Move, Press, Release, Key, Type, Idle, Snap, State, Wait };
  Entry(Kind kind, int line) : kind(kind), line(line) {}
  Kind kind;
  int line;
  bool joined = false;                  // applied in the same tick as the entry before
  int x = 0, y = 0;                     // Move
  int button = 0;                       // Press, Release: the button bit
  uint8_t character = 0, scanCode = 0;  // Key
  uint64_t count = 0;                   // Idle: ticks; Wait: milliseconds
  std::string text;                     // Type: the bytes; Snap, State: the file
};

struct NamedKey {
  const char* name;
  uint8_t character, scanCode;
};

// Keys with a character give it; keys without one give zero and the scan code.
constexpr NamedKey kNamedKeys[] = {
    {"enter", 13, 0},
    {"return", 13, 0},
    {"esc", 27, 0},
    {"escape", 27, 0},
    {"backspace", 8, 0},
    {"tab", 9, 0},
    {"space", 32, 0},
    {"up", 0, machine::kScanUp},
    {"down", 0, machine::kScanDown},
    {"left", 0, machine::kScanLeft},
    {"right", 0, machine::kScanRight},
    {"home", 0, machine::kScanHome},
    {"end", 0, machine::kScanEnd},
    {"pgup", 0, machine::kScanPgUp},
    {"pgdn", 0, machine::kScanPgDn},
    {"ins", 0, machine::kScanIns},
    {"del", 0, machine::kScanDel},
};
constexpr int kFunctionKeys = 10;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string Lower(std::string_view word) {
  std::string lower(word);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

std::string_view NextWord(std::string_view& rest) {
  size_t start = 0;
  while (start < rest.size() && IsBlank(rest[start])) ++start;
  size_t end = start;
  while (end < rest.size() && !IsBlank(rest[end])) ++end;
  std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

namespace {

// True when only blanks or a trailing comment are left.
bool OnlyComment(std::string_view rest) {
  std::string_view word = NextWord(rest);
  return word.empty() || word.front() == '#';
}

template <typename Number>
bool ParseNumber(std::string_view word, Number& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

bool ParseButton(std::string_view word, int& button) {
  std::string name = Lower(word);
  if (name == "left") button = 1;
  else if (name == "right") button = 2;
  else return false;
  return true;
}

bool ParseKey(std::string_view word, uint8_t& character, uint8_t& scanCode) {
  if (word.size() == 1 && word[0] != '\0') {
    character = static_cast<uint8_t>(word[0]);
    scanCode = 0;
    return true;
  }
  std::string name = Lower(word);
  for (const NamedKey& key : kNamedKeys) {
    if (name == key.name) {
      character = key.character;
      scanCode = key.scanCode;
      return true;
    }
  }
  int number = 0;
  if (name.size() >= 2 && name[0] == 'f' && ParseNumber(std::string_view(name).substr(1), number) && number >= 1 &&
      number <= kFunctionKeys && name[1] != '0') {
    character = 0;
    scanCode = static_cast<uint8_t>(machine::kScanF1 + number - 1);
    return true;
  }
  return false;
}

// Entries that take exactly one tick, so another can share it.
bool OneTick(const Entry& e) {
  return e.kind == Entry::Kind::Move || e.kind == Entry::Kind::Press || e.kind == Entry::Kind::Release ||
         e.kind == Entry::Kind::Key;
}

// Parses one line into entries; false with `error` set for a bad line.
bool ParseLine(std::string_view text, int line, std::vector<Entry>& entries, std::string& error) {
  std::string_view rest = text;
  std::string_view keyword = NextWord(rest);
  if (keyword.empty() || keyword.front() == '#') return true;
  auto fail = [&](const std::string& why) {
    error = "script line " + std::to_string(line) + ": " + why;
    return false;
  };
  // "+ ENTRY": ENTRY joins the tick of the entry just before it.
  bool joined = keyword == "+";
  if (joined) {
    if (entries.empty() || !OneTick(entries.back()))
      return fail("'+' must follow a move, press, release or key entry");
    keyword = NextWord(rest);
  }
  std::string name = Lower(keyword);
  if (joined && name != "move" && name != "press" && name != "release" && name != "key")
    return fail("'+' joins only a move, press, release or key entry");

  if (name == "type") {
    // The text is the rest of the line after one blank, inner and outer
    // blanks included, so a '#' in it is typed too.
    if (rest.empty() || rest.size() == 1) return fail("type needs a text");
    Entry entry{Entry::Kind::Type, line};
    entry.text = rest.substr(1);
    if (entry.text.find('\0') != std::string::npos) return fail("type text holds a NUL byte");
    entries.push_back(std::move(entry));
    return true;
  }

  Entry entry{Entry::Kind::Idle, line};
  if (name == "move") {
    entry.kind = Entry::Kind::Move;
    std::string_view xWord = NextWord(rest), yWord = NextWord(rest);
    if (!ParseNumber(xWord, entry.x) || !ParseNumber(yWord, entry.y)) return fail("move needs two whole numbers X Y");
  } else if (name == "press" || name == "release") {
    entry.kind = name == "press" ? Entry::Kind::Press : Entry::Kind::Release;
    if (!ParseButton(NextWord(rest), entry.button)) return fail(name + " needs left or right");
  } else if (name == "key") {
    entry.kind = Entry::Kind::Key;
    std::string_view word = NextWord(rest);
    if (word.empty()) return fail("key needs a key");
    if (!ParseKey(word, entry.character, entry.scanCode))
      return fail("unknown key '" + machine::PrintableWord(word) + "'");
  } else if (name == "idle") {
    std::string_view word = NextWord(rest);
    if (!ParseNumber(word, entry.count)) return fail("idle needs a tick count of 0 or more");
  } else if (name == "wait") {
    entry.kind = Entry::Kind::Wait;
    if (!ParseNumber(NextWord(rest), entry.count)) return fail("wait needs a number of milliseconds");
  } else if (name == "snap" || name == "state") {
    entry.kind = name == "snap" ? Entry::Kind::Snap : Entry::Kind::State;
    entry.text = std::string(NextWord(rest));
    if (entry.text.empty()) return fail(name + " needs a file name");
  } else {
    return fail("unknown entry '" + machine::PrintableWord(keyword) + "'");
  }
  if (!OnlyComment(rest)) return fail("unexpected '" + machine::PrintableWord(NextWord(rest)) + "' after " + name);
  if (entry.kind == Entry::Kind::Idle && entry.count == 0) return true;  // takes no tick
  entry.joined = joined;
  entries.push_back(std::move(entry));
  return true;
}

bool ParseScript(std::string_view script, std::vector<Entry>& entries, std::string& error) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // written by some text editors; no entry
  if (script.starts_with(kByteOrderMark)) script.remove_prefix(kByteOrderMark.size());
  int line = 0;
  while (!script.empty()) {
    ++line;
    size_t end = script.find('\n');
    std::string_view text = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (!ParseLine(text, line, entries, error)) return false;
  }
  return true;
}

// The run in progress, reached from the poll hook.
struct Run {
  std::vector<Entry> entries;
  size_t next = 0;        // the entry that stands next
  uint64_t idleLeft = 0;  // ticks left of the idle entry at `next`, once begun
  size_t typed = 0;       // bytes of the type entry at `next` already keyed
  uint64_t ticks = 0;
  uint64_t waited = 0;    // milliseconds of the wait entries passed so far
  std::string error;      // a capture that failed ends the run with this
};

bool WriteState(const std::string& path, std::string_view end, uint64_t ticks, std::string& error) {
  return hosts::WriteWholeFile(path, StateJson(end, ticks).dump(2) + '\n', error);
}

// Carries out the capture entries that stand next; false when one fails.
bool CarryOutCaptures(Run& run, std::string_view end) {
  while (run.next < run.entries.size()) {
    const Entry& e = run.entries[run.next];
    std::string error;
    if (e.kind == Entry::Kind::Snap) {
      if (!hosts::WriteScreenPng(e.text, error)) run.error = "script line " + std::to_string(e.line) + ": " + error;
    } else if (e.kind == Entry::Kind::State) {
      if (!WriteState(e.text, end, run.ticks, error)) run.error = "script line " + std::to_string(e.line) + ": " + error;
    } else if (e.kind == Entry::Kind::Wait) {
      run.waited += e.count;  // time for a host that plays at the recorded pace
    } else {
      return true;
    }
    if (!run.error.empty()) return false;
    ++run.next;
  }
  return true;
}

// A move, press, release or key.
void ApplyOneTickEntry(const Entry& e) {
  machine::MouseDriver& mouse = machine::machine.mouse;
  switch (e.kind) {
    case Entry::Kind::Move: machine::HostMouseMove(e.x, e.y); break;
    case Entry::Kind::Press: machine::HostMouseButtons(mouse.buttons | e.button); break;
    case Entry::Kind::Release: machine::HostMouseButtons(mouse.buttons & ~e.button); break;
    case Entry::Kind::Key: machine::HostPushKey(e.character, e.scanCode); break;
    default: break;
  }
}

void ApplyInput(Run& run) {
  const Entry& e = run.entries[run.next];
  switch (e.kind) {
    case Entry::Kind::Type:
      machine::HostPushKey(static_cast<uint8_t>(e.text[run.typed]), 0);
      if (++run.typed < e.text.size()) return;  // one key per tick until the text is spent
      run.typed = 0;
      break;
    case Entry::Kind::Idle:
      run.idleLeft = e.count - 1;
      if (run.idleLeft > 0) return;  // the entry stands next until its ticks are spent
      break;
    default: ApplyOneTickEntry(e); break;  // captures and waits were passed before
  }
  ++run.next;
  while (run.next < run.entries.size() && run.entries[run.next].joined) ApplyOneTickEntry(run.entries[run.next++]);
}

// The poll hook: one tick. Captures first, then one input entry; with none
// left, the host ends the run.
void OnTick(void* user) {
  Run& run = *static_cast<Run*>(user);
  ++run.ticks;
  if (run.idleLeft > 0) {  // the fast path of a long idle
    if (--run.idleLeft == 0) ++run.next;
    return;
  }
  if (!CarryOutCaptures(run, "") || run.next == run.entries.size())
    throw machine::ProgramEnd{machine::EndReason::HostEnd, 0};
  ApplyInput(run);
}

}  // namespace

struct ScriptPlayer::Playback {
  Run run;
};

ScriptPlayer::ScriptPlayer() : playback_(std::make_unique<Playback>()) {}
ScriptPlayer::~ScriptPlayer() = default;

bool ScriptPlayer::Load(std::string_view scriptText, std::string& error) {
  *playback_ = Playback{};
  return ParseScript(scriptText, playback_->run.entries, error);
}

uint64_t ScriptPlayer::BeginTick() {
  Run& run = playback_->run;
  ++run.ticks;
  if (run.idleLeft > 0 || !run.error.empty()) return 0;
  uint64_t before = run.waited;
  CarryOutCaptures(run, "");
  return run.waited - before;
}

bool ScriptPlayer::FinishTick() {
  Run& run = playback_->run;
  if (run.idleLeft > 0) {
    if (--run.idleLeft == 0) ++run.next;
    return true;
  }
  if (!run.error.empty() || run.next == run.entries.size()) return false;
  ApplyInput(run);
  return true;
}

const std::string& ScriptPlayer::Error() const { return playback_->run.error; }

bool ScriptPlayer::HasWaits() const {
  const std::vector<Entry>& entries = playback_->run.entries;
  return std::any_of(entries.begin(), entries.end(), [](const Entry& e) { return e.kind == Entry::Kind::Wait; });
}

bool ScriptPlayer::StepStands() const {
  const Run& run = playback_->run;
  return run.idleLeft == 0 && run.error.empty() && run.next < run.entries.size() &&
         run.entries[run.next].kind != Entry::Kind::Idle;
}

namespace {

// Plays the run from the poll hook for as long as it lives; `run` ends with
// RunScript, so the hook must not outlive it.
struct HookGuard {
  explicit HookGuard(Run& run) {
    machine::machine.pollHook = &OnTick;
    machine::machine.pollUser = &run;
  }
  ~HookGuard() {
    machine::machine.pollHook = nullptr;
    machine::machine.pollUser = nullptr;
  }
  HookGuard(const HookGuard&) = delete;
  HookGuard& operator=(const HookGuard&) = delete;
};

const char* EndName(machine::EndReason reason) {
  switch (reason) {
    case machine::EndReason::Exit: return "shutdown";
    case machine::EndReason::Stop: return "stop";
    case machine::EndReason::HostEnd: break;
  }
  return "script";
}

// Bytes of the PC character set as the code points of the same value.
std::string Utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      text += static_cast<char>(b);
    } else {
      text += static_cast<char>(0xC0 | (b >> 6));
      text += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return text;
}

// A colour as read: whole values as integers, others as they stand.
json Number(double value) {
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
  if (std::trunc(value) == value && std::fabs(value) < kExact) return static_cast<int64_t>(value);
  return value;
}

template <typename Record, typename Strings, typename Fields>
json Table(const Record& records, const Strings& strings, int last, const char* stringName, Fields fields) {
  json table = json::array();
  for (int slot = 1; slot <= last; ++slot) {
    json item = fields(records[static_cast<size_t>(slot)]);
    item["slot"] = slot;
    item[stringName] = Utf8(strings[static_cast<size_t>(slot)]);
    table.push_back(std::move(item));
  }
  return table;
}

json Globals() {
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
          {"loadWindow", g.loadWindow}};
}

}  // namespace

json StateJson(std::string_view end, uint64_t ticks) {
  using namespace egadesk;
  json state;
  state["end"] = end.empty() ? json(nullptr) : json(std::string(end));
  state["ticks"] = ticks;
  state["globals"] = Globals();
  state["windows"] = Table(g.windowTable, g.windowTitles, NoWindow, "title", [](const WindowRecord& r) {
    return json{{"x1", r.x1},         {"y1", r.y1},       {"x2", r.x2},     {"y2", r.y2},
                {"movable", r.movable}, {"inUse", r.inUse}, {"width", r.width}, {"height", r.height}};
  });
  state["buttons"] = Table(g.buttonTable, g.buttonCaptions, kButtonSlots, "caption", [](const ButtonRecord& r) {
    return json{{"x1", r.x1},       {"y1", r.y1},         {"x2", r.x2},    {"y2", r.y2},
                {"style", r.style}, {"window", r.window}, {"inUse", r.inUse}, {"enabled", r.enabled}};
  });
  state["checkboxes"] =
      Table(g.checkboxTable, g.checkboxCaptions, kCheckboxSlots, "caption", [](const CheckboxRecord& r) {
        return json{{"x", r.x},           {"y", r.y},           {"checked", r.checked},
                    {"enabled", r.enabled}, {"window", r.window}, {"inUse", r.inUse}};
      });
  state["radios"] = Table(g.radioTable, g.radioCaptions, kRadioSlots, "caption", [](const RadioRecord& r) {
    return json{{"x", r.x},         {"y", r.y},           {"enabled", r.enabled}, {"inUse", r.inUse},
                {"selected", r.selected}, {"window", r.window}, {"group", r.group}};
  });
  state["frames"] = Table(g.frameTable, g.frameCaptions, kFrameSlots, "caption", [](const FrameRecord& r) {
    return json{{"x1", r.x1}, {"y1", r.y1}, {"x2", r.x2}, {"y2", r.y2}, {"window", r.window}, {"inUse", r.inUse}};
  });
  state["labels"] = Table(g.labelTable, g.labelTexts, kLabelSlots + 1, "text", [](const LabelRecord& r) {
    return json{{"x", r.x},           {"y", r.y},         {"colour", r.colour},
                {"window", r.window}, {"inUse", r.inUse}, {"scale", r.scale}};
  });
  state["textFields"] =
      Table(g.textFieldTable, g.textFieldTexts, kTextFieldSlots, "text", [](const TextFieldRecord& r) {
        return json{{"x", r.x},           {"y", r.y},             {"x2", r.x2},           {"password", r.password},
                    {"window", r.window}, {"enabled", r.enabled}, {"maxLength", r.maxLength}, {"inUse", r.inUse},
                    {"multiLine", r.multiLine}, {"height", r.height}};
      });
  json lines = json::array();
  for (int i = 1; i <= kProgramLines; ++i) lines.push_back(Utf8(g.programLines[static_cast<size_t>(i)]));
  state["programLines"] = std::move(lines);
  state["programLineCount"] = g.programLineCount;
  const machine::MouseDriver& mouse = machine::machine.mouse;
  state["mouse"] = {{"x", mouse.x}, {"y", mouse.y}, {"visible", machine::PointerVisible()}, {"counter", mouse.counter}};
  json text = json::array();
  for (int row = 0; row < machine::kTextRows; ++row) text.push_back(Utf8(machine::TextLine(row)));
  state["screen"] = {{"mode", machine::machine.mode == machine::ScreenMode::Graphics ? "graphics" : "text"},
                     {"text", std::move(text)}};
  return state;
}

Result RunScript(std::string_view scriptText, const Options& options) {
  Result result;
  Run run;
  if (!ParseScript(scriptText, run.entries, result.error)) {
    result.exitCode = 2;
    return result;
  }

  machine::ResetMachine();
  if (options.noMouse) machine::machine.mouse.installed = false;
  machine::EndReason reason = machine::EndReason::HostEnd;
  {
    HookGuard hook(run);
    try {
      egadesk::RunSystem();
    } catch (const machine::ProgramEnd& end) {
      reason = end.reason;
    }
  }

  result.end = EndName(reason);
  result.ticks = run.ticks;
  // A run the system ended still carries out the captures that stood next,
  // so a script can capture the closing screen.
  if (run.error.empty()) CarryOutCaptures(run, result.end);
  std::string error;
  if (!options.snapPath.empty() && !hosts::WriteScreenPng(options.snapPath, error) && run.error.empty())
    run.error = error;
  if (!options.statePath.empty() && !WriteState(options.statePath, result.end, result.ticks, error) &&
      run.error.empty())
    run.error = error;

  for (int row = 0; row < machine::kTextRows; ++row) {
    std::string line = machine::TextLine(row);
    if (!line.empty()) result.output += line + '\n';
  }
  result.error = run.error;
  if (!result.error.empty()) result.exitCode = 2;
  else result.exitCode = reason == machine::EndReason::Stop ? 1 : 0;
  return result;
}

namespace {

// Reads the whole of `fd` into `text`; "" on success, else why not. More
// than kMaxScriptBytes is refused before it is held in memory.
std::string ReadAll(int fd, std::string& text) {
  char piece[65536];
  for (;;) {
    ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return machine::ErrorReason(errno);
    if (got == 0) return "";
    if (text.size() + static_cast<size_t>(got) > kMaxScriptBytes)
      return "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    text.append(piece, static_cast<size_t>(got));
  }
}

}  // namespace

// The script's bytes from the file, or from standard input for "-"; ""
// on success, else why it cannot be read ("is a directory").
std::string ReadScript(const std::string& path, std::string& text) {
  if (path == "-") return ReadAll(STDIN_FILENO, text);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return machine::ErrorReason(errno);
  struct stat info;
  std::string problem = ::fstat(fd, &info) != 0 ? machine::ErrorReason(errno)
                        : S_ISDIR(info.st_mode)  ? machine::ErrorReason(EISDIR)
                                                 : ReadAll(fd, text);
  ::close(fd);
  return problem;
}

}  // namespace headless
