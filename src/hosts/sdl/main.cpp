// egadesk: the desktop in a window.
#include <charconv>
#include <filesystem>
#include <iostream>
#include <string>

#include "hosts/common/command_line.h"
#include "hosts/script/gif_movie.h"
#include "hosts/common/home_folder.h"
#include "hosts/sdl/window_host.h"
#include "machine/host.h"

namespace {

// The help text for "scale" spells this limit out as 8, so the two change together.
constexpr int kLargestScale = 8;

// Both the parser and the help text read this table. A null second field marks an option without a
// value, and main looks options up again by these same names, so a renamed option must be renamed
// there too.
constexpr hosts::OptionRule kOptions[] = {
    {"fullscreen", nullptr, "start in fullscreen (Alt+Enter switches)"},
    {"scale", "N", "open the window at N times 640 x 480 (N from 1 to 8)"},
    {"record", "FILE", "write the session to FILE (a new file) as a script for egadesk-headless"},
    {"replay", "FILE", "play the script FILE at its recorded pace, then hand over"},
    {"fast", nullptr, "with --replay: play as fast as possible"},
    {"state", "FILE.json", "write the state dump at the end, as egadesk-headless does; - for standard output"},
    {"gif", "FILE.gif", "with --replay: write the replay as an animated GIF; with --record: the session"},
    {"gif-tick", "MS", "with --gif and --replay: milliseconds each tick lasts in the GIF"},
    {"gif-pointer", nullptr, "with --gif: draw the mouse pointer into the GIF's frames"},
    {"home", nullptr, "run in your own folder (~/.local/share/egadesk), filled the first time; resumes"},
    {"resume", nullptr, "resume the session kept in the folder, and keep this one there on leaving"},
    {"no-resume", nullptr, "with --home: start from the demo desktop and leave the kept session as it is"},
    {"help", nullptr, "print this help and exit"},
    {"version", nullptr, "print the version and exit"},
};

std::string Usage() {
  return hosts::UsageText("egadesk", "[OPTION]... [FOLDER]",
                          "Shows the desktop in a window, running in FOLDER (which holds KAV.CFG);\n"
                          "the current folder by default.",
                          kOptions);
}

// For mistakes in the command line: the message and the usage go to standard error, and the 2 is
// what main returns. Folder failures further down print their message without the usage.
int Refuse(const std::string& message) {
  std::cerr << "egadesk: " << message << '\n' << Usage();
  return 2;
}

// True only if the whole text is a number in range: "2x" stops before the end, "+2" and "" do not
// parse, and "9" is too large. A refused "9" has already been stored in `scale`, so the caller
// must not go on with it.
bool ParseScale(const std::string& text, int& scale) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), scale);
  return error == std::errc{} && end == text.data() + text.size() && scale >= 1 && scale <= kLargestScale;
}

}  // namespace

int main(int argc, char** argv) {
  hosts::CommandLine line;
  if (hosts::Error error = hosts::ParseCommandLine(argc, argv, kOptions, line)) return Refuse(error.Message());
  // Help and version come before the checks on combinations, so they answer even beside options
  // that contradict each other; an option the parser rejects still comes first.
  if (line.Has("help")) {
    std::cout << Usage();
    return 0;
  }
  if (line.Has("version")) {
    std::cout << "egadesk " << hosts::kVersion << '\n';
    return 0;
  }
  if (line.words.size() > 1) return Refuse("unexpected argument '" + line.words[1] + "'");
  sdlhost::WindowOptions options;
  options.fullscreen = line.Has("fullscreen");
  if (line.Has("scale") && !ParseScale(line.Value("scale"), options.scale))
    return Refuse("--scale needs a whole number from 1 to " + std::to_string(kLargestScale));
  // The closing lines go to standard output; a recording there would end in
  // lines no replay takes.
  if (line.Value("record") == "-") return Refuse("--record needs a file: standard output takes the closing lines");
  // The paths are settled before EnterWorkingFolder below changes what a relative name means. An
  // option not given must stay an empty path, since the checks that follow take empty as absent.
  options.recordPath = hosts::FromStartFolder(line.Value("record"));
  options.replayPath = hosts::FromStartFolder(line.Value("replay"));
  options.statePath = hosts::FromStartFolder(line.Value("state"));
  options.fast = line.Has("fast");
  if (options.fast && options.replayPath.empty()) return Refuse("--fast goes with --replay");
  options.gifPath = hosts::FromStartFolder(line.Value("gif"));
  if (hosts::Error error = hosts::ReadMovieOptions(line, options.gifTickMs, options.gifPointer))
    return Refuse(error.Message());
  if (!options.gifPath.empty() && options.replayPath.empty() && options.recordPath.empty())
    return Refuse("--gif goes with --replay (the replay as a GIF) or --record (the session as a GIF)");
  // A replay that is also recorded counts as a recorded session here: StartSession films in real
  // time whenever there is a record path, so a tick length would have no effect.
  if (line.Has("gif-tick") && !options.recordPath.empty())
    return Refuse("--gif-tick is for a replay's GIF; a recorded session's GIF keeps real time");
  if (hosts::Error error = hosts::OneStandardOutput(line, {"state", "gif"})) return Refuse(error.Message());
  options.standardOutput = hosts::StandardOutputOption(line, {"state", "gif"});

  if (line.Has("resume") && line.Has("no-resume")) return Refuse("--resume and --no-resume contradict each other");
  if (line.Has("resume") && !options.replayPath.empty())
    return Refuse("--resume and --replay both say what the desktop starts from; give one");
  // In the folder of one's own the desktop is where it was left, unless a
  // replay says where it starts.
  options.resume = line.Has("resume") || (line.Has("home") && !line.Has("no-resume") && options.replayPath.empty());

  std::string folder = line.words.empty() ? std::string() : line.words.front();
  if (line.Has("home")) {
    // Refused before PrepareHomeFolder runs, so a contradictory command line does not fill the
    // home folder.
    if (!folder.empty()) return Refuse("--home and FOLDER both name the working folder; give one");
    std::filesystem::path home;
    if (hosts::Error error = hosts::PrepareHomeFolder(home)) {
      std::cerr << "egadesk: " << error.Message() << '\n';
      sdlhost::ShowStartError("egadesk cannot start: " + error.Message());
      return 2;
    }
    folder = home.string();
  }
  // Entered last, after every option has been checked, because the session files have bare names
  // and land in whatever folder is current. An empty `folder` stands for the current one.
  if (hosts::Error error = hosts::EnterWorkingFolder(folder)) {
    std::cerr << "egadesk: " << error.Message() << '\n';
    return 2;
  }
  return sdlhost::RunWindowHost(options);
}
