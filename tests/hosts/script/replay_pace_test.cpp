// The pace of a replay that a person watches, the same in the window and
// the page.
#include <gtest/gtest.h>

#include "hosts/script/replay_pace.h"

namespace {

using hosts::ReplayPace;

TEST(ReplayPaceTest, WaitsOfARecordingAreKeptAndAScriptWithoutThemStepsAtAPersonsPace) {
  EXPECT_EQ(hosts::PaceOf(true, false), ReplayPace::Recorded);
  EXPECT_EQ(hosts::PaceOf(false, false), ReplayPace::Stepped);
  EXPECT_EQ(hosts::PaceOf(true, true), ReplayPace::Fast);
  EXPECT_EQ(hosts::PaceOf(false, true), ReplayPace::Fast);

  struct Case {
    ReplayPace pace;
    uint64_t waited;
    bool step;
    uint64_t pause;
  };
  const Case cases[] = {
      {ReplayPace::Recorded, 1200, true, 1200},
      {ReplayPace::Recorded, 0, true, 0},  // a recording's steps come as fast as they were made
      {ReplayPace::Recorded, 300, false, 300},
      {ReplayPace::Stepped, 0, true, hosts::kStepPauseMs},
      {ReplayPace::Stepped, 0, false, 0},  // an idle's ticks
      {ReplayPace::Fast, 60000, true, 0},
      {ReplayPace::Fast, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.pace) << " " << c.waited << " " << c.step);
    EXPECT_EQ(hosts::ReplayPauseMs(c.pace, c.waited, c.step), c.pause);
  }
}

}  // namespace
