// What the front end hands the core as content, as the working folder the
// desktop runs in: a folder, or a file in one (a program file, KAV.CFG),
// meaning its folder; with no content the person's own folder, made from
// the installed examples the first time, as `--home` makes it.
#pragma once

#include <filesystem>
#include <string>

#include "hosts/common/error.h"

namespace retrohost {

// The examples installed with the core: share/egadesk seen from the
// folder the core's file lies in, so an installation works under any prefix.
std::filesystem::path ExamplesBesideCore();

// The working folder for a content path ("" for no content), `folder`,
// opened for the run as `fd`; an error saying why in words for the person
// ("/x is not a folder the desktop can run in: it holds no KAV.CFG").
hosts::Error OpenWorkingFolder(const std::string& contentPath, const std::filesystem::path& examples,
                               std::filesystem::path& folder, int& fd);

}  // namespace retrohost
