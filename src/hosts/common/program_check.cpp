// The checker's reading of program files and KAV.CFG (program_check.h says
// what it reads and how it follows the desktop).
//
// Sections:
//   words and fields   the keyword, blank text, numbers held to a field, source shown
//   program files      items and words of a program, its commands and windows
//   KAV.CFG            the colour names and the roles its lines set
//   the checks         CheckProgram, CheckConfiguration, CheckFile and the reports
//   files              reading the files named and checking each
#include "hosts/common/program_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <tuple>

#include "hosts/common/program_drop.h"
#include "machine/host.h"

namespace hosts {

namespace {

// ---- words and fields --------------------------------------------------------

constexpr std::string_view kKeyword = "CREATEWINDOW";
constexpr int kItems = 10;      // the loader reads no more items
constexpr int kWords = 20;      // nor more words of an item
constexpr int kArguments = 5;   // x, y, width, height, title
constexpr int kLastKeywordWord = kWords - kArguments;
constexpr size_t kTitleLength = 128;
constexpr std::array<const char*, kArguments> kArgumentNames = {"x", "y", "width", "height", "title"};
// The characters the stroke font has a glyph for (small letters draw as
// capitals); every other one but the slash of a markup code draws as a
// blank cell.
constexpr std::string_view kGlyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!.,:()*_";
constexpr int kFieldLowest = -32768, kFieldHighest = 32767;
constexpr int kScreenRight = 639, kScreenBottom = 349;
constexpr size_t kNone = std::string_view::npos;

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The keyword in any mix of capitals and small letters, as DOS compares it.
bool IsKeyword(std::string_view word) {
  return word.size() == kKeyword.size() &&
         std::equal(word.begin(), word.end(), kKeyword.begin(), [](char a, char b) { return Upper(a) == b; });
}

std::string Quoted(std::string_view text) { return "\"" + machine::PrintableWord(text, 40) + "\""; }

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool AllBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsBlank(c) || IsLineEnd(c); });
}

// A number as a 16-bit record field, as the window table stores it.
int16_t Field(double value) {
  return static_cast<int16_t>(std::clamp(machine::RoundHalfEven(value), kFieldLowest, kFieldHighest));
}

// The file's text as the desktop reads it, and where its lines begin.
struct Text {
  std::string data;
  std::vector<size_t> lineStarts{0};

  explicit Text(std::string bytes) : data(std::move(bytes)) {
    for (size_t i = 0; i < data.size(); ++i) {
      if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      if (IsLineEnd(data[i])) lineStarts.push_back(i + 1);
    }
  }
  int LineOf(size_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin());
  }
  std::string_view Line(int line) const {
    size_t start = lineStarts[static_cast<size_t>(line - 1)];
    size_t end = start;
    while (end < data.size() && !IsLineEnd(data[end])) ++end;
    return std::string_view(data).substr(start, end - start);
  }
};

// The line shown under a message: bytes outside printable ASCII written as
// \xNN (tabs kept, so the caret line can copy them and stand right), and a
// long line cut to the part around the caret.
void ShowSource(std::string_view line, size_t at, Finding& finding) {
  constexpr size_t kBefore = 60, kAfter = 60;
  std::string shown;
  size_t from = at > kBefore ? at - kBefore : 0;
  size_t to = std::min(line.size(), at + kAfter);
  if (from > 0) shown += "...";
  for (size_t i = from; i < to; ++i) {
    if (i == at) finding.caret = static_cast<int>(shown.size()) + 1;
    shown += line[i] == '\t' ? std::string("\t") : machine::PrintableWord(line.substr(i, 1));
  }
  if (at >= to) finding.caret = static_cast<int>(shown.size()) + 1;
  if (to < line.size()) shown += "...";
  finding.source = shown;
}

// ---- program files --------------------------------------------------------

// One item as ReadItem read it, with where it stands in the file.
struct Item {
  std::string text;
  size_t start = 0;          // where text[0] stands
  size_t quote = kNone;      // the opening quote of a quoted item
  size_t closing = kNone;    // its closing quote; kNone when there is none
  size_t dropped = kNone;    // text after the closing quote, up to the delimiter
  size_t droppedLength = 0;
  size_t comma = kNone;      // the comma that ends the item
};

