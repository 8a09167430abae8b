// Host input on its way to the mouse driver and the keyboard buffer: order,
// the shortest button state, the press position, and keys that wait for room
// instead of being lost.
#include "hosts/common/input_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/machine.h"

namespace hosts {
namespace {

using std::chrono::milliseconds;

// A 960 x 720 host area: 1.5 points per column, 720/350 points per line.
const Size kArea{960, 720};
const Point kCentre{480, 360};
// The tests hand ApplySteps made-up times counted from here, so the hold time is checked to the
// millisecond without sleeping.
const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);

class InputQueueTest : public ::testing::Test {
 protected:
  // The machine is one global object, so without this a button, position or key left by one test
  // would reach the next.
  void SetUp() override { machine::ResetMachine(); }
  bool Apply(Clock::time_point at) { return ApplySteps(queue_, at, kArea, kArea); }
  int Buttons() const { return machine::machine.mouse.buttons; }
  Point Position() const { return {machine::machine.mouse.x, machine::machine.mouse.y}; }
  InputQueue queue_;
};

TEST_F(InputQueueTest, AQuickClickStaysDownForTheHoldTime) {
  QueueButton(queue_, kCentre, kLeftBit, true);
  QueueButton(queue_, kCentre, kLeftBit, false);
  EXPECT_TRUE(Apply(t0));
  EXPECT_EQ(Buttons(), kLeftBit);
  EXPECT_EQ(NextStepDue(queue_), t0 + kButtonHold);
  Apply(t0 + kButtonHold - milliseconds(1));
  EXPECT_EQ(Buttons(), kLeftBit) << "released before the system could act on the press";
  EXPECT_TRUE(Apply(t0 + kButtonHold));
  EXPECT_EQ(Buttons(), 0);
  EXPECT_TRUE(queue_.steps.empty());
  // The largest time point means that nothing is waiting.
  EXPECT_EQ(NextStepDue(queue_), Clock::time_point::max());
}

TEST_F(InputQueueTest, ThePressIsReadWhereItHappenedAndLaterMovesFollow) {
  QueueMove(queue_, {0, 0});
  QueueButton(queue_, kCentre, kLeftBit, true);
  QueueMove(queue_, {959, 719});
  // One call takes the first move and the press, then stops, so the press is read at 480 / 1.5 =
  // 320 and 360 * 350 / 720 = 175. The last move stays queued for the next call, even at the same
  // time.
  Apply(t0);
  EXPECT_EQ(Buttons(), kLeftBit);
  EXPECT_EQ(Position(), (Point{320, 175}));
  EXPECT_TRUE(queue_.overPicture);
  Apply(t0);
  EXPECT_EQ(Position(), (Point{639, 349}));
}

TEST_F(InputQueueTest, MovesBehindAHeldBackReleaseWait) {
  QueueButton(queue_, {0, 0}, kLeftBit, true);
  QueueButton(queue_, {0, 0}, kLeftBit, false);
  QueueMove(queue_, {959, 719});
  Apply(t0);
  Apply(t0 + milliseconds(5));
  EXPECT_EQ(Position(), (Point{0, 0})) << "a move overtook the release";
  // The release falls due here; the move behind it may need a second call, as after a press. 959 /
  // 1.5 and 719 * 350 / 720 are cut to 639 and 349.
  Apply(t0 + kButtonHold);
  Apply(t0 + kButtonHold);
  EXPECT_EQ(Buttons(), 0);
  EXPECT_EQ(Position(), (Point{639, 349}));
}

TEST_F(InputQueueTest, BothButtonsInTheirOrder) {
  QueueButton(queue_, kCentre, kLeftBit, true);
  QueueButton(queue_, kCentre, kRightBit, true);
  QueueButton(queue_, kCentre, kLeftBit, false);
  QueueButton(queue_, kCentre, kRightBit, false);
  const int expected[] = {kLeftBit, kLeftBit | kRightBit, kRightBit, 0};
  Clock::time_point at = t0;
  for (int buttons : expected) {
    Apply(at);
    EXPECT_EQ(Buttons(), buttons);
    // Each call changes one button, a hold time apart: left down at t0, right down one hold later,
    // left up after two, right up after three.
    at += kButtonHold;
  }
  EXPECT_TRUE(queue_.steps.empty());
}

TEST_F(InputQueueTest, ReleasingLetsGoOfHeldButtonsOnce) {
  ReleaseButtons(queue_);  // nothing held: nothing to let go
  EXPECT_TRUE(queue_.steps.empty());
  QueueButton(queue_, kCentre, kRightBit, true);
  // The press has not been applied yet, but it counts as held once queued, so a release is queued
  // behind it.
  ReleaseButtons(queue_);
  Apply(t0);
  EXPECT_EQ(Buttons(), kRightBit);
  Apply(t0 + kButtonHold);
  EXPECT_EQ(Buttons(), 0);
  // The release that follows once the input is back changes nothing.
  QueueButton(queue_, kCentre, kRightBit, false);
  Apply(t0 + kButtonHold + milliseconds(1));
  EXPECT_EQ(Buttons(), 0);
  EXPECT_TRUE(queue_.steps.empty());
}

TEST_F(InputQueueTest, PositionsBesideThePictureLandOnItsEdge) {
  // A 1200 x 720 area: the picture is 960 x 720 with 120-point bars.
  const Size wide{1200, 720};
  QueueMove(queue_, {10, 360});
  ApplySteps(queue_, t0, wide, wide);
  EXPECT_EQ(Position(), (Point{0, 175}));
  EXPECT_FALSE(queue_.overPicture);
  QueueMove(queue_, {1190, 0});
  ApplySteps(queue_, t0, wide, wide);
  EXPECT_EQ(Position(), (Point{639, 0}));
}

TEST_F(InputQueueTest, TypedTextWaitsForRoomInTheKeyboardBuffer) {
  const std::string typed = "ABCDEFGHIJKLMNOPQRST";  // 20 keys; the buffer holds 15
  QueueText(queue_, typed);
  Apply(t0);
  std::string read;
  for (std::string key; !(key = machine::ReadKey()).empty();) read += key;
  EXPECT_EQ(read, typed.substr(0, 15));
  // Reading made room, so the five keys still queued go in now; no time has to pass.
  Apply(t0);
  for (std::string key; !(key = machine::ReadKey()).empty();) read += key;
  EXPECT_EQ(read, typed);
}

TEST_F(InputQueueTest, KeysAndTextInTheirOrder) {
  QueueText(queue_, "a\xC3\xA9");
  QueueKey(queue_, PcKeyFor(NamedKey::Enter));
  QueueKey(queue_, PcKeyFor(NamedKey::F1));
  Apply(t0);
  // F1 has no character and is read as two bytes, zero and its scan code 59, which is ';'. The
  // length 2 is needed because a plain literal would end at the zero. The last, empty string shows
  // that nothing follows.
  const std::string expected[] = {"a", "\x82", "\r", std::string("\0;", 2), ""};
  for (const std::string& key : expected) EXPECT_EQ(machine::ReadKey(), key);
}

}  // namespace
}  // namespace hosts
