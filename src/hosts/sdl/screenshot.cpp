/*
 * Renders the screen to a PNG in memory, then leaves finding a free numbered name and writing the
 * file to WriteUnderNewName.
 */
#include "hosts/sdl/screenshot.h"

#include <cstdio>

#include "hosts/common/output.h"

namespace sdlhost {

std::string ScreenshotName(int number) {
  char name[32];
  // Pads to four digits: 42 gives egadesk-0042.png.
  std::snprintf(name, sizeof name, "egadesk-%04d.png", number);
  return name;
}

bool SaveScreenshot(std::string& saved, std::string& error) {
  std::string png;
  if (!hosts::ScreenPng(png)) {
    error = "out of memory";
    return false;
  }
  return hosts::WriteUnderNewName(&ScreenshotName, kMaxScreenshots, "screenshot", png, saved, error);
}

}  // namespace sdlhost
