/*
 * Decides whether a file handed over from outside may enter the working folder and under which
 * name, then writes it there. For programs, PlanProgramFile derives the name, tests the source and
 * picks the target, and AddProgramFile carries that plan out. For KAV.CFG, PlanConfiguration lets
 * the checker decide and AddConfigurationFile writes. Lookups and targets are relative to the
 * current directory, so it must be the desktop's folder when these run.
 */
#include "hosts/common/program_drop.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "hosts/common/output.h"
#include "hosts/common/program_check.h"

namespace hosts {

namespace {

namespace fs = std::filesystem;

constexpr size_t kLongestName = 8;  // the Load dialog's field holds 8 characters
constexpr const char* kExtension = ".ZEP";

// The sizes are compared first because std::equal takes its length from `a` alone and would read
// past a shorter `b`.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::string Capitals(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
  return text;
}

// A name the field takes and every file system keeps as it is.
bool TypeableName(const std::string& name) {
  return !name.empty() && name.size() <= kLongestName && std::all_of(name.begin(), name.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
  });
}

// The file of the folder that the Load dialog would open for `fileName`:
// that very spelling first, else the first of the folder's names that
// matches in any case; "" when none does.
std::string Existing(const std::string& fileName) {
  std::error_code ec;
  // symlink_status does not follow links, so even a link whose target is gone counts as an
  // existing name.
  if (fs::exists(fs::symlink_status(fileName, ec))) return fileName;
  // Directory order is unspecified, so with both Hello.zep and hello.ZEP present either may be
  // found. A folder that cannot be read sets `ec`, which ends the loop and gives "".
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().string();
    if (SameIgnoringCase(entry, fileName)) return entry;
  }
  return "";
}

Error Refuse(const fs::path& from, const std::string& why) {
  return Error(from.filename().string() + " is not copied: " + why);
}

}  // namespace

bool IsProgramFileName(const std::string& path) {
  std::string extension = fs::path(path).extension().string();
  return SameIgnoringCase(extension, kExtension);
}

Error ProgramNameOf(const std::string& fileName, std::string& name) {
  fs::path file(fileName);
  // stem() drops just the last extension: "my.game.zep" gives "MY.GAME", which is refused for its
  // dot.
  std::string stem = Capitals(file.stem().string());
  if (!IsProgramFileName(fileName)) return Refuse(file, "a program file's name ends in .ZEP");
  if (!TypeableName(stem)) return Refuse(file, "a program's name must be 1 to 8 letters, digits or _");
  name = stem;
  return Error();
}

Error PlanProgramFile(const std::string& source, ProgramCopy& copy, std::string& done) {
  fs::path from(source);
  copy = ProgramCopy{};
  if (Error error = ProgramNameOf(from.filename().string(), copy.name)) return error;
  std::error_code ec;
  // This follows links, so a link to a plain file passes; a missing source is refused here too.
  if (!fs::is_regular_file(from, ec)) return Refuse(from, "it is not a plain file");
  // A file of exactly 1,048,576 bytes still passes.
  if (fs::file_size(from, ec) > static_cast<uintmax_t>(kLargestDroppedProgram))
    return Refuse(from, "larger than 1 MiB, too large for a program file");
  std::string there = Existing(copy.name + kExtension);
  std::string then = ": choose Load and type " + copy.name;
  // equivalent() compares the files themselves, not their spelling. `copy.target` then stays
  // empty, which tells AddProgramFile to write nothing.
  if (!there.empty() && fs::equivalent(from, there, ec)) {
    done = from.filename().string() + " is in the folder already" + then;
  } else {
    // With Hello.Zep in the folder, a dropped hello.zep gets the name HELLO and the target
    // Hello.Zep, so no second spelling appears beside it.
    copy.replaces = !there.empty();
    copy.target = copy.replaces ? there : copy.name + kExtension;
    done = from.filename().string() + (copy.replaces ? " replaced " : " copied into the folder as ") + copy.target +
           (copy.replaces ? " in the folder" : "") + then;
  }
  std::string bytes;
  // An Error tests true on failure, so this branch runs after a successful read. The checker's
  // findings are added to `done` but do not refuse the program.
  if (!ReadFileToCheck(source, bytes))
    done += "\n" + ProblemLines(from.filename().string(), CheckProgram(copy.name + kExtension, bytes));
  while (done.ends_with('\n')) done.pop_back();
  return Error();
}

Error PlanConfiguration(const std::string& source, std::string& done) {
  fs::path from(source);
  std::string bytes;
  if (Error error = ReadFileToCheck(source, bytes)) return Refuse(from, error.Message());
  CheckReport report = CheckConfiguration(bytes);
  // Errors refuse the file; warnings let it through and are listed in `done`.
  if (std::any_of(report.findings.begin(), report.findings.end(),
                  [](const Finding& f) { return f.severity == Severity::Error; }))
    return Refuse(from, FirstProblem(report));
  done = "KAV.CFG replaced; it counts from the next start";
  if (report.Warnings() > 0) done += "\n" + ProblemLines("KAV.CFG", report);
  while (done.ends_with('\n')) done.pop_back();
  return Error();
}

Error AddConfigurationFile(const std::string& source, std::string& done) {
  // `done` is filled before anything is written, so it counts only if the returned Error is empty.
  if (Error error = PlanConfiguration(source, done)) return error;
  std::string bytes;
  if (Error error = ReadFileToCheck(source, bytes)) return Refuse(fs::path(source), error.Message());
  if (Error error = WriteWholeFile("KAV.CFG", bytes)) return Refuse(fs::path(source), error.Message());
  return Error();
}

Error AddProgramFile(const std::string& source, std::string& name, std::string& done) {
  ProgramCopy copy;
  if (Error error = PlanProgramFile(source, copy, done)) return error;
  fs::path from(source);
  if (!copy.target.empty()) {
    std::ifstream in(from, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // An empty source sets failbit on `bytes`, not on `in`, so it is copied as an empty file.
    // Reading everything before the write leaves the target untouched when the read fails.
    if (!in.is_open() || in.bad()) return Refuse(from, "it cannot be read");
    if (Error error = WriteWholeFile(copy.target, bytes.str())) return Refuse(from, error.Message());
  }
  name = copy.name;
  return Error();
}

}  // namespace hosts
