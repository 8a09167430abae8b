// What the fuzz targets share: a scratch folder that is the current
// directory only while the desktop runs (so the fuzzer's own folders may be
// given relative to where it started), and the abort on a broken invariant.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

inline std::filesystem::path scratchFolder;

inline void RemoveScratchFolder() {
  std::error_code ec;
  std::filesystem::remove_all(scratchFolder, ec);
}

// Makes the scratch folder, removed when the fuzzer exits.
inline void MakeScratchFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  scratchFolder = pattern;
  std::atexit(RemoveScratchFolder);
}

inline void WriteScratchFile(const std::string& name, std::string_view content) {
  std::ofstream out(scratchFolder / name, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The scratch folder is the current directory for the life of one of these.
class InScratchFolder {
 public:
  InScratchFolder() : started_(std::filesystem::current_path()) { std::filesystem::current_path(scratchFolder); }
  ~InScratchFolder() { std::filesystem::current_path(started_); }
  InScratchFolder(const InScratchFolder&) = delete;
  InScratchFolder& operator=(const InScratchFolder&) = delete;

 private:
  std::filesystem::path started_;
};

// The program files of the folder the desktop runs in: a window, windows
// enough to fill the table, windows at and one past the 16-bit limits and
// off the screen, a title with every markup code, and a name with no file.
struct ProgramFile {
  const char* name;
  const char* content;
};
constexpr ProgramFile kPrograms[] = {
    {"HELLO", "CREATEWINDOW 300 40 200 60 HELLO\r\n"},
    {"MANY",
     "CREATEWINDOW 10 10 90 40 ONE CREATEWINDOW 30 30 90 40 TWO CREATEWINDOW 50 50 90 40 THREE\r\n"
     "CREATEWINDOW 70 70 90 40 FOUR CREATEWINDOW 90 90 90 40 FIVE CREATEWINDOW 110 110 90 40 SIX\r\n"
     "CREATEWINDOW 130 130 90 40 SEVEN CREATEWINDOW 150 150 90 40 EIGHT CREATEWINDOW 170 170 90 40 NINE\r\n"
     "CREATEWINDOW 190 190 90 40 TEN CREATEWINDOW 210 210 90 40 ELEVEN CREATEWINDOW 230 230 90 40 TWELVE\r\n"
     "CREATEWINDOW 250 250 90 40 THIRTEEN CREATEWINDOW 270 270 90 40 14 CREATEWINDOW 290 290 90 40 15\r\n"
     "CREATEWINDOW 310 10 90 40 16 CREATEWINDOW 330 30 90 40 17\r\n"},
    {"EDGE",
     "CREATEWINDOW -40 -30 200 100 OFF/c04LEFT\r\nCREATEWINDOW 600 330 200 100 CORNER\r\n"
     "CREATEWINDOW 32767 32767 32767 32767 FAR\r\nCREATEWINDOW -32768 -32768 -32768 -32768 NEAR\r\n"
     "CREATEWINDOW 100 100 -50 -40 INVERTED\r\nCREATEWINDOW 5 5 700 400 HUGE\r\n"
     // Far edges one past a limit, and one a one-pixel drag takes one past.
     "CREATEWINDOW 32767 -32768 1 -1 PAST\r\nCREATEWINDOW 0 0 32765 32765 WIDE\r\n"},
    {"MARKUP", "CREATEWINDOW 20 200 300 60 /uUNDER/u/c14YELLOW//SLASH/n/c99/!\r\n"},
    {"NOPE", nullptr},  // no such file: the load reports it in a window
};
// The folder's KAV.CFG: blue, dark grey, cyan.
constexpr std::string_view kDesktopConfig = "1\n8\n3\n";
// KAV.CFG and the program files, written into the scratch folder.
inline void WriteDesktopFiles() {
  WriteScratchFile("KAV.CFG", kDesktopConfig);
  for (const ProgramFile& program : kPrograms)
    if (program.content != nullptr) WriteScratchFile(std::string(program.name) + ".ZEP", program.content);
}

// Aborts, so the fuzzer reports the input, when anything broke.
inline void AbortOnViolations(const std::vector<std::string>& violations) {
  if (violations.empty()) return;
  for (const std::string& v : violations) std::fprintf(stderr, "invariant broken: %s\n", v.c_str());
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "check failed: %s\n", what);
  std::abort();
}

}  // namespace fuzzsupport
