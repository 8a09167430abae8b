// The state dump, as the runner's `state` entry and --state, the window's
// --state and the tests take it: the end, the ticks, the system's globals
// and tables, the program lines, the mouse and the screen, in JSON. Its
// fields are a public interface (docs/runner.md lists them): they only grow.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {

// `end` is "script", "shutdown", "stop", "closed" or "" while the run goes
// on (written as null).
nlohmann::json StateJson(std::string_view end, uint64_t ticks);

// A fingerprint of the system's globals and tables (not the mouse, the
// keys, the screen or the text of the line written, which comes with its
// count), cheap beside StateJson: a host that follows the
// tables compares it with the last one before it makes a dump.
uint64_t TablesFingerprint();

// The dump written to `path` as WriteWholeFile writes, two-space indented
// with a closing line end.
Error WriteState(const std::string& path, std::string_view end, uint64_t ticks);

}  // namespace hosts
