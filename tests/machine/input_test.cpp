// The mouse driver behind the four-register call, and the BIOS keyboard
// buffer.
#include <string>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

using namespace machine;

struct Registers {
  int16_t ax = 0, bx = 0, cx = 0, dx = 0;
};

Registers Call(int16_t ax, int16_t cx = 0, int16_t dx = 0) {
  Registers r{ax, 0, cx, dx};
  MouseCall(r.ax, r.bx, r.cx, r.dx);
  return r;
}

class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMachine();
    Call(0);
  }
};

TEST_F(Mouse, ResetAnswersMinusOneAndHidesThePointer) {
  Call(1);
  ASSERT_TRUE(PointerVisible());
  Registers r = Call(0);
  EXPECT_EQ(r.ax, -1);
  EXPECT_EQ(r.bx, 2);  // two buttons
  EXPECT_FALSE(PointerVisible());
  Registers at = Call(3);
  EXPECT_EQ(at.cx, kScreenWidth / 2);
  EXPECT_EQ(at.dx, kScreenHeight / 2);
}

TEST_F(Mouse, WithoutADriverTheRegistersComeBackUnchanged) {
  machine::machine.mouse.installed = false;
  Registers r{0, 5, 6, 7};
  MouseCall(r.ax, r.bx, r.cx, r.dx);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 5);
  EXPECT_EQ(r.cx, 6);
  EXPECT_EQ(r.dx, 7);
}

// Hides nest: the pointer shows only once every hide has been matched, and
// a show never raises the counter above the visible level.
TEST_F(Mouse, VisibilityCounter) {
  struct Step {
    int16_t function;
    bool visible;
  } steps[] = {{1, true}, {2, false}, {2, false}, {1, false}, {1, true},
               {1, true}, {1, true},  {2, false}, {1, true}};
  for (const Step& s : steps) {
    Call(s.function);
    EXPECT_EQ(PointerVisible(), s.visible) << "after function " << s.function;
  }
}

TEST_F(Mouse, ButtonsAndPositionThroughFunctionThree) {
  struct Case {
    int buttons;
    int16_t bx;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}};
  for (const Case& c : cases) {
    HostMouseButtons(c.buttons);
    HostMouseMove(17, 42);
    Registers r = Call(3);
    EXPECT_EQ(r.ax, 3);
    EXPECT_EQ(r.bx, c.bx);
    EXPECT_EQ(r.cx, 17);
    EXPECT_EQ(r.dx, 42);
  }
}

TEST_F(Mouse, RangeHoldsThePointerAndItsMoves) {
  Call(7, 100, 200);
  Call(8, 300, 50);  // minimum and maximum in either order
  Registers r = Call(3);
  EXPECT_EQ(r.cx, 200);  // the centre (320, 175) is pulled into the range
  EXPECT_EQ(r.dx, 175);
  HostMouseMove(-5, 400);
  r = Call(3);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 300);
  HostMouseMove(150, 60);
  r = Call(3);
  EXPECT_EQ(r.cx, 150);
  EXPECT_EQ(r.dx, 60);

  Call(0);  // a reset restores the whole screen
  HostMouseMove(639, 0);
  r = Call(3);
  EXPECT_EQ(r.cx, 639);
  EXPECT_EQ(r.dx, 0);
}

TEST_F(Mouse, PollHookRunsOnEveryPositionReadOnly) {
  int polls = 0;
  machine::machine.pollUser = &polls;
  machine::machine.pollHook = [](void* user) {
    ++*static_cast<int*>(user);
    HostMouseMove(9, 9);  // the host feeds input here, seen by the same read
  };
  Call(1);
  Call(2);
  Registers r = Call(3);
  Call(3);
  EXPECT_EQ(polls, 2);
  EXPECT_EQ(r.cx, 9);
}

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(); }
};

TEST_F(Keyboard, KeysComeOutInOrderAsOneOrTwoCharacters) {
  EXPECT_EQ(ReadKey(), "");
  HostPushKey('a', 30);
  HostPushKey(0, kScanUp);
  HostPushKey(27, 1);
  HostPushKey(0, kScanF1 + 9);  // F10
  HostPushKey(13, 28);
  EXPECT_EQ(ReadKey(), "a");
  EXPECT_EQ(ReadKey(), std::string("\0\x48", 2));  // 72
  EXPECT_EQ(ReadKey(), "\x1b");
  EXPECT_EQ(ReadKey(), std::string("\0\x44", 2));  // 68
  EXPECT_EQ(ReadKey(), "\r");
  EXPECT_EQ(ReadKey(), "");
}

TEST_F(Keyboard, AFullBufferDropsFurtherKeys) {
  for (int i = 0; i < 20; ++i) HostPushKey(static_cast<uint8_t>('A' + i), 0);
  std::string got;
  for (std::string k = ReadKey(); !k.empty(); k = ReadKey()) got += k;
  EXPECT_EQ(got, "ABCDEFGHIJKLMNO");  // 15 keys
  HostPushKey('z', 0);  // room again once read
  EXPECT_EQ(ReadKey(), "z");
}

}  // namespace
