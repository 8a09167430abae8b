// The state dump, as the runner's `state` entry and --state, the window's
// --state and the tests take it: the end, the ticks, the system's globals
// and tables, the program lines, the mouse and the screen, in JSON. Its
// fields are a public interface (docs/runner.md lists them): they only grow.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {

// `end` is "script", "shutdown", "stop", "closed" or "" while the run goes
// on (written as null).
nlohmann::json StateJson(std::string_view end, uint64_t ticks);

// The dump's globals, as StateJson writes them.
nlohmann::json GlobalsJson();

// The dump's seven tables, in the order it writes them, for a host that
// follows them a slot at a time and tells only what changed: each one's
// name and slots (1 to `slots`), a slot's item as StateJson writes it, and
// a fingerprint of that slot's record and string.
struct DumpTable {
  const char* name;
  int slots;
  nlohmann::json (*item)(int slot);
  uint64_t (*fingerprint)(int slot);
};
std::span<const DumpTable> DumpTables();

// A fingerprint of the system's globals and tables (not the mouse, the
// keys, the screen or the text of the line written, which comes with its
// count), cheap beside StateJson: a host that follows the
// tables compares it with the last one before it makes a dump.
uint64_t TablesFingerprint();

// The dump written to `path` as WriteWholeFile writes, two-space indented
// with a closing line end.
Error WriteState(const std::string& path, std::string_view end, uint64_t ticks);

}  // namespace hosts
