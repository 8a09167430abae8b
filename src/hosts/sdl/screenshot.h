// Ctrl+F5: the screen saved as a palette PNG in the current folder.
#pragma once

#include <string>

#include "hosts/common/error.h"

namespace sdlhost {

constexpr int kMaxScreenshots = 9999;

// "egadesk-0001.png" for 1, and so on.
std::string ScreenshotName(int number);

// Saves the screen under the first free name; an earlier file is never
// overwritten, since the finished file takes the name only if it is free.
// On success `saved` holds the name.
hosts::Error SaveScreenshot(std::string& saved);

}  // namespace sdlhost