// A word of an item: its text and where it begins (an empty word begins at
// the space that ends it).
struct Word {
  std::string text;
  size_t at = 0;
};

struct Words {
  std::array<Word, kWords + 1> word{};  // 1..count
  int count = 1;
  size_t droppedAt = kNone;  // the space after the 20th word, where the rest is dropped
};

class ProgramChecker {
 public:
  ProgramChecker(std::string_view bytes, int slotsTaken, CheckReport& report)
      : file_(machine::TextFileOf(std::string(bytes))), text_(file_.data), report_(report), slotsTaken_(slotsTaken),
        nextSlot_(slotsTaken + 1) {
    if (bytes.size() > machine::kMaxTextFileBytes)
      SayOfFile(Severity::Warning, "only the first MiB (1048576 bytes) of a file is read; the rest is not");
  }

  void Check() {
    int items = 0, emptyItems = 0, afterCommas = 0;
    bool lastEndedAtComma = false;
    while (!machine::AtEndOfFile(file_) && items < kItems) {
      ++items;
      Item item = ReadNext();
      if (lastEndedAtComma) ++afterCommas;
      lastEndedAtComma = item.comma != kNone;
      if (item.text.empty() && item.quote == kNone) ++emptyItems;
      CheckItem(item);
    }
    if (!machine::AtEndOfFile(file_)) CheckDroppedItems(emptyItems, afterCommas);
    CheckEndMark();
  }

 private:
  machine::TextFile file_;
  Text text_;
  CheckReport& report_;
  int slotsTaken_;
  int nextSlot_;

  void Say(Severity severity, size_t offset, std::string message) {
    Finding finding;
    finding.severity = severity;
    finding.line = text_.LineOf(offset);
    size_t lineStart = text_.lineStarts[static_cast<size_t>(finding.line - 1)];
    finding.column = static_cast<int>(offset - lineStart) + 1;
    finding.message = std::move(message);
    ShowSource(text_.Line(finding.line), offset - lineStart, finding);
    report_.findings.push_back(std::move(finding));
  }
  void Warn(size_t offset, std::string message) { Say(Severity::Warning, offset, std::move(message)); }
  void SayOfFile(Severity severity, std::string message) {
    report_.findings.push_back(Finding{severity, 0, 0, std::move(message), "", 0});
  }

  // The next item through the desktop's own ReadItem; its place is found
  // beside it, as ReadItem finds it.
  Item ReadNext() {
    const std::string& d = file_.data;
    size_t at = file_.pos;
    while (at < d.size() && IsBlank(d[at])) ++at;
    Item item;
    item.text = machine::ReadItem(file_);
    if (at < d.size() && d[at] == '"') {
      item.quote = at;
      item.start = at + 1;
      size_t close = d.find('"', at + 1);
      if (close != std::string::npos) {
        item.closing = close;
        size_t end = close + 1;
        while (end < d.size() && d[end] != ',' && !IsLineEnd(d[end])) ++end;
        if (!AllBlank(std::string_view(d).substr(close + 1, end - close - 1))) {
          item.dropped = close + 1;
          item.droppedLength = end - close - 1;
        }
        if (end < d.size() && d[end] == ',') item.comma = end;
      }
    } else {
      item.start = at;
      size_t end = at + item.text.size();
      if (end < d.size() && d[end] == ',') item.comma = end;
    }
    return item;
  }

  // Splits as the loader does: every single space ends a word.
  static Words Split(const Item& item) {
    Words words;
    words.word[1].at = item.start;
    for (size_t j = 0; j < item.text.size(); ++j) {
      char c = item.text[j];
      if (c != ' ') {
        words.word[static_cast<size_t>(words.count)].text += c;
        continue;
      }
      if (words.count == kWords) {
        words.droppedAt = item.start + j;
        break;
      }
      ++words.count;
      words.word[static_cast<size_t>(words.count)].at = item.start + j + 1;
    }
    return words;
  }

  // A CREATEWINDOW that a tab or a line end joins to the words beside it:
  // part of a word, so it starts no command.
  static bool HidesKeyword(std::string_view word) {
    if (IsKeyword(word)) return false;
    size_t from = 0;
    for (size_t i = 0; i <= word.size(); ++i) {
      if (i < word.size() && word[i] != '\t' && !IsLineEnd(word[i])) continue;
      if (IsKeyword(word.substr(from, i - from))) return true;
      from = i + 1;
    }
    return false;
  }

