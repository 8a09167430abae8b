#include "hosts/libretro/content.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/common/home_folder.h"
#include "machine/host.h"

#ifndef EGADESK_EXAMPLES_FROM_CORE
#define EGADESK_EXAMPLES_FROM_CORE "../../../share/egadesk"
#endif

namespace retrohost {

namespace fs = std::filesystem;

namespace {

// True when the folder holds KAV.CFG in any mix of capitals, as the
// desktop looks for it.
bool HoldsConfiguration(const fs::path& folder, std::error_code& code) {
  for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
    std::string name = entry->path().filename().string();
    if (name.size() != 7) continue;
    std::string upper;
    for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "KAV.CFG") return true;
  }
  return false;
}

}  // namespace

fs::path ExamplesBesideCore() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ExamplesBesideCore), &info) == 0 || !info.dli_fname) return {};
  std::error_code code;
  fs::path core = fs::canonical(info.dli_fname, code);
  if (code) return {};
  return (core.parent_path() / EGADESK_EXAMPLES_FROM_CORE).lexically_normal();
}

int OpenWorkingFolder(const std::string& contentPath, const fs::path& examples, fs::path& folder,
                      std::string& error) {
  std::error_code code;
  if (contentPath.empty()) {
    if (!hosts::HomeFolderPath(folder, error) || !hosts::FillHomeFolder(folder, examples, error)) return -1;
  } else {
    folder = fs::absolute(contentPath, code);
    fs::file_status status = fs::status(folder, code);
    if (!fs::exists(status)) {
      error = "cannot find " + folder.string();
      return -1;
    }
    if (!fs::is_directory(status)) folder = folder.parent_path();
  }
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open the folder " + folder.string() + ": " + machine::ErrorReason(errno);
    return -1;
  }
  bool holds = HoldsConfiguration(folder, code);
  if (code) {
    error = "cannot read the folder " + folder.string() + ": " + machine::ErrorReason(code.value());
  } else if (!holds) {
    error = folder.string() + " is not a folder the desktop can run in: it holds no KAV.CFG";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

}  // namespace retrohost
