// egadesk-headless: runs the desktop without a screen, driven by a script.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

#include "hosts/headless/runner.h"
#include "machine/machine.h"

namespace {

constexpr const char* kUsage =
    "usage: egadesk-headless [--script FILE|-] [--snap FILE.png] [--state FILE.json] [--no-mouse]\n"
    "Runs the desktop in the current folder (which holds KAV.CFG), playing the script's input.\n";

// Reads the whole of `fd` into `text`; "" on success, else why not. More
// than headless::kMaxScriptBytes is refused before it is held in memory.
std::string ReadAll(int fd, std::string& text) {
  char piece[65536];
  for (;;) {
    ssize_t got = ::read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return machine::ErrorReason(errno);
    if (got == 0) return "";
    if (text.size() + static_cast<size_t>(got) > headless::kMaxScriptBytes)
      return "larger than " + std::to_string(headless::kMaxScriptBytes >> 20) + " MiB";
    text.append(piece, static_cast<size_t>(got));
  }
}

// The script's bytes from the file, or from standard input for "-"; ""
// on success, else why it cannot be read ("is a directory").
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

int Refuse(const std::string& message) {
  std::cerr << "egadesk-headless: " << message << '\n' << kUsage;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  headless::Options options;
  std::string scriptPath;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--no-mouse") {
      options.noMouse = true;
    } else if (arg == "--script" || arg == "--snap" || arg == "--state") {
      std::string& into = arg == "--script" ? scriptPath : arg == "--snap" ? options.snapPath : options.statePath;
      if (!value(into) || into.empty()) return Refuse(std::string(arg) + " needs a file name");
    } else {
      return Refuse("unknown option '" + std::string(arg) + "'");
    }
  }

  std::string script;
  if (!scriptPath.empty()) {
    std::string problem = ReadScript(scriptPath, script);
    if (!problem.empty()) {
      std::cerr << "egadesk-headless: cannot read script " << scriptPath << ": " << problem << '\n';
      return 2;
    }
  }
  headless::Result result = headless::RunScript(script, options);
  // The closing lines count as written only when standard output took them.
  errno = 0;
  if ((std::fwrite(result.output.data(), 1, result.output.size(), stdout) != result.output.size() ||
       std::fflush(stdout) != 0) &&
      result.error.empty()) {
    result.error = "cannot write standard output: " + machine::ErrorReason(errno ? errno : EIO);
    result.exitCode = 2;
  }
  if (!result.error.empty()) std::cerr << "egadesk-headless: " << result.error << '\n';
  return result.exitCode;
}
