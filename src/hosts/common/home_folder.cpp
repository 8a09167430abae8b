#include "hosts/common/home_folder.h"

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "machine/host.h"

#ifndef EGADESK_EXAMPLES_FROM_BIN
#define EGADESK_EXAMPLES_FROM_BIN "../share/egadesk"
#endif
// Where the programs are built, and the checkout's examples beside them.
#ifndef EGADESK_BUILD_FOLDER
#define EGADESK_BUILD_FOLDER ""
#endif
#ifndef EGADESK_CHECKOUT_EXAMPLES
#define EGADESK_CHECKOUT_EXAMPLES ""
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

Error Fail(const std::string& message, const std::error_code& code) { return Error(message + ": " + code.message()); }

// Copies the regular files of `examples` into the new folder `copy`, each
// writable by its owner whatever the installed file's mode.
Error CopyExamples(const fs::path& examples, const fs::path& copy) {
  std::error_code code;
  if (!fs::create_directory(copy, code)) return Fail("cannot make " + copy.string(), code);
  for (fs::directory_iterator entry(examples, code), end; !code && entry != end; entry.increment(code)) {
    if (!entry->is_regular_file()) continue;
    fs::path target = copy / entry->path().filename();
    if (!fs::copy_file(entry->path(), target, code)) return Fail("cannot copy " + entry->path().string(), code);
    fs::permissions(target, fs::perms::owner_write, fs::perm_options::add, code);
    if (code) return Fail("cannot make " + target.string() + " writable", code);
  }
  if (code) return Fail("cannot read " + examples.string(), code);
  return Error();
}

fs::path RunningProgram() {
  std::error_code code;
  fs::path program = fs::read_symlink("/proc/self/exe", code);
  return code ? fs::path() : program;
}

bool HoldsExamples(const fs::path& folder) {
  std::error_code code;
  return !folder.empty() && fs::is_regular_file(folder / "KAV.CFG", code);
}

}  // namespace

Error HomeFolderPath(fs::path& folder) {
  fs::path data = AbsoluteFromEnvironment("XDG_DATA_HOME");
  if (data.empty()) {
    fs::path home = AccountHome();
    if (home.empty()) return Error("cannot find the home folder: neither XDG_DATA_HOME nor HOME is set");
    data = home / ".local" / "share";
  }
  folder = data / "egadesk";
  return Error();
}

fs::path InstalledExamples() {
  fs::path program = RunningProgram();
  if (program.empty()) return {};
  return (program.parent_path() / EGADESK_EXAMPLES_FROM_BIN).lexically_normal();
}

fs::path ExamplesToFillFrom() {
  fs::path installed = InstalledExamples();
  if (HoldsExamples(installed)) return installed;
  std::error_code code;
  const fs::path built = EGADESK_BUILD_FOLDER, checkout = EGADESK_CHECKOUT_EXAMPLES;
  fs::path program = RunningProgram();
  if (!built.empty() && !program.empty() && fs::equivalent(program.parent_path(), built, code) &&
      HoldsExamples(checkout))
    return checkout;
  return installed;
}

Error FillHomeFolder(const fs::path& folder, const fs::path& examples) {
  // The states of a start: the folder is there (nothing to do), or it is
  // made from the examples in a folder beside it and renamed into place.
  std::error_code code;
  fs::file_status status = fs::status(folder, code);
  if (fs::exists(status)) {
    if (fs::is_directory(status)) return Error();
    return Error(folder.string() + " is not a folder");
  }
  if (!HoldsExamples(examples))
    return Error("no examples to fill " + folder.string() + " from (looked for " +
                 (examples.empty() ? std::string("them beside the program") : (examples / "KAV.CFG").string()) +
                 ", where they are installed with the programs)");
  fs::create_directories(folder.parent_path(), code);
  if (code) return Fail("cannot make " + folder.parent_path().string(), code);
  RemoveAbandonedCopies(folder);
  fs::path copy = folder.parent_path() / CopyName(folder, std::to_string(getpid()));
  if (Error error = CopyExamples(examples, copy)) {
    fs::remove_all(copy, code);
    return error;
  }
  std::error_code renamed;
  fs::rename(copy, folder, renamed);
  if (renamed) {
    fs::remove_all(copy, code);
    // Another start may have put its copy in place first; that one is as good.
    if (fs::is_directory(folder, code)) return Error();
    return Fail("cannot make " + folder.string(), renamed);
  }
  return Error();
}

Error PrepareHomeFolder(fs::path& folder) {
  if (Error error = HomeFolderPath(folder)) return error;
  return FillHomeFolder(folder, ExamplesToFillFrom());
}

Error EnterWorkingFolder(const std::string& folder) {
  if (folder.empty() || chdir(folder.c_str()) == 0) return Error();
  return Error("cannot use folder " + folder + ": " + machine::ErrorReason(errno));
}

}  // namespace hosts
