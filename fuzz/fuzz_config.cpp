// Fuzz target for KAV.CFG: the bytes are the file, then the desktop starts.
// The start must be clean, with the three colours drawn by the rule (the low
// 8 bits of the rounded whole number, above 15 drawn as 15) and every
// invariant holding, or one of the documented stops with its message, and
// the checker saying an error for exactly those.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "hosts/common/program_check.h"
#include "support/invariants.h"
#include "hosts/headless/runner.h"
#include "machine/machine.h"
#include "services/state.h"

namespace {

using egadesk::g;

// The colour a number read from the file is drawn in, worked out apart from
// the display's own rounding: a whole number's low 8 bits (fmod is exact),
// above 15 drawn as 15. A value of 2^53 or more is too large for its halves
// to round, and is drawn as 15, as is an infinity; not a number gives 0.
int ExpectedColour(double value) {
  if (std::isnan(value)) return 0;
  if (!(std::fabs(value) < 9007199254740992.0)) return 15;
  double low = std::fmod(std::nearbyint(value), 256.0);
  if (low < 0) low += 256.0;
  return std::min(static_cast<int>(low), 15);
}

void CheckColourAt(double value, int x, int y, const char* what) {
  fuzzsupport::Check(machine::PixelAt(x, y) == ExpectedColour(value), what);
}

bool IsDocumentedStop(const std::string& output) {
  if (output == "File not found\n" || output == "Input past end of file\n") return true;
  const std::string prefix = "KAV.CFG: \"", suffix = "\" is not a number\n";
  return output.size() >= prefix.size() + suffix.size() && output.compare(0, prefix.size(), prefix) == 0 &&
         output.compare(output.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::MakeScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::WriteScratchFile("KAV.CFG", std::string_view(reinterpret_cast<const char*>(data), size));
  headless::Result result;
  {
    fuzzsupport::InScratchFolder in;
    result = headless::RunScript("", headless::Options{});  // no input: the run ends at the main loop's first poll
  }
  // The checker gives an error exactly for a file the desktop stops on.
  const hosts::CheckReport report =
      hosts::CheckConfiguration(std::string_view(reinterpret_cast<const char*>(data), size));
  const bool error = std::any_of(report.findings.begin(), report.findings.end(),
                                 [](const hosts::Finding& f) { return f.severity == hosts::Severity::Error; });
  fuzzsupport::Check(error == (result.end == "stop"), "the checker's error is the start-up's stop");
  if (result.end == "stop") {
    fuzzsupport::Check(result.exitCode == 1, "a stop exits with 1");
    fuzzsupport::Check(IsDocumentedStop(result.output), "a stop prints one of the documented messages");
    return 0;
  }
  fuzzsupport::Check(result.end == "script" && result.exitCode == 0, "the start is clean");
  fuzzsupport::AbortOnViolations(testsupport::Violations(testsupport::Moment::AtRest));
  // A desktop pixel, and a pixel of the active (1) and an inactive (2)
  // demo window's title bar between its border and its text.
  CheckColourAt(g.desktopColour, 0, 0, "the desktop colour");
  CheckColourAt(g.activeTitleColour, 90, 53, "the active title colour");
  CheckColourAt(g.inactiveTitleColour, 240, 103, "the inactive title colour");
  return 0;
}
