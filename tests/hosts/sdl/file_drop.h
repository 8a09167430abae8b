// Drops a file onto a window as a file manager does, through the X drag and
// drop protocol (XDND): the test process is the drag's source.
#pragma once

#include <string>

namespace testsupport {

// Drags `path` over the X window `window` of `display` and drops it there,
// handing the file over as a file:// URI when the window asks for it. False
// with `error` set when the window never took it.
bool DropFileOnto(const std::string& display, unsigned long window, const std::string& path, std::string& error);

}  // namespace testsupport
