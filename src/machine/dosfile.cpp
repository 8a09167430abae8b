// DOS-style text files: found by name in the current directory without
// regard to case, read item by item as INPUT# reads them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "machine/machine.h"

namespace machine {

namespace {

constexpr char kEndOfFileMark = 26;
// Text editors on other systems start a file with this mark; it is no text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool PlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name)
    if (c == '/' || c == '\\' || c == '\0' || c == ':') return false;
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Consumes one line end: CR LF, a lone CR or a lone LF.
void SkipLineEnd(TextFile& f) {
  if (f.pos < f.data.size() && f.data[f.pos] == '\r') ++f.pos;
  if (f.pos < f.data.size() && f.data[f.pos] == '\n') ++f.pos;
}

// Consumes what ends an item: blanks, then a comma or a line end.
void SkipDelimiter(TextFile& f) {
  while (f.pos < f.data.size() && IsBlank(f.data[f.pos])) ++f.pos;
  if (f.pos < f.data.size() && f.data[f.pos] == ',') {
    ++f.pos;
  } else {
    SkipLineEnd(f);
  }
}

// Length of the numeric prefix of s (decimal notation), 0 when none.
size_t DecimalPrefix(std::string_view s) {
  size_t i = 0, digits = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < s.size() && std::strchr("eEdD", s[i]) != nullptr) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t expStart = j;
    while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
    if (j > expStart) i = j;
  }
  return i;
}

size_t HexPrefix(std::string_view s) {
  if (s.size() < 2 || s[0] != '&' || std::toupper(static_cast<unsigned char>(s[1])) != 'H') return 0;
  size_t i = 2;
  while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

// The entry of that name, matched without regard to case: a regular file
// before anything else (a folder, a link leading nowhere), then the exact
// spelling, then the first in name order, since a case-sensitive file system
// may hold several names that match. Empty when nothing matches.
std::filesystem::path FindInFolder(std::string_view name) {
  std::filesystem::path found;
  bool foundRegular = false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    std::string entryName = path.filename().string();
    if (!SameNameIgnoringCase(entryName, name)) continue;
    std::error_code typeError;
    bool regular = it->is_regular_file(typeError);
    bool better = found.empty() || regular > foundRegular ||
                  (regular == foundRegular && (entryName == name || (found.filename() != name && path < found)));
    if (!better) continue;
    found = path;
    foundRegular = regular;
  }
  return found;
}

// True when `path`, its links followed, lies in the current folder or a
// folder below it.
bool InsideFolder(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::canonical(".", ec);
  if (ec) return false;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  if (ec) return false;
  auto [folderEnd, targetAt] = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
  return folderEnd == folder.end() && targetAt != target.end();
}

// Reads up to kMaxTextFileBytes of the file into `data`; "" on success,
// else why the file cannot be read ("is a directory", "permission denied").
std::string ReadFolderFile(const std::filesystem::path& path, LinksLead links, std::string& data) {
  std::error_code ec;
  if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
    if (!std::filesystem::exists(path, ec)) return "a link that leads nowhere";
    if (links == LinksLead::IntoFolder && !InsideFolder(path)) return "a link that leads outside the folder";
  }
  // Non-blocking, so a pipe of that name is refused rather than waited on.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return ErrorReason(errno);
  struct stat info;
  std::string problem;
  if (::fstat(fd, &info) != 0) problem = ErrorReason(errno);
  else if (S_ISDIR(info.st_mode)) problem = ErrorReason(EISDIR);
  else if (!S_ISREG(info.st_mode)) problem = "not a regular file";
  // Read in pieces, so a small file costs only its own size.
  data.clear();
  char piece[4096];
  while (problem.empty() && data.size() < kMaxTextFileBytes) {
    ssize_t got = ::read(fd, piece, std::min(sizeof piece, kMaxTextFileBytes - data.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) problem = ErrorReason(errno);
    if (got <= 0) break;
    data.append(piece, static_cast<size_t>(got));
  }
  ::close(fd);
  return problem;
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The working folder's full name, for messages.
std::string CurrentFolder() {
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  return ec ? std::string("the working folder") : folder.string();
}

// Says why `name` cannot be read, in machine.fileProblem and on standard
// error; false, for the caller to return.
bool CannotRead(const std::string& name, const std::string& problem) {
  machine.fileProblem = name + ": " + problem;
  std::fprintf(stderr, "%s: cannot read %s\n", program_invocation_short_name, machine.fileProblem.c_str());
  return false;
}

// The play's file of that name, or none.
const PlayFile* PlayFileNamed(std::string_view name) {
  for (const PlayFile& f : machine.playFiles)
    if (SameNameIgnoringCase(f.name, name)) return &f;
  return nullptr;
}

void TellFileRead(std::string_view name, const std::string* bytes) {
  if (machine.fileReadHook) machine.fileReadHook(machine.fileReadUser, name, bytes);
}

}  // namespace

