// egadesk-headless: runs the desktop without a screen, driven by a script.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "hosts/common/command_line.h"
#include "hosts/script/gif_movie.h"
#include "hosts/common/home_folder.h"
#include "hosts/common/output.h"
#include "hosts/common/program_check.h"
#include "hosts/script/script_file.h"
#include "hosts/headless/runner.h"
#include "machine/host.h"

namespace {

// ParseCommandLine reads this table and UsageText prints it, so an option added here is parsed and
// listed in the help together. A null second field marks an option that takes no value, asked
// about with Has rather than Value.
constexpr hosts::OptionRule kOptions[] = {
    {"script", "FILE", "play the input script FILE; - reads it from standard input"},
    {"snap", "FILE.png", "write the screen at the end of the run; - for standard output"},
    {"state", "FILE.json", "write the state dump at the end of the run; - for standard output"},
    {"gif", "FILE.gif", "write the run as an animated GIF, a frame for each change of the screen"},
    {"gif-tick", "MS", "milliseconds each tick lasts in the GIF (default 100, or 0 for a recording)"},
    {"gif-pointer", nullptr, "draw the mouse pointer into the GIF's frames"},
    {"folder", "FOLDER", "run in FOLDER (which holds KAV.CFG) instead of the current folder"},
    {"home", nullptr, "run in your own folder (~/.local/share/egadesk), filled the first time"},
    {"no-mouse", nullptr, "run as if no mouse driver were installed"},
    {"check", nullptr, "check the program files (or KAV.CFG) named after the options, run nothing"},
    {"help", nullptr, "print this help and exit"},
    {"version", nullptr, "print the version and exit"},
};

std::string Usage() {
  return hosts::UsageText("egadesk-headless", "[OPTION]...",
                          "Runs the desktop without a screen in the working folder (which holds KAV.CFG),\n"
                          "playing the script's input, and writes pictures and state dumps.",
                          kOptions);
}

// For mistakes in the command line itself: the usage follows the message, both on standard error,
// and main returns the 2 as its exit code. Failures of folders, scripts or end files print their
// message alone.
int Refuse(const std::string& message) {
  std::cerr << "egadesk-headless: " << message << '\n' << Usage();
  return 2;
}

// Says what the desktop will make of each file; a file that cannot be read
// is named on standard error.
int CheckFiles(const std::vector<std::string>& paths) {
  std::string out, err;
  int exitCode = hosts::CheckFiles(paths, out, err);
  // Flushed before the error lines are written, so the two streams keep their order where both
  // reach the same terminal.
  std::cout << out << std::flush;
  // Each line of `err` gets the program's name in front. Stepping to end + 1 relies on every line
  // ending in a newline: "a\nb\n" is cut at 0 and 2, and at 4, its size, the loop stops.
  for (size_t at = 0, end; at < err.size(); at = end + 1) {
    end = err.find('\n', at);
    std::cerr << "egadesk-headless: " << err.substr(at, end - at) << '\n';
  }
  return exitCode;
}

}  // namespace

