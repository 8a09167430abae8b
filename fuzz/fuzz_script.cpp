// Fuzz target for the runner's scripts: the bytes are a script, played to
// its end on the demo desktop with a few program files in the folder. The
// run must end as documented (the script's end, a shutdown, a refused line
// with its number, or a start-up stop on a KAV.CFG the script carries), and every invariant that holds inside a poll must
// hold where it ended. The files a script's `file` entries carry are laid
// over the folder for the play only: the folder must hold what it held.
//
// One run's cost is bounded: scripts whose input entries add up to more
// than kTickBound ticks (an idle counts its ticks, a type its bytes, every
// other input entry one), or that hold more than kCaptureBound captures,
// are passed over. Captures may only name files in the folder, and what
// they write is removed after the run.
#include <cctype>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "support/invariants.h"
#include "hosts/script/script.h"
#include "hosts/headless/runner.h"

namespace {

constexpr uint64_t kTickBound = 10000;
constexpr int kCaptureBound = 4;

void WriteFolder() { fuzzsupport::WriteDesktopFiles(); }

using hosts::Lower;
using hosts::NextWord;

// What a script may cost: its ticks, its captures, and whether a capture
// names a file outside the folder.
struct Cost {
  uint64_t ticks = 0;
  int captures = 0;
  bool outside = false;
  bool carries = false;        // it holds a `file` entry
  bool carriesConfig = false;  // one for KAV.CFG
};

Cost CostOf(std::string_view script) {
  Cost cost;
  // The runner skips a byte-order mark at the start, so the first entry's
  // word stands after it.
  if (script.starts_with("\xEF\xBB\xBF")) script.remove_prefix(3);
  while (!script.empty()) {
    const size_t end = script.find('\n');
    std::string_view rest = script.substr(0, end);
    script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    const std::string name = Lower(NextWord(rest));
    if (name == "idle") {
      uint64_t n = 0;
      std::string_view word = NextWord(rest);
      std::from_chars(word.data(), word.data() + word.size(), n);
      cost.ticks += std::min(n, kTickBound + 1);
    } else if (name == "type") {
      cost.ticks += rest.size();
    } else if (name == "snap" || name == "state") {
      ++cost.captures;
      const std::string_view file = NextWord(rest);
      if (file.find('/') != std::string_view::npos || file == "-") cost.outside = true;  // "-" is standard output
    } else if (!name.empty()) {
      if (name == "file") {
        cost.carries = true;
        cost.carriesConfig |= Lower(NextWord(rest)) == "kav.cfg";
      }
      ++cost.ticks;
    }
    if (cost.ticks > kTickBound) break;
  }
  return cost;
}

bool StartsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

std::string ScratchFile(const char* name) {
  std::ifstream in(fuzzsupport::scratchFolder / name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder as WriteFolder wrote it: its KAV.CFG and program files, and
// no file for the program that has none.
bool FolderAsWritten() {
  if (ScratchFile("KAV.CFG") != fuzzsupport::kDesktopConfig) return false;
  for (const fuzzsupport::ProgramFile& program : fuzzsupport::kPrograms) {
    std::string name = std::string(program.name) + ".ZEP";
    bool there = std::filesystem::exists(fuzzsupport::scratchFolder / name);
    if (program.content ? !there || ScratchFile(name.c_str()) != program.content : there) return false;
  }
  return true;
}

// Removes what the captures wrote and puts the folder's files back.
void TidyFolder() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(fuzzsupport::scratchFolder, ec))
    std::filesystem::remove_all(entry.path(), ec);
  WriteFolder();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::MakeScratchFolder();
  WriteFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view script(reinterpret_cast<const char*>(data), size);
  const Cost cost = CostOf(script);
  if (cost.ticks > kTickBound || cost.captures > kCaptureBound || cost.outside) return -1;

  headless::Result result;
  {
    fuzzsupport::InScratchFolder in;
    result = headless::RunScript(script, headless::Options{});
  }
  if (cost.carries) fuzzsupport::Check(FolderAsWritten(), "the files a script carries are not written into the folder");
  if (cost.captures > 0) TidyFolder();

  if (result.end.empty()) {  // refused before it ran
    fuzzsupport::Check(result.exitCode == 2 && StartsWith(result.error, "script line "),
                       "a refused script says which line");
    return 0;
  }
  if (result.end == "stop") {
    fuzzsupport::Check(cost.carriesConfig, "only a KAV.CFG the script carries stops the start-up");
    fuzzsupport::Check(result.exitCode == 1, "a start-up stop exits with 1");
    return 0;
  }
  fuzzsupport::Check(result.end == "script" || result.end == "shutdown", "the run ends at the script's end or a shutdown");
  fuzzsupport::Check(result.exitCode == (result.error.empty() ? 0 : 2), "the exit code follows the error");
  fuzzsupport::Check(result.ticks <= cost.ticks + 1, "a run takes no more ticks than its entries");
  fuzzsupport::AbortOnViolations(testsupport::Violations(testsupport::Moment::InPoll));
  return 0;
}
