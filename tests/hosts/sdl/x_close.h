// A window closed as a window manager closes it: the WM_DELETE_WINDOW
// message of the ICCCM, the close button of a title bar. Apart from the
// tests that use it, since the X headers' macros clash with GoogleTest's.
#pragma once

#include <string>

namespace testsupport {

// Sends the message to the window `target`; false when the display cannot
// be reached.
bool CloseAsWindowManager(const std::string& display, unsigned long target);

}  // namespace testsupport
