// The core in RetroArch, as a person runs it: `retroarch -L CORE FOLDER`
// with the null video, audio and input drivers, in a session bus of its
// own (dbus-run-session), its settings, cores, states and screenshots in a
// scratch home. What RetroArch shows is compared with the runner's screen
// for the same input: its screenshot of the core's last frame, and the
// session a state it saved holds.
//
// Sections:
//   files and pictures    reading files and PNG screenshots
//   RetroArch             one RetroArch run, its commands and its log
//   states and movies     the session a saved state holds, BSV movies written
//   the cases             screenshots, movies, states and shutting down, as the runner
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "hosts/libretro/saved_state.h"
#include "hosts/libretro/support.h"

namespace coretest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Long enough for RetroArch to start and run a few hundred frames on a
// busy machine.
constexpr auto kPatience = std::chrono::seconds(90);

// ---- files and pictures -------------------------------------------------------

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool ReadPng(const fs::path& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  picture.assign(static_cast<size_t>(image.width) * image.height, 0);
  if (image.width != 640 || image.height != 350 ||
      !png_image_finish_read(&image, nullptr, picture.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  for (uint32_t& p : picture) p &= 0xFFFFFF;
  return true;
}

// ---- RetroArch ----------------------------------------------------------------

// A command for RetroArch's standard input, sent once its log holds
// `after`, or once the file `after` names is there.
struct Command {
  std::string after, command;
  bool afterFile = false;
};

class RetroArch {
 public:
  RetroArch() {
    for (const char* folder : {"cores", "info", "states", "shots", "config"}) fs::create_directory(home.path / folder);
    fs::create_symlink(EGADESK_CORE, home.path / "cores" / "egadesk_libretro.so");
    fs::copy_file(fs::path(EGADESK_BINARY_DIR) / "egadesk_libretro.info", home.path / "info" / "egadesk_libretro.info");
  }

  // The settings beside the test's own (null drivers, the scratch folders).
  std::vector<std::pair<std::string, std::string>> settings;

  // Runs RetroArch on `content` until it ends by itself; false with
  // `problem` set when it did not within kPatience or (unless
  // `failureTaken`) ended in failure.
  bool Run(const fs::path& content, const std::vector<std::string>& arguments, const std::vector<Command>& commands,
           std::string& problem, bool failureTaken = false) {
    fs::path config = WriteConfig(!commands.empty());
    logPath = home.path / ("retroarch-" + std::to_string(++runs) + ".log");
    int input[2];
    if (pipe(input) != 0) return Fail(problem, "no pipe");
    pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);  // a group of its own, which a run that does not end is stopped with whole
      int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(input[0], 0), dup2(log, 1), dup2(log, 2);
      close(input[1]);
      setenv("HOME", home.path.c_str(), 1);
      if (*EGADESK_SANITIZER_RUNTIMES) {
        // The core was built with the sanitizers, RetroArch without: their
        // runtimes come first, and RetroArch's own leaks are not the core's.
        setenv("LD_PRELOAD", EGADESK_SANITIZER_RUNTIMES, 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      }
      setenv("XDG_CONFIG_HOME", (home.path / "config").c_str(), 1);
      std::vector<std::string> words = {EGADESK_DBUS_RUN_SESSION, "--", EGADESK_RETROARCH, "--verbose",
                                        "--config", config.string(), "-L",
                                        (home.path / "cores" / "egadesk_libretro.so").string(), content.string()};
      words.insert(words.end(), arguments.begin(), arguments.end());
      std::vector<char*> argv;
      for (std::string& w : words) argv.push_back(w.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    signal(SIGPIPE, SIG_IGN);  // a RetroArch that has ended makes the command's write fail instead
    const Clock::time_point deadline = Clock::now() + kPatience;
    bool ok = true;
    int status = 0;
    bool ended = false;
    for (const Command& c : commands) {
      // Waits for the line or the file, or for RetroArch to end without it.
      auto met = [&] {
        if (c.afterFile ? fs::exists(c.after) : ReadFile(logPath).find(c.after) != std::string::npos) return true;
        ended = waitpid(pid, &status, WNOHANG) == pid;
        return ended;
      };
      if (!(ok = Await(met, deadline) && !ended)) {
        problem = c.afterFile ? "RetroArch never wrote " + c.after : "RetroArch's log never said \"" + c.after + "\"";
        if (ended) problem += " before it ended";
        break;
      }
      std::string line = c.command + "\n";
      if (!(ok = write(input[1], line.data(), line.size()) == static_cast<ssize_t>(line.size()))) {
        problem = "RetroArch took no " + c.command + " command";
        break;
      }
    }
    close(input[1]);
    if (ok && !ended && !(ok = Await([&] { return waitpid(pid, &status, WNOHANG) == pid; }, deadline)))
      problem = "RetroArch did not end";
    if (!ok) {
      if (!ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
      }
      problem += "; its log:\n" + ReadFile(logPath);
      return false;
    }
    if (!failureTaken && (!WIFEXITED(status) || WEXITSTATUS(status) != 0))
      return Fail(problem, "RetroArch failed (status " + std::to_string(status) + "); its log:\n" + ReadFile(logPath));
    return true;
  }

  std::string Log() const { return ReadFile(logPath); }
  fs::path Screenshot(const fs::path& content) const { return home.path / "shots" / (content.stem().string() + ".png"); }
  fs::path State(const fs::path& content, const std::string& ending) const {
    return home.path / "states" / (content.stem().string() + ending);
  }

  ScratchFolder home;
  fs::path logPath;

 private:
  static bool Fail(std::string& problem, const std::string& why) {
    problem = why;
    return false;
  }

  // Polls for the condition until the deadline: what RetroArch does shows
  // only in its log, its files and its end.
  template <typename Condition>
  static bool Await(Condition met, Clock::time_point deadline) {
    while (!met()) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  fs::path WriteConfig(bool commands) const {
    fs::path path = home.path / ("retroarch-" + std::to_string(runs + 1) + ".cfg");
    std::ofstream out(path);
    const fs::path& h = home.path;
    std::vector<std::pair<std::string, std::string>> all = {
        {"video_driver", "null"}, {"audio_driver", "null"}, {"input_driver", "null"},
        {"video_gpu_screenshot", "false"}, {"auto_screenshot_filename", "false"},
        {"libretro_directory", (h / "cores").string()}, {"libretro_info_path", (h / "info").string()},
        {"savestate_directory", (h / "states").string()}, {"screenshot_directory", (h / "shots").string()},
        {"savefile_directory", (h / "states").string()}, {"savestate_file_compression", "false"},
        {"config_save_on_exit", "false"}, {"quit_press_twice", "false"}, {"menu_driver", "null"},
        {"stdin_cmd_enable", commands ? "true" : "false"}, {"history_list_enable", "false"},
    };
    all.insert(all.end(), settings.begin(), settings.end());
    for (const auto& [name, value] : all) out << name << " = \"" << value << "\"\n";
    return path;
  }

  int runs = 0;
};

// ---- states and movies --------------------------------------------------------

// The session a state RetroArch saved holds (RetroArch wraps the core's
// bytes in its own), as the runner's screen after playing it.
bool StateScreen(const fs::path& stateFile, const fs::path& folder, Picture& screen, std::string& problem) {
  std::string bytes = ReadFile(stateFile);
  size_t at = bytes.find("egadesk libretro state 1 ");
  if (at == std::string::npos) {
    problem = stateFile.string() + " holds no state of the core";
    return false;
  }
  retrohost::CoreValues values;
  std::string recording;
  if (hosts::Error e = retrohost::DecodeState(
          {reinterpret_cast<const uint8_t*>(bytes.data()) + at, bytes.size() - at}, values, recording)) {
    problem = e.Message();
    return false;
  }
  screen = RunnerPicture(folder, recording);
  return true;
}

// A BSV movie as RetroArch 1.14 plays one: "BSV1", the serializer and
// content checksum words, the length of the state to start from (none:
// from the content's start), then each input_state answer.
void WriteMovie(const fs::path& path, const std::vector<int16_t>& answers) {
  std::ofstream out(path, std::ios::binary);
  out.write("BSV1", 4);
  const uint32_t zero = 0;
  for (int word = 0; word < 3; ++word) out.write(reinterpret_cast<const char*>(&zero), 4);
  out.write(reinterpret_cast<const char*>(answers.data()), static_cast<std::streamsize>(answers.size() * 2));
}

// ---- the cases ----------------------------------------------------------------

class RetroArchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!*EGADESK_RETROARCH || !*EGADESK_DBUS_RUN_SESSION) FAIL() << "retroarch and dbus-run-session are needed";
  }

  // The Load road under the tests' own front end: its movie and its frames.
  void MakeLoadRoadMovie(const fs::path& movie, unsigned& frames) {
    FrontEnd front;
    ASSERT_TRUE(front.Load(folder.path.c_str()));
    front.movie.clear();
    DriveLoadRoad(front, Pointing::Mouse, Typing::Polled);
    frames = front.frames;
    WriteMovie(movie, front.movie);
  }

  ScratchFolder folder;
  RetroArch retroarch;
  std::string problem;
};

TEST_F(RetroArchTest, TheScreenshotOfTheDemoDesktopIsTheRunnersScreen) {
  ASSERT_TRUE(retroarch.Run(folder.path, {"--max-frames", "30", "--max-frames-ss"}, {}, problem)) << problem;
  Picture shot;
  ASSERT_TRUE(ReadPng(retroarch.Screenshot(folder.path), shot)) << retroarch.Log();
  EXPECT_TRUE(SamePicture(shot, RunnerPicture(folder.path, "idle 30\n")));
}

TEST_F(RetroArchTest, AMovieOfTheLoadRoadLoadsTheProgramAsTheRunnerDoes) {
  unsigned frames = 0;
  fs::path movie = retroarch.home.path / "load-road.bsv";
  MakeLoadRoadMovie(movie, frames);
  ASSERT_TRUE(retroarch.Run(folder.path,
                            {"--bsvplay", movie.string(), "--max-frames", std::to_string(frames), "--max-frames-ss"},
                            {}, problem))
      << problem;
  Picture shot;
  ASSERT_TRUE(ReadPng(retroarch.Screenshot(folder.path), shot)) << retroarch.Log();
  Picture loaded = RunnerPicture(folder.path, kLoadRoadScript);
  EXPECT_TRUE(SamePicture(shot, loaded));
  EXPECT_FALSE(SamePicture(shot, RunnerPicture(folder.path, "idle 5\n"))) << "the movie changed nothing";
}

// A movie RetroArch records with --bsvrecord, played with --bsvplay
// --eof-exit: RetroArch ends by itself at the movie's end, and the session
// its state saved there holds is the runner's for the same input. Under the
// null input driver that input is none: a state auto-loaded at the start is
// loaded only after the recording has begun (RetroArch 1.14 loads it in a
// task of its own), so the movie cannot start from a session with more in it.
TEST_F(RetroArchTest, AMovieRecordedByRetroArchPlaysToItsEndAndEndsOnTheRunnersScreen) {
  const fs::path recorded = retroarch.home.path / "recorded.bsv";
  const fs::path autoState = retroarch.State(folder.path, ".state.auto");
  ASSERT_TRUE(retroarch.Run(folder.path, {"--bsvrecord", recorded.string(), "--max-frames", "20"}, {}, problem))
      << problem;
  ASSERT_TRUE(fs::exists(recorded)) << retroarch.Log();
  retroarch.settings = {{"savestate_auto_save", "true"}};
  ASSERT_TRUE(retroarch.Run(folder.path, {"--bsvplay", recorded.string(), "--eof-exit"}, {}, problem)) << problem;
  Picture screen;
  ASSERT_TRUE(StateScreen(autoState, folder.path, screen, problem)) << problem << retroarch.Log();
  EXPECT_TRUE(SamePicture(screen, RunnerPicture(folder.path, "idle 20\n")));
  std::string bytes = ReadFile(autoState);
  size_t frame = bytes.find("\nframe ");
  ASSERT_NE(frame, std::string::npos);
  EXPECT_GE(std::stoul(bytes.substr(frame + 7)), 20u) << "the movie's frames were played";
}

// RetroArch's LOAD_STATE and SAVE_STATE commands: the state of the Load
// road (RetroArch's own, from playing the tests' movie of it) loaded in a
// session started afresh shows the road's screen, and a state saved there
// in turn holds the same session.
TEST_F(RetroArchTest, AStateLoadedAndSavedByCommandMidSessionKeepsTheScreen) {
  unsigned frames = 0;
  const fs::path loadRoad = retroarch.home.path / "load-road.bsv";
  MakeLoadRoadMovie(loadRoad, frames);
  const Picture loaded = RunnerPicture(folder.path, kLoadRoadScript);
  retroarch.settings = {{"savestate_auto_save", "true"}};
  ASSERT_TRUE(retroarch.Run(folder.path, {"--bsvplay", loadRoad.string(), "--eof-exit"}, {}, problem)) << problem;
  fs::rename(retroarch.State(folder.path, ".state.auto"), retroarch.State(folder.path, ".state"));

  retroarch.settings = {};
  const fs::path shot = retroarch.Screenshot(folder.path), saved = retroarch.State(folder.path, ".state1");
  // A save sent after a screenshot in the same run was seen never to reach
  // its file on a busy machine, RetroArch running on: each has a run of its own.
  ASSERT_TRUE(retroarch.Run(folder.path, {},
                            {{"the desktop runs in", "LOAD_STATE"},
                             {"loaded a state", "SCREENSHOT"},
                             {shot.string(), "QUIT", true}},
                            problem))
      << problem;
  ASSERT_TRUE(retroarch.Run(folder.path, {},
                            {{"the desktop runs in", "LOAD_STATE"},
                             {"loaded a state", "STATE_SLOT_PLUS"},
                             {"slot: 1", "SAVE_STATE"},
                             {saved.string(), "QUIT", true}},
                            problem))
      << problem;
  Picture picture, screen;
  ASSERT_TRUE(ReadPng(shot, picture)) << retroarch.Log();
  EXPECT_TRUE(SamePicture(picture, loaded)) << "the screen after the state was loaded";
  ASSERT_TRUE(StateScreen(saved, folder.path, screen, problem)) << problem;
  EXPECT_TRUE(SamePicture(screen, loaded)) << "the session the state saved there holds";
}

// A movie that chooses "Shut down": RetroArch unloads the content and the
// core. RetroArch 1.14 then fails on its way out under the null video
// driver (it frees memory it never allocated, in its own code, the core
// long gone), so how it exits is not the core's to check.
TEST_F(RetroArchTest, ShuttingTheDesktopDownEndsRetroArchsContent) {
  const fs::path movie = retroarch.home.path / "shut-down.bsv";
  {
    FrontEnd front;
    ASSERT_TRUE(front.Load(folder.path.c_str()));
    front.movie.clear();
    front.MoveMouseTo(400, 100);
    front.mouseRight = true;
    front.Run(3);
    front.mouseRight = false;
    front.Run(2);
    front.MoveMouseTo(420, 122);  // "Shut down"
    front.mouseLeft = true;
    front.Run(3);
    ASSERT_TRUE(front.shutDown);
    WriteMovie(movie, front.movie);
  }
  ASSERT_TRUE(retroarch.Run(folder.path, {"--bsvplay", movie.string()}, {}, problem, true)) << problem;
  const std::string log = retroarch.Log();
  const size_t shutDown = log.find("the desktop shut down");
  ASSERT_NE(shutDown, std::string::npos) << log;
  EXPECT_NE(log.find("Unloading game", shutDown), std::string::npos) << log;
  EXPECT_NE(log.find("Unloading core", shutDown), std::string::npos) << log;
}

}  // namespace
}  // namespace coretest
