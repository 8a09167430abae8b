/*
 * Encodes the whole screen in memory before any name is tried, so a failed encoding leaves no file
 * behind.
 */
#include "hosts/sdl/screenshot.h"

#include <cstdio>

#include "hosts/common/output.h"

namespace sdlhost {

std::string ScreenshotName(int number) {
  char name[32];
  // Padded to four digits, enough for kMaxScreenshots.
  std::snprintf(name, sizeof name, "egadesk-%04d.png", number);
  return name;
}

hosts::Error SaveScreenshot(std::string& saved) {
  std::string png;
  if (!hosts::ScreenPng(png)) return hosts::Error("out of memory");
  return hosts::WriteUnderNewName(&ScreenshotName, kMaxScreenshots, "screenshot", png, saved);
}

}  // namespace sdlhost
