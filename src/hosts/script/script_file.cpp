#include "hosts/script/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/host.h"

namespace hosts {

namespace {

// Reads the whole of `fd` into `text`; the error says why not. More than
// kMaxScriptBytes is refused before it is held in memory.
Error ReadAll(int fd, std::string& text) {
  char piece[65536];
  for (;;) {
    ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error(machine::ErrorReason(errno));
    if (got == 0) return Error();
    if (text.size() + static_cast<size_t>(got) > kMaxScriptBytes)
      return Error("larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB");
    text.append(piece, static_cast<size_t>(got));
  }
}

}  // namespace

Error ReadScript(const std::string& path, std::string& text) {
  if (path == "-") return ReadAll(STDIN_FILENO, text);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Error(machine::ErrorReason(errno));
  struct stat info;
  Error error = ::fstat(fd, &info) != 0 ? Error(machine::ErrorReason(errno))
                : S_ISDIR(info.st_mode)  ? Error(machine::ErrorReason(EISDIR))
                                         : ReadAll(fd, text);
  ::close(fd);
  return error;
}

}  // namespace hosts
