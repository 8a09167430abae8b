// A folder on a file system with no room left: a small tmpfs mounted there
// and filled to the last block. Mounting needs the right to mount (root on
// this machine, not in every container); a test checks Mounted() and skips
// with Why() where it is missing.
//
//   testsupport::FullFolder full(Dir() / "full");
//   if (!full.Mounted()) GTEST_SKIP() << full.Why();
//   ... writes into full.Path() fail with "no space left on device" ...
#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testsupport {

class FullFolder {
 public:
  // Mounts a tmpfs of a few pages at `path`; `keep` lists files (name,
  // content) written before the rest of the room is filled.
  explicit FullFolder(std::filesystem::path path, const std::vector<std::pair<std::string, std::string>>& keep = {})
      : path_(std::move(path)) {
    std::filesystem::create_directories(path_);
    if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      why_ = std::string("cannot mount a small tmpfs here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
    for (const auto& [name, content] : keep) std::ofstream(path_ / name, std::ios::binary) << content;
    Fill();
  }
  ~FullFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  FullFolder(const FullFolder&) = delete;
  FullFolder& operator=(const FullFolder&) = delete;

  bool Mounted() const { return mounted_; }
  const std::string& Why() const { return why_; }
  const std::filesystem::path& Path() const { return path_; }

  // The names in the folder besides the filler, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      if (entry.path().filename() != kFiller) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static constexpr const char* kFiller = "filler";

  // Writes one byte at a time once the big pieces no longer fit, so not a
  // byte of room is left.
  void Fill() {
    int fd = ::open((path_ / kFiller).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    static const char zeros[4096] = {};
    for (size_t piece = sizeof zeros; piece > 0; piece /= 2)
      while (::write(fd, zeros, piece) == static_cast<ssize_t>(piece)) {
      }
    ::close(fd);
  }

  std::filesystem::path path_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace testsupport
