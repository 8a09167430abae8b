// DOS-style text files: found by name in the current directory without
// regard to case, read item by item as INPUT# reads them.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "machine/machine.h"

namespace machine {

namespace {

constexpr size_t kMaxTextFileBytes = 1 << 20;  // a larger file is read up to this point
constexpr char kEndOfFileMark = 26;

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

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

bool OpenTextFile(std::string_view name, TextFile& file) {
  if (!PlainName(name)) return false;
  // A case-sensitive file system may hold several names that match: the
  // exact spelling wins, else the first in name order.
  std::filesystem::path found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::filesystem::path& path = it->path();
    std::string entryName = path.filename().string();
    if (!SameNameIgnoringCase(entryName, name) || !it->is_regular_file(ec)) continue;
    if (found.empty() || entryName == name || (found.filename() != name && path < found)) found = path;
  }
  if (found.empty()) return false;
  std::ifstream in(found, std::ios::binary);
  if (!in) return false;
  // Read in pieces, so a small file costs only its own size.
  file.data.clear();
  char piece[4096];
  while (file.data.size() < kMaxTextFileBytes && in.read(piece, sizeof piece).gcount() > 0)
    file.data.append(piece, std::min(static_cast<size_t>(in.gcount()), kMaxTextFileBytes - file.data.size()));
  file.pos = 0;
  return !in.bad();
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

}  // namespace machine
