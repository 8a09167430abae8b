// A kept desktop: a state file is a script (the session that made the
// desktop, as the recorder writes it) whose first line names the format and
// its version, "# egadesk state 1 ...". Every input is deterministic, so
// playing it gives the very screen and tables the session ended on. To any
// reader the line is a comment, so every host plays a state as a script; a
// state of a later version is refused where the script is parsed.
#pragma once

#include <string>
#include <string_view>

#include "hosts/common/error.h"

namespace hosts {

// The version this egadesk writes and the highest it reads.
constexpr int kStateVersion = 1;

// The first line of a state file, with its line feed.
std::string StateHeader();

// A script's first line read as a state header: 0 when the text is no
// state, -1 when the line starts as one but gives no version number.
int StateVersion(std::string_view text);

// An error when this egadesk cannot play the text as a state: "a state of
// version 2, written by a later egadesk; this one reads states up to
// version 1". None for a state of a version it reads, or no state at all.
Error CheckStateVersion(std::string_view text);

class ScriptPlayer;

// Loads a kept state or session into the player: an error when it cannot
// be parsed or holds captures, which would write files as it plays.
Error LoadState(std::string_view text, ScriptPlayer& player);

// Plays the script in full from a machine reset, in-process as the runner
// does: an error when it cannot be parsed, holds captures (which would
// write files), needs a file the working folder holds otherwise, or the
// desktop shuts down or stops before its end. Leaves
// the machine as the trial left it (reset it before the real run).
Error TryPlaying(std::string_view text);

}  // namespace hosts
