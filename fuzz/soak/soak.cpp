// The soak: long random scripts played through the headless runner on the
// demo desktop, with state dumps along the way, each checked against the
// desktop's invariants; the live state is checked as well where each script
// ends. A seeded generator writes the scripts, so a seed that breaks an
// invariant breaks it again.
//
//   egadesk-soak [EVENTS] [SEED]     (defaults 1000000 and 1)
//
// Prints the events played, the dumps checked and every violation; exits 1
// when there was one.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../fuzz_support.h"
#include "support/invariants.h"
#include "hosts/headless/runner.h"

namespace {

constexpr int kEntriesPerScript = 20000;
constexpr int kEntriesPerDump = 100;

// A script and, for each input entry, the tick at which it is applied, so
// the events a run played can be counted from the ticks it took.
struct Script {
  std::string text;
  std::vector<uint64_t> entryTicks;
  int dumps = 0;
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Script Next() {
    Script s;
    std::ostringstream out;
    uint64_t tick = 0;
    auto input = [&](const std::string& line, uint64_t ticks) {
      out << line << '\n';
      s.entryTicks.push_back(tick + 1);
      tick += ticks;
    };
    for (int entry = 0; entry < kEntriesPerScript; ++entry) {
      if (entry % kEntriesPerDump == kEntriesPerDump - 1) out << "state dump-" << s.dumps++ << ".json\n";
      Entry(input);
    }
    s.text = out.str();
    return s;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  // Points on the demo windows' title bars, close boxes and widgets, and the
  // load dialog's body, field and RUN.
  static constexpr int kSpots[][2] = {
      {60, 55},   {142, 57},  {67, 74},   {67, 84},   {250, 105}, {392, 107}, {200, 255}, {442, 257},
      {164, 279}, {164, 289}, {234, 279}, {234, 299}, {395, 283}, {395, 304}, {100, 155}, {292, 157},
      {60, 181},  {60, 196},  {210, 183}, {170, 135}, {100, 111}, {130, 128}, {177, 87}};
  static constexpr const char* kNamedKeys[] = {"enter", "backspace", "tab", "space", "up",  "down", "left",  "right",
                                               "home",  "end",       "pgup", "pgdn", "ins", "del",  "f1",   "f10"};
  static constexpr const char* kTexts[] = {"HELLO", "many", "Edge", "MARKUP", "NOPE", "ab:;!'", "0123456789"};

  template <typename Input>
  void Entry(Input& input) {
    const int n = Pick(0, 99);
    if (n < 30) {
      const auto& spot = kSpots[Pick(0, sizeof kSpots / sizeof kSpots[0] - 1)];
      input(Move(spot[0] + Pick(-3, 3), spot[1] + Pick(-3, 3)), 1);
    } else if (n < 36) {
      input(Move(Pick(-50, 700), Pick(-50, 400)), 1);
    } else if (n < 37) {
      input(Move(Pick(-100000, 100000), Pick(-100000, 100000)), 1);
    } else if (n < 39) {  // onto one of the menu's items, from where it last opened
      input(Move(menuX_ + 20, menuY_ + 6 + 8 * Pick(0, 2)), 1);
    } else if (n < 52) {
      input("press left", 1);
    } else if (n < 65) {
      input("release left", 1);
    } else if (n < 68) {
      menuX_ = x_, menuY_ = y_;
      input("press right", 1);
    } else if (n < 72) {
      input("release right", 1);
    } else if (n < 80) {
      int c = Pick(33, 255);
      if (c == 27 && Pick(0, 99) != 0) c = 'q';  // Esc ends the desktop when no field is edited: rarely
      input(std::string("key ") + static_cast<char>(c), 1);
    } else if (n < 86) {
      input(std::string("key ") + kNamedKeys[Pick(0, sizeof kNamedKeys / sizeof kNamedKeys[0] - 1)], 1);
    } else if (n < 90) {
      const std::string text = kTexts[Pick(0, sizeof kTexts / sizeof kTexts[0] - 1)];
      input("type " + text, text.size());
    } else if (n < 92) {
      LoadRoad(input);
    } else {
      const int ticks = Pick(1, 5);
      input("idle " + std::to_string(ticks), static_cast<uint64_t>(ticks));
    }
  }

  std::string Move(int x, int y) {
    x_ = x, y_ = y;
    return "move " + std::to_string(x) + " " + std::to_string(y);
  }

  // The whole road through the load dialog: the menu opened where the
  // pointer is, "Load", the dialog focused, its field, a name, RUN.
  template <typename Input>
  void LoadRoad(Input& input) {
    const int x = Pick(0, 500), y = Pick(0, 300);
    input(Move(x, y), 1);
    input("press right", 1);
    input("release right", 1);
    input(Move(x + 20, y + 14), 1);
    input("press left", 1);
    input("release left", 1);
    for (const auto& spot : {kSpots[19], kSpots[20]}) {
      input(Move(spot[0], spot[1]), 1);
      input("press left", 1);
      input("release left", 1);
    }
    const std::string name = kTexts[Pick(0, 4)];
    input("type " + name, name.size());
    input("idle 10", 10);
    input(Move(kSpots[21][0], kSpots[21][1]), 1);
    input("press left", 1);
    input("idle 1", 1);
    input("release left", 1);
  }

  std::mt19937 random_;
  int x_ = 320, y_ = 175, menuX_ = 0, menuY_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const uint64_t events = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1000000;
  const unsigned seed = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 1;
  fuzzsupport::MakeScratchFolder();
  fuzzsupport::WriteDesktopFiles();
  Generator generator(seed);

  uint64_t played = 0, dumpsChecked = 0, scripts = 0, shutDowns = 0, dumpsAfterLoading = 0;
  std::vector<std::string> violations;
  auto report = [&](const std::string& where, const std::vector<std::string>& found) {
    for (const std::string& v : found) {
      if (violations.size() < 20) std::fprintf(stderr, "%s: %s\n", where.c_str(), v.c_str());
      violations.push_back(v);
    }
  };
  while (played < events) {
    const Script script = generator.Next();
    headless::Result result;
    {
      fuzzsupport::InScratchFolder in;
      result = headless::RunScript(script.text, headless::Options{});
    }
    ++scripts;
    if (result.end == "shutdown") ++shutDowns;
    const std::string where = "seed " + std::to_string(seed) + " script " + std::to_string(scripts);
    if (result.exitCode != 0) report(where, {"the run ended with " + std::to_string(result.exitCode) + ": " + result.error});
    for (uint64_t tick : script.entryTicks)
      if (tick <= result.ticks) ++played;
    report(where + " end", testsupport::Violations(testsupport::Moment::InPoll));
    for (int d = 0; d < script.dumps; ++d) {
      const std::filesystem::path path = fuzzsupport::scratchFolder / ("dump-" + std::to_string(d) + ".json");
      if (!std::filesystem::exists(path)) break;  // the run ended before this dump
      std::ifstream in(path);
      const nlohmann::json dump = nlohmann::json::parse(in);
      report(where + " dump " + std::to_string(d), testsupport::DumpViolations(dump));
      if (dump["programLineCount"].get<int>() > 0) ++dumpsAfterLoading;
      ++dumpsChecked;
      std::filesystem::remove(path);
    }
  }
  std::printf("soak seed %u: %llu scripts (%llu ended by a shutdown), %llu input events played, %llu state dumps "
              "checked (%llu after a program loaded), %zu violations\n",
              seed, static_cast<unsigned long long>(scripts), static_cast<unsigned long long>(shutDowns),
              static_cast<unsigned long long>(played), static_cast<unsigned long long>(dumpsChecked),
              static_cast<unsigned long long>(dumpsAfterLoading), violations.size());
  return violations.empty() ? 0 : 1;
}
