#include "hosts/common/program_drop.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace hosts {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestName = 8;  // the Load dialog's field holds 8 characters

bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A name the field takes and every file system keeps as it is.
bool TypeableName(const std::string& name) {
  return !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// A file of the folder that the Load dialog would open for `fileName`.
std::string Existing(const std::string& fileName) {
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, fileName)) return entry;
  }
  return "";
}

}  // namespace

bool IsProgramFileName(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  return SameIgnoringCase(extension, ".zep");
}

bool AddProgramFile(const std::string& source, std::string& name, std::string& message) {
  fs::path from(source);
  std::string stem = from.stem().string();
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  if (!TypeableName(stem)) {
    message = from.filename().string() + " is not copied: a program's name must be 1 to 8 letters, digits or _";
    return false;
  }
  std::error_code ec;
  if (!fs::is_regular_file(from, ec)) {
    message = from.filename().string() + " is not copied: it is not a plain file";
    return false;
  }
  if (fs::file_size(from, ec) > static_cast<uintmax_t>(kLargestDroppedProgram)) {
    message = from.filename().string() + " is not copied: larger than 1 MiB, too large for a program file";
    return false;
  }
  std::string target = stem + ".ZEP";
  if (std::string there = Existing(target); !there.empty()) {
    message = from.filename().string() + " is not copied: the folder already holds " + there +
              "; load that with the name " + stem + ", or rename one of them";
    return false;
  }
  if (!fs::copy_file(from, target, fs::copy_options::none, ec)) {
    message = from.filename().string() + " is not copied: " + ec.message();
    return false;
  }
  name = stem;
  return true;
}

}  // namespace hosts
