// Parsing the input script: each line into its entries, checked in full
// before anything plays.
#include "hosts/script/script.h"

#include <cctype>
#include <charconv>
#include <map>

#include "hosts/script/play_files.h"
#include "hosts/script/state_file.h"
#include "machine/host.h"

namespace hosts {

namespace {

using Entry = ScriptEntry;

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

bool ParseHex(std::string_view word, uint64_t& value) {
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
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

// A `file NAME [BASE64 | -]` or `needs NAME FINGERPRINT` entry from the
// words after its own; an error for a bad one.
Error ParseFileEntry(const std::string& kind, std::string_view& rest, int line, Entry& entry) {
  auto fail = [&](const std::string& why) { return Error("script line " + std::to_string(line) + ": " + why); };
  std::string_view name = NextWord(rest);
  if (name.empty() || name.front() == '#') return fail(kind + " needs a file name");
  if (!PlainFileName(name))
    return fail(kind + " names '" + machine::PrintableWord(name) +
                "', which is no plain file name (1 to 8 letters, digits, _ or -, then . and 1 to 3 more)");
  entry.text = std::string(name);
  std::string_view word = NextWord(rest);
  if (kind == "needs") {
    entry.kind = Entry::Kind::Needs;
    if (word.size() != 16 || !ParseHex(word, entry.count))
      return fail("needs " + entry.text + " needs the file's fingerprint, 16 hex digits");
    return Error();
  }
  entry.kind = Entry::Kind::File;
  if (word == "-") {
    entry.present = false;
  } else if (!word.empty() && word.front() != '#') {
    // A word too long to be a file the desktop reads is refused undecoded.
    const std::string larger = "file " + entry.text + " is larger than the 1 MiB the desktop reads of a file";
    if (word.size() / 4 * 3 > machine::kMaxTextFileBytes + 2) return fail(larger);
    if (!FromBase64(word, entry.bytes)) return fail("file " + entry.text + " gives its bytes in no base64 the script reads");
    if (entry.bytes.size() > machine::kMaxTextFileBytes) return fail(larger);
  } else {
    rest = word;  // an empty file: what follows the name is its comment, if any
  }
  return Error();
}

// Parses one line into entries; an error for a bad line.
Error ParseLine(std::string_view text, int line, std::vector<Entry>& entries) {
  std::string_view rest = text;
  std::string_view keyword = NextWord(rest);
  if (keyword.empty() || keyword.front() == '#') return Error();
  auto fail = [&](const std::string& why) { return Error("script line " + std::to_string(line) + ": " + why); };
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
    return Error();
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
    if (entry.count > kLongestWaitMs)
      return fail("wait " + std::to_string(entry.count) + " is longer than a day; at most " +
                  std::to_string(kLongestWaitMs) + " milliseconds");
  } else if (name == "file" || name == "needs") {
    if (Error error = ParseFileEntry(name, rest, line, entry)) return error;
  } else if (name == "snap" || name == "state") {
    entry.kind = name == "snap" ? Entry::Kind::Snap : Entry::Kind::State;
    entry.text = std::string(NextWord(rest));
    if (entry.text.empty()) return fail(name + " needs a file name");
  } else {
    return fail("unknown entry '" + machine::PrintableWord(keyword) + "'");
  }
  if (!OnlyComment(rest)) return fail("unexpected '" + machine::PrintableWord(NextWord(rest)) + "' after " + name);
  if (entry.kind == Entry::Kind::Idle && entry.count == 0) return Error();  // takes no tick
  entry.joined = joined;
  entries.push_back(std::move(entry));
  return Error();
}

// The ticks an entry takes when played.
uint64_t EntryTicks(const Entry& e) {
  if (e.joined) return 0;
  switch (e.kind) {
    case Entry::Kind::Idle: return e.count;
    case Entry::Kind::Type: return e.text.size();
    case Entry::Kind::Snap:
    case Entry::Kind::State:
    case Entry::Kind::Wait:
    case Entry::Kind::File:
    case Entry::Kind::Needs: return 0;
    default: return 1;
  }
}

}  // namespace

Error ParseScript(std::string_view script, std::vector<Entry>& entries) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // written by some text editors; no entry
  if (script.starts_with(kByteOrderMark)) script.remove_prefix(kByteOrderMark.size());
  // A state of a later version may hold what this egadesk would misread.
  if (Error refusal = CheckStateVersion(script)) return Error("script line 1: " + refusal.Message());
  int line = 0;
  uint64_t ticks = 0;
  std::map<std::string, int> filesNamed;  // each file of the play, by its name in capitals: the line naming it
  bool inputSeen = false;                 // an input entry stands before the line
  while (!script.empty()) {
    ++line;
    size_t end = script.find('\n');
    std::string_view text = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    size_t before = entries.size();
    if (Error error = ParseLine(text, line, entries)) return error;
    for (size_t i = before; i < entries.size(); ++i) {
      if (entries[i].kind == Entry::Kind::File || entries[i].kind == Entry::Kind::Needs) {
        std::string upper = entries[i].text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        auto [named, first] = filesNamed.emplace(upper, line);
        // A file named again changes from where it stands: a `file` entry
        // after some input (a session that read the file again, changed).
        entries[i].later = !first;
        if (!first && (entries[i].kind == Entry::Kind::Needs || !inputSeen))
          return Error("script line " + std::to_string(line) + ": " + entries[i].text + " is named already by line " +
                       std::to_string(named->second) + "; a play starts with one of each file, and only a file " +
                       "entry after some input changes it");
      }
      inputSeen |= EntryTicks(entries[i]) > 0 || entries[i].joined;
      uint64_t more = EntryTicks(entries[i]);
      if (more > kMostScriptTicks - ticks)
        return Error("script line " + std::to_string(line) + ": the script would take more than " +
                     std::to_string(kMostScriptTicks) + " ticks, the most a script may take");
      ticks += more;
    }
  }
  return Error();
}

}  // namespace hosts