  void CheckItem(const Item& item) {
    CheckQuote(item);
    Words words = Split(item);
    int hidden = 0;
    for (int k = 1; k <= words.count; ++k) {
      const Word& word = words.word[static_cast<size_t>(k)];
      if (HidesKeyword(word.text)) {
        ++hidden;
        size_t tab = word.text.find('\t');
        if (tab != std::string::npos && word.text.find_first_of("\r\n") == std::string::npos)
          Warn(word.at + tab,
               "a tab does not separate words (only a single space does): " + Quoted(word.text) +
                   " is one word, so its CREATEWINDOW starts no command");
      }
      if (!IsKeyword(word.text)) continue;
      if (k > kLastKeywordWord)
        Warn(word.at, "CREATEWINDOW is word " + std::to_string(k) + " of this item: its five arguments would lie past " +
                          "the 20th word, which is the last an item has, so it is ignored");
      else
        CheckCommand(item, words, k);
    }
    if (item.quote != kNone && (item.closing == kNone || item.text.find_first_of("\r\n") != std::string::npos))
      SayQuoteSwallows(item, hidden);
    if (words.droppedAt != kNone) {
      std::string_view rest = std::string_view(item.text).substr(words.droppedAt - item.start);
      bool commands = false;
      for (size_t at = 0; (at = rest.find(' ', at)) != kNone; ++at) {
        size_t end = rest.find(' ', at + 1);
        commands |= IsKeyword(rest.substr(at + 1, end == kNone ? kNone : end - at - 1));
      }
      Warn(words.droppedAt, std::string("an item has at most 20 words: the rest of this one, from here, is dropped") +
                                (commands ? ", and with it the CREATEWINDOW there" : ""));
    }
  }

  void CheckQuote(const Item& item) {
    if (item.quote == kNone) return;
    if (item.dropped != kNone)
      Warn(item.dropped, "the text after the closing quote, " +
                             Quoted(std::string_view(file_.data).substr(item.dropped, item.droppedLength)) +
                             ", is dropped: a quoted item ends at its closing quote");
  }

  // A quoted item that holds a line end: unclosed, it runs to the end of
  // the file; either way the lines it takes in are part of its words.
  void SayQuoteSwallows(const Item& item, int hidden) {
    int first = text_.LineOf(item.quote);
    int last = text_.LineOf(item.closing != kNone ? item.closing : item.start + std::max<size_t>(item.text.size(), 1) - 1);
    std::string lines = last > first + 1 ? "lines " + std::to_string(first + 1) + " to " + std::to_string(last)
                                         : "line " + std::to_string(last);
    std::string what = hidden == 0 ? ""
                       : hidden == 1 ? "; the CREATEWINDOW there is joined to the word before it and starts no command"
                                     : "; the " + std::to_string(hidden) +
                                           " CREATEWINDOW there are joined to the words before them and start no command";
    if (item.closing == kNone && last == first)
      Warn(item.quote, "this double quote is never closed: the item runs to the end of the file" + what);
    else if (item.closing == kNone)
      Warn(item.quote, "this double quote is never closed: the item runs to the end of the file and swallows " + lines +
                           what);
    else
      Warn(item.quote, "this quoted item runs on to its closing quote on line " + std::to_string(last) +
                           ": it takes in " + lines + " as part of its words" + what);
  }

  // A command at word k: its arguments as the loader takes them, what is
  // amiss in them, and the window it makes.
  void CheckCommand(const Item& item, const Words& words, int k) {
    const size_t keywordAt = words.word[static_cast<size_t>(k)].at;
    const int present = std::min(kArguments, words.count - k);
    auto argument = [&](int n) -> const Word& { return words.word[static_cast<size_t>(k + n)]; };  // n from 1
    SayMissingArguments(item, keywordAt, present);
    SayEmptyArgument(words, k, present);
    for (int n = 1; n <= present; ++n) CheckArgument(argument(n), n);

    double value[4] = {};
    for (int n = 1; n <= std::min(present, 4); ++n) value[n - 1] = machine::NumberValue(argument(n).text);
    std::string title = present == kArguments ? argument(5).text : "";
    Announce(keywordAt, value[0], value[1], value[2], value[3], title.substr(0, kTitleLength));
  }

