/*
 * Turns the front end's content path into a folder that holds KAV.CFG and an open descriptor for
 * it. Without content, the home folder is filled from the examples, which are located relative to
 * the core's own file. Either way the folder then passes the same opening and configuration check,
 * and failures come back as messages.
 */
#include "hosts/libretro/content.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "hosts/common/home_folder.h"
#include "machine/host.h"

#ifndef EGADESK_EXAMPLES_FROM_CORE
// Three folders up from the core's: for /usr/lib/a/b/core.so this gives /usr/share/egadesk. A
// build may define another path.
#define EGADESK_EXAMPLES_FROM_CORE "../../../share/egadesk"
#endif

namespace retrohost {

namespace fs = std::filesystem;

namespace {

// True when the folder holds KAV.CFG in any mix of capitals, as the
// desktop looks for it.
bool HoldsConfiguration(const fs::path& folder, std::error_code& code) {
  // A failed read also ends the loop and returns false, so the caller must look at `code` before
  // trusting the answer.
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
  // Links are resolved first, so a linked core finds the examples beside its real file.
  fs::path core = fs::canonical(info.dli_fname, code);
  if (code) return {};
  return (core.parent_path() / EGADESK_EXAMPLES_FROM_CORE).lexically_normal();
}

hosts::Error OpenWorkingFolder(const std::string& contentPath, const fs::path& examples, fs::path& folder,
                               int& fd) {
  using hosts::Error;
  // Stays -1 on every error; only success hands the caller an open descriptor.
  fd = -1;
  std::error_code code;
  if (contentPath.empty()) {
    if (Error e = hosts::HomeFolderPath(folder)) return e;
    if (Error e = hosts::FillHomeFolder(folder, examples)) return e;
  } else {
    folder = fs::absolute(contentPath, code);
    fs::file_status status = fs::status(folder, code);
    if (!fs::exists(status)) return Error("cannot find " + folder.string());
    if (!fs::is_directory(status)) folder = folder.parent_path();
  }
  int opened = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (opened < 0) return Error("cannot open the folder " + folder.string() + ": " + machine::ErrorReason(errno));
  bool holds = HoldsConfiguration(folder, code);
  Error error;
  if (code)
    error = Error("cannot read the folder " + folder.string() + ": " + machine::ErrorReason(code.value()));
  else if (!holds)
    error = Error(folder.string() + " is not a folder the desktop can run in: it holds no KAV.CFG");
  if (error) {
    close(opened);
    return error;
  }
  fd = opened;
  return Error();
}

}  // namespace retrohost
