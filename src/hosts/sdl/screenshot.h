// Ctrl+F5: the screen saved as a palette PNG in the current folder.
#pragma once

#include <string>

namespace sdlhost {

constexpr int kMaxScreenshots = 9999;

// "egadesk-0001.png" for 1, and so on.
std::string ScreenshotName(int number);

// Saves the screen under the first free name; an earlier file is never
// overwritten, since the finished file takes the name only if it is free.
// On success `saved` holds the name; otherwise `error` says why.
bool SaveScreenshot(std::string& saved, std::string& error);

}  // namespace sdlhost