  // Fewer than five arguments, most often for a comma; a comma after all
  // five still splits the line.
  void SayMissingArguments(const Item& item, size_t keywordAt, int present) {
    if (present < kArguments && item.comma != kNone) {
      Warn(item.comma, "a comma ends the item: CREATEWINDOW gets " + std::to_string(present) +
                           " of its 5 arguments here (the missing ones count as 0 and an empty title), and what " +
                           "follows the comma is read as a new item; separate the arguments with single spaces");
    } else if (present < kArguments) {
      Warn(keywordAt, "CREATEWINDOW has " + std::to_string(present) + " of its 5 arguments (x y width height title): " +
                          "the missing ones count as 0 and an empty title");
    } else if (item.comma != kNone) {
      Warn(item.comma, "a comma ends the item: what follows it is read as a new item, not as part of this command");
    }
  }

  // An empty argument: two spaces, which shift every later argument, or a
  // space at the item's end, which leaves the title empty.
  void SayEmptyArgument(const Words& words, int k, int present) {
    for (int n = 1; n <= present; ++n) {
      const Word& word = words.word[static_cast<size_t>(k + n)];
      const bool title = n == kArguments;
      if (!word.text.empty()) continue;
      if (k + n < words.count) {
        Warn(word.at, std::string("two spaces in a row leave an empty word, and it counts as an argument: the ") +
                          kArgumentNames[static_cast<size_t>(n - 1)] +
                          (title ? " is empty" : " is 0 and the arguments after it move one place on"));
        return;  // every later argument is off by one; one warning says it
      }
      if (title) Warn(word.at, "the item ends with a space after the height: the title is the empty word after it");
    }
  }

  // Argument n (from 1): a keyword starts another command, a tab joins
  // words, a number may not read as written, a title may not draw so.
  void CheckArgument(const Word& word, int n) {
    const bool title = n == kArguments;
    std::string name = kArgumentNames[static_cast<size_t>(n - 1)];
    if (IsKeyword(word.text)) {
      Warn(word.at, "the " + name + " CREATEWINDOW " + (title ? "" : "reads as 0 and ") +
                        "starts another command with the words after it");
    } else if (word.text.find('\t') != std::string::npos && !HidesKeyword(word.text)) {
      Warn(word.at + word.text.find('\t'), "a tab does not separate words (only a single space does): the " + name +
                                               " is the one word " + Quoted(word.text));
    } else if (title) {
      CheckTitle(word);
    } else {
      CheckNumber(word, name);
    }
  }


  void CheckNumber(const Word& word, const std::string& name) {
    if (word.text.empty()) return;
    size_t length = machine::NumberLength(word.text);
    if (length == 0) {
      Warn(word.at, "the " + name + " " + Quoted(word.text) + " is not a number: it counts as 0");
      return;
    }
    double value = machine::NumberValue(word.text);
    if (length < word.text.size())
      Warn(word.at + length, "the " + name + " " + Quoted(word.text) + " reads as " + NumberText(value) + ": " +
                                 Quoted(word.text.substr(length)) + " after the number is ignored");
    int rounded = machine::RoundHalfEven(value);
    if (rounded < kFieldLowest || rounded > kFieldHighest)
      Warn(word.at, "the " + name + " " + NumberText(value) + " is beyond the 16-bit range -32768 to 32767: it is held to " +
                        std::to_string(Field(value)));
  }

