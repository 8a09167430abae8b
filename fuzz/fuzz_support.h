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
