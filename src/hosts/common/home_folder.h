// The person's own working folder that `--home` runs in: made from the
// examples installed with the programs the first time, and from then on the
// person's alone.
#pragma once

#include <filesystem>
#include <string>

namespace hosts {

// $XDG_DATA_HOME/egadesk, or ~/.local/share/egadesk where XDG_DATA_HOME is
// unset, empty or not absolute. ~ is $HOME, or the account's home folder
// where HOME is unset. False with `error` set when there is no home at all.
bool HomeFolderPath(std::filesystem::path& folder, std::string& error);

// The examples installed beside the running program: share/egadesk seen
// from its bin/ folder, so an installation works under any prefix.
std::filesystem::path InstalledExamples();

// Makes `folder` a copy of the files in `examples` when it does not exist
// yet; a folder that exists is left exactly as it is, so files the person
// changed or removed stay changed or removed. The copy is made beside it and
// renamed into place, so an interrupted first start leaves no half-filled
// folder behind (and the next start removes such a copy). False with `error` set when `folder` is not a folder, when
// there are no examples to fill it from, or when the copy fails.
bool FillHomeFolder(const std::filesystem::path& folder, const std::filesystem::path& examples, std::string& error);

// HomeFolderPath, then FillHomeFolder from InstalledExamples.
bool PrepareHomeFolder(std::filesystem::path& folder, std::string& error);

}  // namespace hosts