  static std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.10g", value);
    return text;
  }

  // Markup codes the font knows: /c and two digits, /u, /n and //; any other
  // slash draws as a blank cell. Characters without a glyph draw blank.
  void CheckTitle(const Word& word) {
    std::string_view title = std::string_view(word.text).substr(0, std::min(word.text.size(), kTitleLength));
    if (word.text.size() > kTitleLength)
      Warn(word.at + kTitleLength, "the title is " + std::to_string(word.text.size()) +
                                       " characters long: the desktop keeps the first 128");
    std::string unknown;
    size_t firstUnknown = kNone;
    for (size_t i = 0; i < title.size(); ++i) {
      char c = Upper(title[i]);
      if (kGlyphs.find(c) != kNone) continue;
      if (c != '/') {
        std::string shown = Quoted(title.substr(i, 1));
        if (unknown.find(shown) == std::string::npos) unknown += (unknown.empty() ? "" : ", ") + shown;
        if (firstUnknown == kNone) firstUnknown = i;
        continue;
      }
      char code = i + 1 < title.size() ? Upper(title[i + 1]) : '\0';
      if (code == '/' || code == 'U' || code == 'N') {
        ++i;
      } else if (code == 'C') {
        CheckColourCode(title, i, word.at);
        i += 3;
      } else if (code == '\0') {
        Warn(word.at + i, "a slash at the end of the title is no markup: it draws as a blank cell (// draws a slash)");
      } else {
        Warn(word.at + i, Quoted(title.substr(i, 2)) + " is no markup the font knows (/c and two digits, /u, /n, //): " +
                              "the slash draws as a blank cell");
      }
    }
    if (firstUnknown != kNone)
      Warn(word.at + firstUnknown, "the font has no glyph for " + unknown + ": " +
                                       (unknown.find(',') == std::string::npos ? "it draws" : "each draws") +
                                       " as a blank cell");
  }

  void CheckColourCode(std::string_view title, size_t slash, size_t titleAt) {
    std::string_view digits = title.substr(std::min(title.size(), slash + 2), 2);
    std::string_view code = title.substr(slash, 2 + digits.size());
    bool twoDigits = digits.size() == 2 && std::isdigit(static_cast<unsigned char>(digits[0])) &&
                     std::isdigit(static_cast<unsigned char>(digits[1]));
    if (!twoDigits && !digits.empty() && !(digits.size() == 1 && std::isdigit(static_cast<unsigned char>(digits[0])))) {
      Warn(titleAt + slash, "/c takes the two characters after it as a colour number: " + Quoted(code) +
                                " sets colour " + std::to_string(ColourCodeNumber(digits)) + ", and " + Quoted(digits) +
                                " is not drawn");
      return;
    }
    int colour = ColourCodeNumber(digits);
    if (colour > 15)
      Warn(titleAt + slash, Quoted(code) + " names no colour (0 to 15): it is ignored and the title keeps its colour");
  }

  // The number a colour code carries, as the font reads its two characters.
  static int ColourCodeNumber(std::string_view digits) {
    size_t k = 0;
    while (k < digits.size() && digits[k] == ' ') ++k;
    bool negative = false;
    if (k < digits.size() && (digits[k] == '+' || digits[k] == '-')) negative = digits[k++] == '-';
    int n = 0;
    for (; k < digits.size() && digits[k] >= '0' && digits[k] <= '9'; ++k) n = n * 10 + (digits[k] - '0');
    return negative ? -n : n;
  }

  // One axis as the window table places it: the near edge and the size held
  // to 16 bits, the far edge the rounded sum of the unrounded numbers; where
  // a part was held, near edge + size; on a 16-bit limit the size is the
  // distance between the edges where that fits. Then as the repaint after
  // the item leaves it: a near edge off the screen is moved onto its edge,
  // the size kept.
  struct Edges {
    int16_t nearEdge, farEdge;
  };
  static Edges Axis(double at, double size) {
    int16_t nearEdge = Field(at), length = Field(size), farEdge = Field(at + size);
    if (std::abs(farEdge - (nearEdge + length)) > 1) {
      farEdge = Field(nearEdge + length);
      length = static_cast<int16_t>(farEdge - nearEdge);
    }
    const bool onALimit = farEdge == kFieldLowest || farEdge == kFieldHighest;
    const int distance = farEdge - nearEdge;
    if (onALimit && farEdge != nearEdge + length) {
      if (distance >= kFieldLowest && distance <= kFieldHighest) length = static_cast<int16_t>(distance);
      else farEdge = static_cast<int16_t>(nearEdge + length);
    }
    if (nearEdge < 0) return {0, Field(length)};
    return {nearEdge, farEdge};
  }

  void Announce(size_t at, double x, double y, double width, double height, const std::string& title) {
    if (nextSlot_ > kWindowSlots) {
      Warn(at, "no window slot is left for this window: of the desktop's 20, the demo windows hold " +
                   std::to_string(slotsTaken_) + " as it starts and this file's first " +
                   std::to_string(kWindowSlots - slotsTaken_) + " windows the rest, so it is not created");
      return;
    }
    for (auto [near, size, edge] : {std::tuple{x, width, "right"}, std::tuple{y, height, "bottom"}}) {
      int sum = machine::RoundHalfEven(near + size);
      bool partsFit = machine::RoundHalfEven(near) == Field(near) && machine::RoundHalfEven(size) == Field(size);
      if (partsFit && sum != Field(near + size))
        Warn(at, std::string("the window's ") + edge + " edge, " + std::to_string(sum) +
                     ", is beyond the 16-bit range -32768 to 32767: it is held to " + std::to_string(Field(near + size)));
    }
    AnnouncedWindow window;
    window.slot = nextSlot_++;
    window.line = text_.LineOf(at);
    window.column = static_cast<int>(at - text_.lineStarts[static_cast<size_t>(window.line - 1)]) + 1;
    Edges across = Axis(x, width), down = Axis(y, height);
    window.x1 = across.nearEdge, window.x2 = across.farEdge, window.y1 = down.nearEdge, window.y2 = down.farEdge;
    window.title = title;
    for (auto [near, axis, edge] : {std::tuple{x, "x", "left"}, std::tuple{y, "y", "top"}})
      if (Field(near) < 0)
        Warn(at, std::string("the window's ") + edge + " edge, " + std::to_string(Field(near)) +
                     ", lies off the screen: the desktop moves the window onto the screen, to " + axis + " 0");
    if (std::max(window.x1, window.x2) < 0 || std::min(window.x1, window.x2) > kScreenRight ||
        std::max(window.y1, window.y2) < 0 || std::min(window.y1, window.y2) > kScreenBottom)
      Warn(at, "the window, (" + std::to_string(window.x1) + ", " + std::to_string(window.y1) + ") to (" +
                   std::to_string(window.x2) + ", " + std::to_string(window.y2) +
                   "), lies wholly off the 640 x 350 screen: nothing of it shows");
    report_.windows.push_back(std::move(window));
  }

  // What the loader never reads: the items after the tenth.
  void CheckDroppedItems(int emptyItems, int afterCommas) {
    size_t first = kNone;
    int items = 0, commands = 0;
    while (!machine::AtEndOfFile(file_)) {
      Item item = ReadNext();
      if (AllBlank(item.text)) continue;
      if (first == kNone) first = item.quote != kNone ? item.quote : item.start;
      ++items;
      Words words = Split(item);
      for (int k = 1; k <= words.count; ++k) commands += IsKeyword(words.word[static_cast<size_t>(k)].text);
    }
    if (first == kNone) return;
    std::string counted;
    if (emptyItems > 0) counted += std::to_string(emptyItems) + " of the 10 are empty lines";
    if (afterCommas > 0)
      counted += (counted.empty() ? "" : ", ") + std::to_string(afterCommas) + " of the 10 come after commas";
    Warn(first, "a file has at most 10 items: none is read from here on (" + std::to_string(items) +
                    (items == 1 ? " item, " : " items, ") + std::to_string(commands) + " CREATEWINDOW)" +
                    (counted.empty() ? "" : "; " + counted));
  }

  // A Ctrl-Z byte ends the file, though text may follow it.
  void CheckEndMark() {
    const std::string& d = file_.data;
    if (file_.pos < d.size() && !AllBlank(std::string_view(d).substr(file_.pos + 1)))
      Warn(file_.pos, "a Ctrl-Z byte ends the file here: what follows it is not read");
  }
};

