// A small fixture for the interaction tests: the demo desktop as the real
// start-up leaves it, and a list of input states fed to the machine one per mouse
// poll, so that main-loop turns and the busy loops inside them see a press,
// a move or a key exactly where the list says.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "interact/interact.h"
#include "machine/machine.h"
#include "model/model.h"
#include "mainloop/mainloop.h"
#include "services/state.h"
#include "support/startup.h"

namespace desk {

using Screen = std::array<uint8_t, machine::kScreenWidth * machine::kScreenHeight>;

constexpr int kActiveTitle = testsupport::kActiveTitle, kInactiveTitle = testsupport::kInactiveTitle,
              kDesktop = testsupport::kDesktop;
constexpr int kLeft = 1;  // mouse button bits
constexpr int kUp = 0;

// One poll's input: where the pointer is, which buttons are down, and a key
// that arrives for this poll. `snap` names a copy of the screen taken before
// this input is applied, that is, as everything before it left the screen.
struct Input {
  int x, y, buttons;
  std::string key = "";
  std::string snap = "";
};

// Keys as the keyboard delivers them: one character, or a zero byte and a scan code.
inline std::string Key(char c) { return std::string(1, c); }
inline std::string Extended(uint8_t scanCode) { return std::string{'\0', static_cast<char>(scanCode)}; }

// The screen pixels in which two screens differ, as "x,y" texts (empty when equal).
inline std::vector<std::string> Differences(const Screen& a, const Screen& b) {
  std::vector<std::string> out;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) out.push_back(std::to_string(i % machine::kScreenWidth) + "," +
                                    std::to_string(i / machine::kScreenWidth));
  return out;
}

// A rectangle of the screen, row by row, for comparing one widget's pixels.
inline std::vector<uint8_t> Region(int x1, int y1, int x2, int y2) {
  std::vector<uint8_t> out;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) out.push_back(machine::PixelAt(x, y));
  return out;
}

class Desk : public ::testing::Test {
 protected:
  // The desktop as start-up leaves it (tests/support/startup.h).
  void SetUp() override { testsupport::StartDesktop(); }

  void TearDown() override { machine::machine.pollHook = nullptr; }

  // Runs main-loop turns until the inputs are used up; the poll after the
  // last one ends the run. Returns how the program ended.
  machine::EndReason Play(std::vector<Input> inputs) {
    inputs_ = std::move(inputs);
    next_ = 0;
    machine::machine.pollHook = &Desk::Feed;
    machine::machine.pollUser = this;
    try {
      for (;;) egadesk::MainLoopTurn();
    } catch (const machine::ProgramEnd& end) {
      machine::machine.pollHook = nullptr;
      return end.reason;
    }
  }

  static Screen Now() { return machine::machine.pixels; }
  static int Pixel(int x, int y) { return machine::PixelAt(x, y); }
  const Screen& Snap(const std::string& name) { return snaps_.at(name); }

  // A press at (x, y) that is held for `held` polls and then released there.
  static std::vector<Input> Click(int x, int y, int held = 2) {
    std::vector<Input> out(static_cast<size_t>(held), Input{x, y, kLeft});
    out.push_back({x, y, kUp});
    return out;
  }
  static std::vector<Input> Then(std::vector<Input> a, const std::vector<Input>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  static std::vector<Input> Type(const std::vector<std::string>& keys, int x = 639, int y = 0) {
    std::vector<Input> out;
    for (const std::string& k : keys) out.push_back({x, y, kUp, k});
    return out;
  }

 private:
  static void Feed(void* user) {
    Desk& self = *static_cast<Desk*>(user);
    if (self.next_ >= self.inputs_.size()) machine::EndProgram(machine::EndReason::HostEnd, 0);
    const Input& in = self.inputs_[self.next_++];
    if (!in.snap.empty()) self.snaps_[in.snap] = machine::machine.pixels;
    machine::HostMouseMove(in.x, in.y);
    machine::HostMouseButtons(in.buttons);
    if (in.key.size() == 2 && in.key[0] == '\0')
      machine::HostPushKey(0, static_cast<uint8_t>(in.key[1]));
    else if (!in.key.empty())
      machine::HostPushKey(static_cast<uint8_t>(in.key[0]), 0);
  }

  std::vector<Input> inputs_;
  size_t next_ = 0;
  std::map<std::string, Screen> snaps_;
};

}  // namespace desk
