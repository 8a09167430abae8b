// What the desktop does without showing anything of it, which a host says
// in words (on standard error, on the page's status line).
#pragma once

#include <string>

namespace hosts {

// "Load" chosen while all 20 window slots are taken opens nothing. The
// words to say when that happened since the last call, else "". `seen`
// keeps the count already said; a desktop started afresh counts from 0.
std::string LoadWithoutRoom(int& seen);

}  // namespace hosts
