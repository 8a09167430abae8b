// The program-file loader: reads the items of NAME.ZEP into the line table,
// splits each item into words and carries out its CREATEWINDOW commands,
// repainting the desktop after every item.
#include "programs/programs.h"

#include <algorithm>
#include <array>
#include <string>

#include "model/model.h"
#include "render/render.h"

namespace egadesk {

namespace {

using WordTable = std::array<std::string, kProgramWords + 1>;

constexpr std::string_view kExtension = ".ZEP";
constexpr std::string_view kKeyword = "CREATEWINDOW";
constexpr int kArguments = 5;  // x, y, width, height, title
// A keyword later than this word would find its arguments beyond the table.
constexpr int kLastKeywordWord = kProgramWords - kArguments;
// A title longer than this cannot show on the 640-pixel screen (5 pixels a
// character), and every repaint would still walk all of it.
constexpr size_t kTitleLength = 128;

// The message window that tells why nothing was loaded: at the load
// dialog's place, as wide as its title needs, made active so it lies on top.
constexpr int kMessageX = 80, kMessageY = 80, kMessageHeight = 26;
constexpr int kMessageMinWidth = 105;

// Capitals as DOS forms them: only a to z change.
std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper;
}

// A window title that draws `text` as it stands: capitals (the stroke font
// has no others) and every slash doubled, so a name cannot carry markup.
std::string PlainTitle(std::string_view text) {
  std::string title;
  for (char c : UpperCase(text)) {
    title += c;
    if (c == '/') title += '/';
  }
  return title;
}

void ShowLoadFailure(std::string_view message) {
  std::string title = PlainTitle(message);
  int width = std::max(kMessageMinWidth, static_cast<int>(5 * title.size()) + 30);
  int slot = CreateWindow(-1, kMessageX, kMessageY, width, kMessageHeight, kYes, title);
  if (slot != 0) g.activeWindow = slot;
  RedrawAll();
}

// Reads up to kProgramLines items into programLines; the rest of a longer
// file is left unread.
void ReadProgramLines(TextFile& file) {
  g.programLineCount = 0;
  while (!AtEndOfFile(file) && g.programLineCount < kProgramLines) {
    ++g.programLineCount;
    g.programLines[g.programLineCount] = ReadItem(file);
  }
}

// Splits an item at every single space: two spaces leave an empty word
// between them, a trailing space an empty last word. Words past the
// table's last are dropped. Returns the word count.
int SplitWords(std::string_view item, WordTable& words) {
  for (std::string& word : words) word.clear();
  int w = 1;
  for (char c : item) {
    if (c == ' ') {
      if (w == kProgramWords) break;
      ++w;
    } else {
      words[w] += c;
    }
  }
  return w;
}

// Every word that reads CREATEWINDOW starts a command with the five words
// after it; the scan goes on through those words as well.
void CarryOutCommands(const WordTable& words, int wordCount) {
  for (int k = 1; k <= wordCount; ++k) {
    if (UpperCase(words[k]) != kKeyword || k > kLastKeywordWord) continue;
    std::string_view title = words[k + 5];
    CreateWindow(-1, NumberValue(words[k + 1]), NumberValue(words[k + 2]), NumberValue(words[k + 3]),
                 NumberValue(words[k + 4]), kYes, title.substr(0, kTitleLength));
  }
}

}  // namespace

void LoadProgram(std::string_view name) {
  if (name.empty()) return ShowLoadFailure("No program name");
  std::string fileName = std::string(name) + std::string(kExtension);
  TextFile file;
  if (!OpenTextFile(fileName, file)) return ShowLoadFailure("Not found: " + fileName);
  ReadProgramLines(file);

  WordTable lineWords;
  for (int i = 1; i <= g.programLineCount; ++i) {
    int wordCount = SplitWords(g.programLines[i], lineWords);
    CarryOutCommands(lineWords, wordCount);
    RedrawAll();
  }
}

}  // namespace egadesk
