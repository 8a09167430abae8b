// What the page's editor asks of the module: the checker's findings for a
// file, and a program run on the desktop as a person runs it, through its
// menu and Load dialog.
#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "hosts/common/program_check.h"
#include "hosts/web/page.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

namespace {

// The stage position (in the page's steps of a CSS pixel, as its moves
// come) whose mapping lands on the screen pixel `at`, as near as the
// picture's size allows: each axis maps on its own.
hosts::Point HostPointFor(hosts::Point at) {
  const hosts::Rect d = hosts::DestinationRect(host.pixels);
  const hosts::Size window{host.points.w * kStepsPerPoint, host.points.h * kStepsPerPoint};
  const hosts::PointerRange range;
  auto land = [&](hosts::Point p) { return hosts::MapPointer(p, window, host.pixels, d, range); };
  hosts::Point guess{
      static_cast<int>((d.x + (at.x + 0.5) * d.w / machine::kScreenWidth) * window.w / std::max(1, host.pixels.w)),
      static_cast<int>((d.y + (at.y + 0.5) * d.h / machine::kScreenHeight) * window.h / std::max(1, host.pixels.h))};
  hosts::Point best = guess;
  for (int dx = -4 * kStepsPerPoint; dx <= 4 * kStepsPerPoint; ++dx)
    if (std::abs(land({guess.x + dx, guess.y}).x - at.x) < std::abs(land({best.x, guess.y}).x - at.x)) best.x = guess.x + dx;
  for (int dy = -4 * kStepsPerPoint; dy <= 4 * kStepsPerPoint; ++dy)
    if (std::abs(land({guess.x, guess.y + dy}).y - at.y) < std::abs(land({guess.x, best.y}).y - at.y)) best.y = guess.y + dy;
  return best;
}

// Loading a program as a person does, through the same queue as the
// person's own mouse and keys: the right button opens the menu where the
// pointer stands, a left click on its second item ("Load", 14 rows below and
// 10 right of where it opened) opens the dialog with its field taking keys;
// Backspace empties what a dialog left open still holds, then the name and
// Enter.
void QueueLoad(const std::string& name) {
  constexpr hosts::Point kMenuAt{500, 200}, kLoadItem{510, 214};
  constexpr int kLongestName = 8;
  hosts::InputQueue& q = host.input;
  hosts::QueueButton(q, HostPointFor(kMenuAt), hosts::kRightBit, true);
  hosts::QueueButton(q, HostPointFor(kMenuAt), hosts::kRightBit, false);
  hosts::QueueButton(q, HostPointFor(kLoadItem), hosts::kLeftBit, true);
  hosts::QueueButton(q, HostPointFor(kLoadItem), hosts::kLeftBit, false);
  for (int i = 0; i < kLongestName; ++i) QueueDomKey(q, "Backspace", false, false, false);
  hosts::QueueText(q, name);
  QueueDomKey(q, "Enter", false, false, false);
}

}  // namespace

}  // namespace webhost

extern "C" {

// What the checker says of the file at `path`, named `name`, as JSON:
// {"findings": [{"line", "column", "severity", "message"}...],
//  "windows": [{"slot", "line", "x1", "y1", "x2", "y2", "title"}...]}.
EMSCRIPTEN_KEEPALIVE const char* web_check(const char* name, const char* path) {
  static std::string text;
  static constexpr const char* kSeverities[] = {"note", "warning", "error"};
  std::string bytes;
  nlohmann::json out = {{"findings", nlohmann::json::array()}, {"windows", nlohmann::json::array()}};
  if (hosts::Error error = hosts::ReadFileToCheck(path, bytes)) {
    out["findings"].push_back({{"line", 0}, {"column", 0}, {"severity", "error"}, {"message", error.Message()}});
  } else {
    hosts::CheckReport report = hosts::CheckFile(name, bytes);
    for (const hosts::Finding& f : report.findings)
      out["findings"].push_back({{"line", f.line}, {"column", f.column},
                                 {"severity", kSeverities[static_cast<int>(f.severity)]}, {"message", f.message}});
    for (const hosts::AnnouncedWindow& w : report.windows)
      out["windows"].push_back({{"slot", w.slot}, {"line", w.line}, {"x1", w.x1}, {"y1", w.y1}, {"x2", w.x2},
                                {"y2", w.y2}, {"title", machine::PrintableWord(w.title, 128)}});
  }
  text = out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.c_str();
}

// Loads the program `name` (what the Load dialog takes) on the desktop as a
// person does, through its menu and Load dialog; "" when the steps are on
// their way, else why not.
EMSCRIPTEN_KEEPALIVE const char* web_run(const char* name) {
  static std::string why;
  why.clear();
  if (webhost::host.ended) why = "the desktop is not running: start it again first";
  else if (hosts::Replaying(webhost::host.replay)) why = "a replay is under way: the desktop takes no other input";
  else if (webhost::host.ownFolder) why = "the desktop works in a link's folder, not yours: Start again first";
  else webhost::QueueLoad(name);
  return why.c_str();
}

}  // extern "C"