bool OpenTextFile(std::string_view name, TextFile& file, LinksLead links, IfMissing missing) {
  machine.fileProblem.clear();
  if (!PlainName(name)) return false;
  if (const PlayFile* laid = PlayFileNamed(name)) {
    TellFileRead(name, laid->present ? &laid->bytes : nullptr);
    if (laid->present) file = TextFileOf(laid->bytes);
    else if (missing == IfMissing::Said) return CannotRead(std::string(name), "no such file in " + CurrentFolder());
    return laid->present;
  }
  std::filesystem::path found = FindInFolder(name);
  if (found.empty()) TellFileRead(name, nullptr);
  if (found.empty() && missing == IfMissing::Said) return CannotRead(std::string(name), "no such file in " + CurrentFolder());
  if (found.empty()) return false;
  std::string problem = ReadFolderFile(found, links, file.data);
  TellFileRead(name, problem.empty() ? &file.data : nullptr);
  if (!problem.empty()) return CannotRead(found.filename().string(), problem);
  file = TextFileOf(std::move(file.data));
  return true;
}

bool ReadFolderTextFile(std::string_view name, std::string& bytes) {
  if (!PlainName(name)) return false;
  std::filesystem::path found = FindInFolder(name);
  return !found.empty() && ReadFolderFile(found, LinksLead::IntoFolder, bytes).empty();
}

TextFile TextFileOf(std::string bytes) {
  TextFile file;
  file.data = std::move(bytes);
  if (file.data.size() > kMaxTextFileBytes) file.data.resize(kMaxTextFileBytes);
  if (file.data.starts_with(kByteOrderMark)) file.data.erase(0, kByteOrderMark.size());
  return file;
}

bool AtEndOfFile(const TextFile& file) {
  return file.pos >= file.data.size() || file.data[file.pos] == kEndOfFileMark;
}

std::string ReadItem(TextFile& f) {
  const std::string& d = f.data;
  while (f.pos < d.size() && IsBlank(d[f.pos])) ++f.pos;
  std::string item;
  if (f.pos < d.size() && d[f.pos] == '"') {
    size_t close = d.find('"', f.pos + 1);
    size_t end = close == std::string::npos ? d.size() : close;
    item = d.substr(f.pos + 1, end - f.pos - 1);
    f.pos = close == std::string::npos ? d.size() : close + 1;
    while (f.pos < d.size() && d[f.pos] != ',' && !IsLineEnd(d[f.pos])) ++f.pos;  // rest up to the delimiter is dropped
  } else {
    size_t start = f.pos;
    while (f.pos < d.size() && d[f.pos] != ',' && !IsLineEnd(d[f.pos]) && d[f.pos] != kEndOfFileMark) ++f.pos;
    item = d.substr(start, f.pos - start);
  }
  if (f.pos < d.size() && d[f.pos] == ',') {
    ++f.pos;
  } else {
    SkipLineEnd(f);
  }
  return item;
}

bool ReadNumberField(TextFile& f, std::string& word) {
  const std::string& d = f.data;
  while (f.pos < d.size() && (IsBlank(d[f.pos]) || IsLineEnd(d[f.pos]))) ++f.pos;
  if (AtEndOfFile(f)) return false;
  size_t start = f.pos;
  while (f.pos < d.size() && d[f.pos] != ',' && !IsBlank(d[f.pos]) && !IsLineEnd(d[f.pos]) &&
         d[f.pos] != kEndOfFileMark)
    ++f.pos;
  word = d.substr(start, f.pos - start);
  SkipDelimiter(f);
  return true;
}

size_t NumberLength(std::string_view word) {
  size_t blanks = 0;
  while (blanks < word.size() && IsBlank(word[blanks])) ++blanks;
  std::string_view s = word.substr(blanks);
  size_t n = HexPrefix(s);
  if (n <= 2) n = DecimalPrefix(s);  // "&H" alone reads as no number
  return n == 0 ? 0 : blanks + n;
}

double NumberValue(std::string_view word) {
  std::string_view s = word;
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  if (size_t hex = HexPrefix(s)) {
    unsigned long long v = 0;
    for (size_t i = 2; i < hex; ++i) {
      v = (v << 4) | static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0'
                                                                                        : std::toupper(s[i]) - 'A' + 10);
      v &= 0xFFFFFFFFull;
    }
    if (hex - 2 <= 4) return static_cast<int16_t>(static_cast<uint16_t>(v));
    return static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  size_t n = DecimalPrefix(s);
  if (n == 0) return 0;
  std::string number(s.substr(0, n));
  for (char& c : number)
    if (c == 'd' || c == 'D') c = 'E';
  double value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value) ? value : (value > 0 ? 1e300 : -1e300);
}

bool IsWholeNumber(std::string_view word) {
  std::string_view s = TrimBlanks(word);
  if (s.empty()) return false;
  size_t n = HexPrefix(s);
  if (n > 2) return n == s.size();
  n = DecimalPrefix(s);
  return n > 0 && n == s.size();
}

std::string ErrorReason(int errnum) {
  std::string reason = std::strerror(errnum);
  if (!reason.empty()) reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
  return reason;
}

std::string PrintableWord(std::string_view word, size_t limit) {
  std::string shown;
  for (size_t i = 0; i < word.size(); ++i) {
    if (shown.size() >= limit) return shown + "...";
    auto byte = static_cast<unsigned char>(word[i]);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += static_cast<char>(byte);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace machine
