// Whole files written so that a failure leaves nothing half-written: a
// temporary file beside the target takes the bytes, is flushed to the disk,
// and only then takes the target's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/common/output.h"
#include "machine/host.h"

namespace hosts {

namespace {

constexpr size_t kTemporaryStemLength = 200;  // leaves room for the suffix within a 255-byte name
constexpr int kTemporaryAttempts = 100;

Error Fail(const std::string& path, int errnum) { return Error(CannotWrite(path, errnum)); }

// Every byte to `fd`, through interrupted and short writes.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = ENOSPC;  // a write that takes nothing makes no progress
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

// Closes `fd`; false with errno set when the close reports a failed write.
bool CloseChecked(int fd) { return ::close(fd) == 0; }

// Creates ".NAME.PID-N.tmp" in the folder of `path`, exclusively, with the
// permissions a new file would get (0666 less the umask).
int CreateTemporary(const std::string& path, std::string& temporary) {
  static unsigned counter = 0;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string stem = path.substr(folder.size()).substr(0, kTemporaryStemLength);
  for (int attempt = 0; attempt < kTemporaryAttempts; ++attempt) {
    temporary = folder + "." + stem + "." + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The bytes in a new temporary file beside `path`, on the disk; `mode` (when
// given) replaces the new file's permissions. On failure nothing is left and
// errno says why.
bool WriteTemporary(const std::string& path, std::string_view bytes, const mode_t* mode, std::string& temporary) {
  int fd = CreateTemporary(path, temporary);
  if (fd < 0) return false;
  bool written = WriteAll(fd, bytes) && (!mode || ::fchmod(fd, *mode) == 0) && ::fsync(fd) == 0;
  int reason = errno;
  if (!CloseChecked(fd) && written) {
    written = false;
    reason = errno;
  }
  if (!written) {
    ::unlink(temporary.c_str());
    errno = reason;
  }
  return written;
}

// A device, a pipe or a terminal takes the bytes where it is; opened for
// appending, so a standard output redirected into a file keeps what is there.
Error WriteInPlace(const std::string& path, std::string_view bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (fd < 0) return Fail(path, errno);
  bool written = WriteAll(fd, bytes);
  int reason = errno;
  if (!CloseChecked(fd) && written) {
    written = false;
    reason = errno;
  }
  return written ? Error() : Fail(path, reason);
}

// Names under /dev and /proc stand for open files and devices (/dev/stdout
// may lead to the very file standard output writes into): never replaced.
bool DeviceName(const std::string& path) { return path.starts_with("/dev/") || path.starts_with("/proc/"); }

// The file a symbolic link leads to, so that the link stays and its file is
// replaced; the path itself when it is no link.
std::string LinkTarget(const std::string& path) {
  struct stat link;
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return path;
  std::unique_ptr<char, void (*)(void*)> resolved(::realpath(path.c_str(), nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : path;
}

// Makes `name` a second name of `temporary` unless `name` exists (EEXIST).
bool ClaimName(const std::string& temporary, const std::string& name) {
  if (::link(temporary.c_str(), name.c_str()) == 0) return true;
#ifdef RENAME_NOREPLACE
  // A file system without hard links may still rename without replacing.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS)
    return ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0;
#endif
  return false;
}

// Standard output takes the bytes where it is, as a device does.
Error WriteStandardOutput(std::string_view bytes) {
  if (WriteAll(STDOUT_FILENO, bytes)) return Error();
  return Error("cannot write standard output: " + machine::ErrorReason(errno));
}

}  // namespace

Error CheckWritable(const std::string& path) {
  if (path == kStandardOutput) return Error();
  struct stat existing;
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && (errno != ENOENT || DeviceName(path))) return Fail(path, errno);
  if (exists && S_ISDIR(existing.st_mode)) return Fail(path, EISDIR);
  if (exists && ::access(path.c_str(), W_OK) != 0) return Fail(path, errno);
  if (exists && (!S_ISREG(existing.st_mode) || DeviceName(path))) return Error();  // written in place
  // A regular file, or a name not yet taken, needs a new file beside it.
  std::string temporary;
  if (!WriteTemporary(exists ? LinkTarget(path) : path, "", nullptr, temporary)) return Fail(path, errno);
  ::unlink(temporary.c_str());
  return Error();
}

std::string CannotWrite(const std::string& path, int errnum) {
  return "cannot write " + path + ": " + machine::ErrorReason(errnum);
}

Error WriteWholeFile(const std::string& path, std::string_view bytes) {
  if (path == kStandardOutput) return WriteStandardOutput(bytes);
  if (DeviceName(path)) return WriteInPlace(path, bytes);  // never created or replaced there
  struct stat existing;
  bool exists = ::stat(path.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) return Fail(path, errno);
  if (exists && S_ISDIR(existing.st_mode)) return Fail(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) return WriteInPlace(path, bytes);
  if (exists && ::access(path.c_str(), W_OK) != 0) return Fail(path, errno);  // a read-only file stays

  std::string target = exists ? LinkTarget(path) : path;
  mode_t mode = existing.st_mode & 07777;  // a replaced file keeps its permissions
  std::string temporary;
  if (!WriteTemporary(target, bytes, exists ? &mode : nullptr, temporary)) return Fail(path, errno);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    int reason = errno;
    ::unlink(temporary.c_str());
    return Fail(path, reason);
  }
  return Error();
}

Error WriteUnderNewName(NameOf nameOf, int count, const char* kind, std::string_view bytes, std::string& saved) {
  std::string temporary;
  if (!WriteTemporary(nameOf(1), bytes, nullptr, temporary)) return Fail(nameOf(1), errno);
  for (int number = 1; number <= count; ++number) {
    std::string name = nameOf(number);
    if (ClaimName(temporary, name)) {
      ::unlink(temporary.c_str());  // gone already when the claim renamed it
      saved = name;
      return Error();
    }
    if (errno != EEXIST) {
      int reason = errno;
      ::unlink(temporary.c_str());
      return Fail(name, reason);
    }
  }
  ::unlink(temporary.c_str());
  return Error(std::string("no free ") + kind + " name left (" + nameOf(count) + " exists)");
}

}  // namespace hosts
