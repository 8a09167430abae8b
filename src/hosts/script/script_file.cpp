#include "hosts/script/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "machine/host.h"

namespace hosts {

namespace {

// Reads the whole of `fd` into `text`; "" on success, else why not. More
// than kMaxScriptBytes is refused before it is held in memory.
std::string ReadAll(int fd, std::string& text) {
  char piece[65536];
  for (;;) {
    ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return machine::ErrorReason(errno);
    if (got == 0) return "";
    if (text.size() + static_cast<size_t>(got) > kMaxScriptBytes)
      return "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MiB";
    text.append(piece, static_cast<size_t>(got));
  }
}

}  // namespace

std::string ReadScript(const std::string& path, std::string& text) {
  if (path == "-") return ReadAll(STDIN_FILENO, text);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return machine::ErrorReason(errno);
  struct stat info;
  std::string problem = ::fstat(fd, &info) != 0 ? machine::ErrorReason(errno)
                        : S_ISDIR(info.st_mode)  ? machine::ErrorReason(EISDIR)
                                                 : ReadAll(fd, text);
  ::close(fd);
  return problem;
}

}  // namespace hosts
