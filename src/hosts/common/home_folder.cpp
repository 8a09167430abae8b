#include "hosts/common/home_folder.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#ifndef EGADESK_EXAMPLES_FROM_BIN
#define EGADESK_EXAMPLES_FROM_BIN "../share/egadesk"
#endif

namespace hosts {

namespace fs = std::filesystem;

namespace {

// An environment variable that names an absolute path, or an empty path.
fs::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  fs::path path(value);
  return path.is_absolute() ? path : fs::path();
}

fs::path AccountHome() {
  if (fs::path home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
  const passwd* account = getpwuid(getuid());
  if (!account || !account->pw_dir || account->pw_dir[0] != '/') return {};
  return account->pw_dir;
}

// The name of the copy a start with process number `pid` makes beside `folder`.
std::string CopyName(const fs::path& folder, const std::string& pid) {
  return "." + folder.filename().string() + ".new-" + pid;
}

// Removes the copies that starts cut short (killed, say) left beside
// `folder`: those whose process has ended. A copy of a start that still runs
// is its own.
void RemoveAbandonedCopies(const fs::path& folder) {
  std::error_code code;
  const std::string prefix = CopyName(folder, "");
  for (fs::directory_iterator entry(folder.parent_path(), code), end; !code && entry != end; entry.increment(code)) {
    std::string name = entry->path().filename();
    if (!name.starts_with(prefix)) continue;
    std::string digits = name.substr(prefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9) continue;
    pid_t pid = static_cast<pid_t>(std::stol(digits));
    if (pid == getpid() || (kill(pid, 0) != 0 && errno == ESRCH)) {
      std::error_code ignored;
      fs::remove_all(entry->path(), ignored);
    }
  }
}

bool Fail(std::string& error, const std::string& message, const std::error_code& code) {
  error = message + ": " + code.message();
  return false;
}

// Copies the regular files of `examples` into the new folder `copy`, each
// writable by its owner whatever the installed file's mode.
bool CopyExamples(const fs::path& examples, const fs::path& copy, std::string& error) {
  std::error_code code;
  if (!fs::create_directory(copy, code)) return Fail(error, "cannot make " + copy.string(), code);
  for (fs::directory_iterator entry(examples, code), end; !code && entry != end; entry.increment(code)) {
    if (!entry->is_regular_file()) continue;
    fs::path target = copy / entry->path().filename();
    if (!fs::copy_file(entry->path(), target, code)) return Fail(error, "cannot copy " + entry->path().string(), code);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, code);
    if (code) return Fail(error, "cannot make " + target.string() + " writable", code);
  }
  if (code) return Fail(error, "cannot read " + examples.string(), code);
  return true;
}

}  // namespace

bool HomeFolderPath(fs::path& folder, std::string& error) {
  fs::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) {
    fs::path home = AccountHome();
    if (home.empty()) {
      error = "cannot find the home folder: neither XDG_DATA_HOME nor HOME is set";
      return false;
    }
    data = home / ".local" / "share";
  }
  folder = data / "egadesk";
  return true;
}

fs::path InstalledExamples() {
  std::error_code code;
  fs::path program = fs::read_symlink("/proc/self/exe", code);
  if (code) return {};
  return (program.parent_path() / EGADESK_EXAMPLES_FROM_BIN).lexically_normal();
}

bool FillHomeFolder(const fs::path& folder, const fs::path& examples, std::string& error) {
  // The states of a start: the folder is there (nothing to do), or it is
  // made from the examples in a folder beside it and renamed into place.
  std::error_code code;
  fs::file_status status = fs::status(folder, code);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) return true;
    error = folder.string() + " is not a folder";
    return false;
  }
  if (examples.empty() || !fs::is_regular_file(examples / "KAV.CFG", code)) {
    error = "no examples to fill " + folder.string() + " from (looked for " +
            (examples.empty() ? std::string("them beside the program") : (examples / "KAV.CFG").string()) + ")";
    return false;
  }
  fs::create_directories(folder.parent_path(), code);
  if (code) return Fail(error, "cannot make " + folder.parent_path().string(), code);
  RemoveAbandonedCopies(folder);
  fs::path copy = folder.parent_path() / CopyName(folder, std::to_string(getpid()));
  if (!CopyExamples(examples, copy, error)) {
    fs::remove_all(copy, code);
    return false;
  }
  std::error_code renamed;
  fs::rename(copy, folder, renamed);
  if (renamed) {
    fs::remove_all(copy, code);
    // Another start may have put its copy in place first; that one is as good.
    if (fs::is_directory(folder, code)) return true;
    return Fail(error, "cannot make " + folder.string(), renamed);
  }
  return true;
}

bool PrepareHomeFolder(fs::path& folder, std::string& error) {
  return HomeFolderPath(folder, error) && FillHomeFolder(folder, InstalledExamples(), error);
}

}  // namespace hosts
