// The core's own parts that need no front end.
#include <gtest/gtest.h>

#include "hosts/libretro/saved_state.h"

namespace retrohost {
namespace {

// A state saved in the middle of a click: the release still waits in the
// queue for the press's hold to pass, and keys wait behind it.
TEST(SavedState, ValuesAndQueuedInputComeBackWithTheRecordingPastPadding) {
  CoreValues values;
  values.frame = 1234;
  values.devices.place = {17, 401};
  values.devices.pointerX = -300, values.devices.pointerY = 0x7FFF;
  values.devices.buttons = hosts::kLeftBit;
  values.devices.keys[70] = values.devices.keys[kPolledKeys - 1] = true;
  values.devices.callbackKeys = true;
  hosts::QueueButton(values.input, {5, 6}, hosts::kLeftBit, false);
  hosts::QueueKey(values.input, hosts::PcKey{'x', 0});
  values.input.lastButtonChange = FrameTime(1233);
  const std::string recording = "# a recording\nmove 1 2\n+ press left\nidle 7\n";

  std::string bytes = EncodeState(values, recording);
  bytes.append(4096, '\0');  // the front end's buffer is larger than the state
  CoreValues read;
  std::string readRecording;
  hosts::Error error = DecodeState({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, read, readRecording);
  ASSERT_FALSE(error) << error.Message();
  EXPECT_EQ(readRecording, recording);
  EXPECT_EQ(read.frame, values.frame);
  EXPECT_EQ(read.devices.place, values.devices.place);
  EXPECT_EQ(read.devices.pointerX, values.devices.pointerX);
  EXPECT_EQ(read.devices.pointerY, values.devices.pointerY);
  EXPECT_EQ(read.devices.buttons, values.devices.buttons);
  EXPECT_EQ(read.devices.keys, values.devices.keys);
  EXPECT_TRUE(read.devices.callbackKeys);
  EXPECT_EQ(read.input.queuedButtons, values.input.queuedButtons);
  EXPECT_EQ(read.input.lastButtonChange, values.input.lastButtonChange);
  ASSERT_EQ(read.input.steps.size(), values.input.steps.size());
  for (size_t i = 0; i < read.input.steps.size(); ++i) {
    const hosts::Step &a = read.input.steps[i], &b = values.input.steps[i];
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.point, b.point);
    EXPECT_EQ(a.buttons, b.buttons);
    EXPECT_EQ(a.key, b.key);
  }
}

// A release waits kButtonHold after the press at the frame rate: at 60
// frames a second, two frames.
TEST(SavedState, FrameTimeHoldsAPressForTwoFrames) {
  EXPECT_LT(FrameTime(11) - FrameTime(10), hosts::kButtonHold);
  EXPECT_GE(FrameTime(12) - FrameTime(10), hosts::kButtonHold);
  EXPECT_GE(FrameTime(1) - hosts::Clock::time_point{}, hosts::kButtonHold) << "a press at the first frame waits";
}

}  // namespace
}  // namespace retrohost
