// A saved state: the session's recording, which played back from the
// machine's reset brings the desktop to where it was (the system's time
// is its polls, so the same input at the same polls gives the same
// desktop), and the little the core itself keeps of the devices, the input
// still queued and the frame count. The recording is a script the runner
// plays as well: `egadesk-headless --script` on the part after the header.
//
// Text: a first line naming the format and the length of what follows,
// the core's values one a line, then "recording" and the script. The front
// end may hand back more bytes than were saved (a buffer of the size it
// was told before); the length says where the state ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "hosts/common/error.h"
#include "hosts/common/input_queue.h"
#include "hosts/libretro/front_input.h"

namespace retrohost {

struct CoreValues {
  uint64_t frame = 0;  // frames run, the core's clock
  Devices devices;
  hosts::InputQueue input;
};

std::string EncodeState(const CoreValues& values, std::string_view recording);

// An error saying why when the bytes are not a state this core saved.
hosts::Error DecodeState(std::span<const uint8_t> bytes, CoreValues& values, std::string& recording);

// The time the input queue counts in at `frame`: a second of frames per
// second from a start far enough before the first frame that a button
// change there is not held back.
hosts::Clock::time_point FrameTime(uint64_t frame);
constexpr int kFramesPerSecond = 60;

}  // namespace retrohost