// ---- KAV.CFG --------------------------------------------------------------

constexpr std::array<const char*, 16> kColourNames = {
    "black", "blue",        "green",       "cyan",       "red",          "magenta",        "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
constexpr std::array<const char*, 3> kColourRoles = {"the active title colour", "the inactive title colour",
                                                     "the desktop colour"};

}  // namespace

// ---- the checks --------------------------------------------------------------

int CheckReport::Warnings() const {
  return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const Finding& f) { return f.severity != Severity::Note; }));
}

bool IsConfigurationName(std::string_view path) {
  std::string name = std::filesystem::path(path).filename().string();
  std::transform(name.begin(), name.end(), name.begin(), Upper);
  return name == "KAV.CFG";
}

CheckReport CheckProgram(std::string_view fileName, std::string_view bytes, int slotsTaken) {
  CheckReport report;
  std::string name;
  if (Error why = ProgramNameOf(std::filesystem::path(fileName).filename().string(), name))
    report.findings.push_back({Severity::Warning, 0, 0,
                               "the Load dialog cannot type this file's name: " +
                                   why.Message().substr(why.Message().find(": ") + 2),
                               "", 0});
  ProgramChecker(bytes, std::clamp(slotsTaken, 0, kWindowSlots), report).Check();
  std::stable_sort(report.findings.begin(), report.findings.end(), [](const Finding& a, const Finding& b) {
    return std::tie(a.line, a.column) < std::tie(b.line, b.column);
  });
  return report;
}

