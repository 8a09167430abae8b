#include "hosts/sdl/screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hosts/common/png_writer.h"

namespace sdlhost {

std::string ScreenshotName(int number) {
  char name[32];
  std::snprintf(name, sizeof name, "egadesk-%04d.png", number);
  return name;
}

bool SaveScreenshot(std::string& saved, std::string& error) {
  for (int number = 1; number <= kMaxScreenshots; ++number) {
    std::string name = ScreenshotName(number);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      error = "cannot write " + name + ": " + std::strerror(errno);
      return false;
    }
    ::close(fd);
    if (!hosts::WriteScreenPng(name, error)) {
      ::unlink(name.c_str());
      return false;
    }
    saved = name;
    return true;
  }
  error = "no free screenshot name left (" + ScreenshotName(kMaxScreenshots) + " exists)";
  return false;
}

}  // namespace sdlhost
