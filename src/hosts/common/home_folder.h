// The person's own working folder that `--home` runs in: made from the
// examples installed with the programs the first time, and from then on the
// person's alone.
#pragma once

#include <filesystem>
#include <string>

#include "hosts/common/error.h"

namespace hosts {

// $XDG_DATA_HOME/egadesk, or ~/.local/share/egadesk where XDG_DATA_HOME is
// unset, empty or not absolute. ~ is $HOME, or the account's home folder
// where HOME is unset. An error when there is no home at all.
Error HomeFolderPath(std::filesystem::path& folder);

// The examples installed beside the running program: share/egadesk seen
// from its bin/ folder, so an installation works under any prefix.
std::filesystem::path InstalledExamples();

// The examples a first start fills the folder from: the installed ones, or,
// for a program run where it was built (nothing installed beside it), the
// examples of the checkout it was built from.
std::filesystem::path ExamplesToFillFrom();

// Makes `folder` a copy of the files in `examples` when it does not exist
// yet; a folder that exists is left exactly as it is, so files the person
// changed or removed stay changed or removed. The copy is made beside it and
// renamed into place, so an interrupted first start leaves no half-filled
// folder behind (and the next start removes such a copy). An error when
// `folder` is not a folder, when there are no examples to fill it from (it
// says where it looked), or when the copy fails.
Error FillHomeFolder(const std::filesystem::path& folder, const std::filesystem::path& examples);

// HomeFolderPath, then FillHomeFolder from ExamplesToFillFrom.
Error PrepareHomeFolder(std::filesystem::path& folder);

// Makes `folder` the working folder ("" leaves the current one).
Error EnterWorkingFolder(const std::string& folder);

}  // namespace hosts