CheckReport CheckConfiguration(std::string_view bytes) {
  CheckReport report;
  machine::TextFile file = machine::TextFileOf(std::string(bytes));
  Text text(file.data);
  auto say = [&](Severity severity, size_t offset, std::string message) {
    Finding finding{severity, text.LineOf(offset), 0, std::move(message), "", 0};
    size_t lineStart = text.lineStarts[static_cast<size_t>(finding.line - 1)];
    finding.column = static_cast<int>(offset - lineStart) + 1;
    ShowSource(text.Line(finding.line), offset - lineStart, finding);
    report.findings.push_back(std::move(finding));
  };
  std::string colours;
  for (size_t n = 0; n < kColourRoles.size(); ++n) {
    size_t at = file.pos;
    while (at < file.data.size() && (IsBlank(file.data[at]) || IsLineEnd(file.data[at]))) ++at;
    std::string word;
    if (!machine::ReadNumberField(file, word)) {
      report.findings.push_back({Severity::Error, 0, 0, "the file ends before " + std::string(kColourRoles[n]) + ": KAV.CFG needs three numbers " +
                                   "(active title, inactive title, desktop), and the desktop stops at its start " +
                                   "with \"Input past end of file\"", "", 0});
      return report;
    }
    if (!machine::IsWholeNumber(word)) {
      say(Severity::Error, at, Quoted(word) + " is not a number: the desktop stops at its start; " +
                                   kColourRoles[n] + " is a colour number from 0 to 15");
      return report;
    }
    double value = machine::NumberValue(word);
    int colour = machine::ColourOf(value);
    if (machine::RoundHalfEven(value) < 0 || machine::RoundHalfEven(value) > 15)
      say(Severity::Warning, at, Quoted(word) + " is no colour number from 0 to 15: " + kColourRoles[n] +
                                     " is drawn as " + std::to_string(colour) + " (" + kColourNames[static_cast<size_t>(colour)] + ")");
    else if (value != machine::RoundHalfEven(value))
      say(Severity::Warning, at, Quoted(word) + " is not a whole number: " + kColourRoles[n] + " is rounded to " +
                                     std::to_string(colour));
    colours += (n == 0 ? "" : ", ") + std::string(kColourRoles[n]).substr(4) + " " + std::to_string(colour) + " (" +
               kColourNames[static_cast<size_t>(colour)] + ")";
  }
  size_t rest = file.pos;
  while (rest < file.data.size() && (IsBlank(file.data[rest]) || IsLineEnd(file.data[rest]) || file.data[rest] == ',')) ++rest;
  if (rest < file.data.size() && file.data[rest] != 26)
    say(Severity::Warning, rest, "anything after the third number is ignored");
  report.findings.insert(report.findings.begin(), Finding{Severity::Note, 0, 0, colours, "", 0});
  return report;
}

CheckReport CheckFile(std::string_view fileName, std::string_view bytes) {
  return IsConfigurationName(fileName) ? CheckConfiguration(bytes) : CheckProgram(fileName, bytes);
}

