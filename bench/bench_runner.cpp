// The headless runner's speed and memory, each beside a memset of the whole
// 224,000-byte screen in the same run as the yardstick.
//
// Runner_IdleTicks plays `idle 1000000` in-process: its ticks_per_second
// counter must reach 2 million. Runner_PeakMemory starts the real
// egadesk-headless binary (found beside this one) on the same script and
// reports the child's peak resident memory, which must stay below 16 MB.
// Only that counter means anything: the time Runner_PeakMemory reports is
// this process forking and waiting for the child, which moves with the
// machine's load and not with the compiler or the code.
//
// Runner_Tour plays the examples' tour, Runner_TourGif the same with the
// GIF written: the GIF may cost at most twice the tour without it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/headless/runner.h"
#include "machine/machine.h"

namespace {

constexpr const char* kIdleScript = "idle 1000000\n";

// A scratch folder holding KAV.CFG, made once and removed when the
// benchmarks end; each benchmark here makes it the current directory.
struct ScratchFolder {
  std::filesystem::path dir;
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "egadesk-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    std::ofstream(dir / "KAV.CFG") << "1\n8\n3\n";
    std::ofstream(dir / "idle.txt") << kIdleScript;
    std::ifstream tour(std::filesystem::path(EGADESK_SOURCE_DIR) / "examples" / "tour.txt", std::ios::binary);
    tourScript.assign(std::istreambuf_iterator<char>(tour), std::istreambuf_iterator<char>());
    if (tourScript.empty()) std::abort();
  }
  std::string tourScript;
  ~ScratchFolder() {
    std::error_code ignored;
    if (std::filesystem::current_path(ignored) == dir) std::filesystem::current_path(dir.parent_path(), ignored);
    std::filesystem::remove_all(dir, ignored);
  }
};

const ScratchFolder& DesktopFolder() {
  static ScratchFolder folder;
  std::filesystem::current_path(folder.dir);
  return folder;
}

void Runner_ScreenMemset(benchmark::State& state) {
  for (auto _ : state) {
    std::memset(machine::machine.pixels.data(), static_cast<int>(state.iterations() & 15), machine::machine.pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(machine::machine.pixels.size()));
}
BENCHMARK(Runner_ScreenMemset);

void Runner_IdleTicks(benchmark::State& state) {
  DesktopFolder();
  uint64_t ticks = 0;
  for (auto _ : state) {
    headless::Result result = headless::RunScript(kIdleScript, {});
    if (result.end != "script") state.SkipWithError(("run ended with " + result.end).c_str());
    ticks += result.ticks;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(Runner_IdleTicks)->Unit(benchmark::kMillisecond);

void PlayTour(benchmark::State& state, const headless::Options& options) {
  const std::string& tour = DesktopFolder().tourScript;
  for (auto _ : state) {
    headless::Result result = headless::RunScript(tour, options);
    if (result.exitCode != 0) state.SkipWithError(("tour failed: " + result.error).c_str());
  }
}

void Runner_Tour(benchmark::State& state) { PlayTour(state, {}); }
BENCHMARK(Runner_Tour)->Unit(benchmark::kMillisecond);

void Runner_TourGif(benchmark::State& state) {
  headless::Options options;
  options.gifPath = "tour.gif";
  PlayTour(state, options);
  state.counters["gif_bytes"] = static_cast<double>(std::filesystem::file_size("tour.gif"));
}
BENCHMARK(Runner_TourGif)->Unit(benchmark::kMillisecond);

std::string HeadlessBinary() {
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "egadesk-headless").string();
}

// Runs the binary once and returns its peak resident memory in kilobytes.
long PeakKilobytesOfOneRun(const std::string& binary) {
  pid_t child = fork();
  if (child == 0) {
    execl(binary.c_str(), binary.c_str(), "--script", "idle.txt", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

void Runner_PeakMemory(benchmark::State& state) {
  DesktopFolder();
  std::string binary = HeadlessBinary();
  long peak = 0;
  for (auto _ : state) {
    long kilobytes = PeakKilobytesOfOneRun(binary);
    if (kilobytes < 0) {
      state.SkipWithError(("cannot run " + binary).c_str());
      break;
    }
    peak = std::max(peak, kilobytes);
  }
  state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
}
BENCHMARK(Runner_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
