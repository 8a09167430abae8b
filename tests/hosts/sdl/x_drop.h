// A file dropped onto a window as a file manager drops it, by the X
// drag-and-drop protocol. Apart from the tests that use it, since the X
// headers' macros (None, Status, Bool) clash with GoogleTest's names.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Drops `file` onto the window `target` at display point (x, y): the drag
// enters, moves there, is accepted and dropped; the file's name goes over as
// a text/uri-list selection, and the target says when it has finished. True
// once it has, within ten seconds.
bool DropFile(const std::string& display, unsigned long target, int x, int y, const std::filesystem::path& file);

}  // namespace testsupport