std::string DescribeReport(std::string_view fileName, const CheckReport& report, bool withSource) {
  static constexpr std::array<const char*, 3> kSeverities = {"note", "warning", "error"};
  std::string name(fileName);
  // Findings and windows in file order; the file as a whole first.
  std::vector<std::tuple<int, int, int, size_t>> order;  // line, column, kind (0 finding, 1 window), index
  for (size_t i = 0; i < report.findings.size(); ++i)
    order.emplace_back(report.findings[i].line, report.findings[i].column, 0, i);
  for (size_t i = 0; i < report.windows.size(); ++i)
    order.emplace_back(report.windows[i].line, report.windows[i].column, 1, i);
  std::stable_sort(order.begin(), order.end());
  std::string out;
  for (auto [line, column, kind, i] : order) {
    std::string place = name + (line > 0 ? ":" + std::to_string(line) + ":" + std::to_string(column) : "") + ": ";
    if (kind == 1) {
      const AnnouncedWindow& w = report.windows[i];
      out += place + "note: window " + std::to_string(w.slot) + ": (" + std::to_string(w.x1) + ", " +
             std::to_string(w.y1) + ") to (" + std::to_string(w.x2) + ", " + std::to_string(w.y2) + "), title " +
             Quoted(w.title) + "\n";
      continue;
    }
    const Finding& f = report.findings[i];
    out += place + kSeverities[static_cast<size_t>(f.severity)] + ": " + f.message + "\n";
    if (!withSource || f.line == 0) continue;
    std::string pad;
    for (int c = 0; c + 1 < f.caret && c < static_cast<int>(f.source.size()); ++c)
      pad += f.source[static_cast<size_t>(c)] == '\t' ? '\t' : ' ';
    out += " " + f.source + "\n " + pad + "^\n";
  }
  auto count = [](size_t n, const char* one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); };
  size_t errors = std::count_if(report.findings.begin(), report.findings.end(),
                                [](const Finding& f) { return f.severity == Severity::Error; });
  size_t warnings = static_cast<size_t>(report.Warnings()) - errors;
  out += name + ": ";
  if (!IsConfigurationName(fileName)) out += count(report.windows.size(), "window") + ", ";
  if (errors > 0) out += count(errors, "error") + ", ";
  out += warnings == 0 ? "no warnings" : count(warnings, "warning");
  return out + "\n";
}

std::string ProblemLines(std::string_view fileName, const CheckReport& report, size_t most) {
  std::string lines;
  size_t shown = 0, total = static_cast<size_t>(report.Warnings());
  for (const Finding& f : report.findings) {
    if (f.severity == Severity::Note) continue;
    if (shown++ == most) return lines + "and " + std::to_string(total - most) + " more (egadesk-headless --check tells them all)\n";
    lines += std::string(fileName) + (f.line > 0 ? ":" + std::to_string(f.line) + ":" + std::to_string(f.column) : "") +
             (f.severity == Severity::Error ? ": error: " : ": warning: ") + f.message + "\n";
  }
  return lines;
}

std::string FirstProblem(const CheckReport& report) {
  for (const Finding& f : report.findings) {
    if (f.severity == Severity::Note) continue;
    return (f.line > 0 ? "line " + std::to_string(f.line) + ": " : "") + f.message;
  }
  return "";
}

// ---- files -------------------------------------------------------------------

Error ReadFileToCheck(const std::string& path, std::string& bytes) {
  auto cannot = [&](int errnum) { return Error("cannot read " + path + ": " + machine::ErrorReason(errnum)); };
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return cannot(EISDIR);
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return cannot(errno ? errno : ENOENT);
  // One byte past what the desktop reads, so the checker can say it stops there.
  bytes.resize(machine::kMaxTextFileBytes + 1);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return cannot(EIO);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return Error();
}

int CheckFiles(const std::vector<std::string>& paths, std::string& out, std::string& err) {
  if (paths.empty()) {
    err += "--check needs the program files (or KAV.CFG) to check\n";
    return 2;
  }
  int exitCode = 0;
  for (const std::string& path : paths) {
    std::string bytes;
    if (Error error = ReadFileToCheck(path, bytes)) {
      err += error.Message() + "\n";
      exitCode = 2;
      continue;
    }
    CheckReport report = CheckFile(path, bytes);
    out += DescribeReport(path, report);
    if (report.Warnings() > 0) exitCode = std::max(exitCode, 1);
  }
  return exitCode;
}

}  // namespace hosts
