// The core under a small front end of the tests' own, for what RetroArch's
// command line cannot drive: each input case is compared with the runner's
// screen for the same input, the pointer drawn over both.
#include <gtest/gtest.h>

#include "hosts/libretro/support.h"

namespace coretest {
namespace {

TEST(CoreFrames, TheDemoDesktopAfterFramesIsTheRunnersAfterAsManyPolls) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  front.Run(5);
  ASSERT_EQ(front.width, 640u);
  ASSERT_EQ(front.height, 350u);
  EXPECT_EQ(front.frame, RunnerPicture(folder.path, "idle 5\n"));
}

TEST(CoreStates, AStateLoadedAgainShowsTheScreenItWasSavedAt) {
  ScratchFolder folder;
  FrontEnd front;
  ASSERT_TRUE(front.Load(folder.path.c_str()));
  front.Run(120);
  std::string state = front.Serialize();
  ASSERT_FALSE(state.empty());
  Picture saved = front.frame;
  ASSERT_TRUE(front.Unserialize(state));
  front.Run();
  EXPECT_EQ(front.frame, saved);
}

}  // namespace
}  // namespace coretest