// Refusals come in order of cost: the options first, then the folder, the script and the end
// files, each returning 2 before the system is started. RunScript works in the current directory,
// so the folder must be entered before it is called.
int main(int argc, char** argv) {
  hosts::CommandLine line;
  if (hosts::Error error = hosts::ParseCommandLine(argc, argv, kOptions, line)) return Refuse(error.Message());
  // The count includes --check itself, so anything above 1 means that another option came with it,
  // --help and --version included.
  if (line.Has("check") && line.options.size() > 1) return Refuse("--check takes no other option");
  if (line.Has("check")) return CheckFiles(line.words);
  // Stands after the --check branch because only there are the plain words file names; every other
  // run takes options alone.
  if (!line.words.empty()) return Refuse("unexpected argument '" + line.words.front() + "'");
  if (line.Has("help")) {
    std::cout << Usage();
    return 0;
  }
  if (line.Has("version")) {
    std::cout << "egadesk-headless " << hosts::kVersion << '\n';
    return 0;
  }
  headless::Options options;
  options.noMouse = line.Has("no-mouse");
  options.snapPath = line.Value("snap");
  options.statePath = line.Value("state");
  options.gifPath = line.Value("gif");
  if (hosts::Error error = hosts::ReadMovieOptions(line, options.gifTickMs, options.gifPointer))
    return Refuse(error.Message());
  if (!options.gifPath.empty() && !line.Has("script"))
    return Refuse("--gif needs a --script to play: a run without one has nothing to show");
  if (hosts::Error error = hosts::OneStandardOutput(line, {"snap", "state", "gif"})) return Refuse(error.Message());
  // Kept for RunScript, which refuses a script whose capture also writes to standard output and
  // moves the closing lines to standard error. With `--snap -`, for example, the PNG has standard
  // output to itself.
  options.standardOutput = hosts::StandardOutputOption(line, {"snap", "state", "gif"});
  std::string scriptPath = line.Value("script");
  std::string folder = line.Value("folder");
  if (line.Has("home")) {
    if (!folder.empty()) return Refuse("--home and --folder both name the working folder; give one");
    std::filesystem::path home;
    if (hosts::Error error = hosts::PrepareHomeFolder(home)) {
      std::cerr << "egadesk-headless: " << error.Message() << '\n';
      return 2;
    }
    // From here --home goes the same way as --folder; the test above made sure that only one of
    // them named the folder.
    folder = home.string();
  }
  // File names on the command line are meant from the folder the program was started in. They must
  // be converted before EnterWorkingFolder, after which a relative name would point into the
  // working folder.
  if (!folder.empty()) {
    options.snapPath = hosts::FromStartFolder(options.snapPath);
    options.statePath = hosts::FromStartFolder(options.statePath);
    options.gifPath = hosts::FromStartFolder(options.gifPath);
    scriptPath = hosts::FromStartFolder(scriptPath);
  }
  if (hosts::Error error = hosts::EnterWorkingFolder(folder)) {
    std::cerr << "egadesk-headless: " << error.Message() << '\n';
    return 2;
  }

  std::string script;
  if (!scriptPath.empty()) {
    if (hosts::Error error = hosts::ReadScript(scriptPath, script)) {
      std::cerr << "egadesk-headless: cannot read script " << scriptPath << ": " << error.Message() << '\n';
      return 2;
    }
  }
  // The end files come only after the run: a name that cannot take one is
  // said now, before the run is played through.
  for (const std::string& path : {options.snapPath, options.statePath, options.gifPath}) {
    // An empty path means that this end file was not asked for.
    if (path.empty()) continue;
    if (hosts::Error error = hosts::CheckWritable(path)) {
      std::cerr << "egadesk-headless: " << error.Message() << '\n';
      return 2;
    }
  }

  headless::Result result = headless::RunScript(script, options);
  // The closing lines count as written only when their stream took them.
  // Standard output that carries a file the run wrote leaves them to
  // standard error, so what reads the file reads nothing else.
  FILE* closing = result.closingLinesToStandardError ? stderr : stdout;
  // Cleared so that a failed write that sets no errno is told as EIO, not as the reason of some
  // earlier call.
  errno = 0;
  // fwrite may only fill the buffer, so the flush is what brings out a failure such as a full disk
  // while the exit code can still change. An error from the run itself takes precedence and keeps
  // its own message.
  if ((std::fwrite(result.output.data(), 1, result.output.size(), closing) != result.output.size() ||
       std::fflush(closing) != 0) &&
      result.error.empty()) {
    result.error = std::string("cannot write standard ") + (closing == stdout ? "output" : "error") + ": " +
                   machine::ErrorReason(errno ? errno : EIO);
    result.exitCode = 2;
  }
  if (!result.error.empty()) std::cerr << "egadesk-headless: " << result.error << '\n';
  return result.exitCode;
}
