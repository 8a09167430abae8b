// Files dropped onto the window, as the window host hands them to its
// session: program files copied, scripts replayed, the rest refused.
#include "hosts/sdl/session.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/sdl/window_host.h"
#include "support/desktop_fixture.h"

namespace sdlhost {
namespace {

class SessionDropTest : public testsupport::DesktopFixture {
 protected:
  void TearDown() override {
    static_cast<void>(EndSession("closed"));
    DesktopFixture::TearDown();
  }
};

TEST_F(SessionDropTest, EachKindOfFileGetsItsAnswer) {
  WriteFile("Demo.zep", "CREATEWINDOW 1 1 9 9 D\r\n");
  WriteFile("tour.txt", "move 1 1\n");
  WriteFile("broken.txt", "move 1 1\njump\n");
  WriteFile("picture.png", "");
  machine::ResetMachine();
  WindowOptions options;
  options.recordPath = (Dir() / "rec.txt").string();
  std::string error = StartSession(options).Message();
  ASSERT_TRUE(error.empty()) << error;

  // A script is read and checked at the drop and waits for the fresh start
  // that plays it; while it plays, another is refused.
  struct Case {
    const char* file;
    std::string answer;
    bool freshStart, replaying;
  };
  const Case cases[] = {
      {"broken.txt", "broken.txt: script line 2: unknown entry 'jump'", false, false},
      {"nowhere.txt", "cannot read script " + (Dir() / "nowhere.txt").string() + ": no such file or directory", false, false},
      {"picture.png", "picture.png is neither a program file (.ZEP), a KAV.CFG nor a script (.txt)", false, false},
      {"Demo.zep", "Demo.zep is in the folder already: choose Load and type DEMO", false, false},
      {"tour.txt", "tour.txt dropped: the desktop starts afresh to play it", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string answer = SessionDrop((Dir() / c.file).string());
    EXPECT_NE(answer.find(c.answer), std::string::npos) << answer;
    EXPECT_EQ(FreshStartAsked(), c.freshStart);
    EXPECT_EQ(Replaying(), c.replaying);
  }
  // A program file from elsewhere lands in the folder, and the recording
  // says so for whoever replays it.
  std::filesystem::create_directory(Dir() / "elsewhere");
  WriteFile("elsewhere/new.zep", "CREATEWINDOW 2 2 9 9 N\r\n");
  EXPECT_EQ(SessionDrop((Dir() / "elsewhere" / "new.zep").string()),
            "new.zep copied into the folder as NEW.ZEP: choose Load and type NEW");
  EXPECT_EQ(ReadFile("NEW.ZEP"), "CREATEWINDOW 2 2 9 9 N\r\n");
  EXPECT_NE(ReadFile("rec.txt").find("\n# the person dropped new.zep into the folder as NEW.ZEP\n"), std::string::npos)
      << ReadFile("rec.txt");

  // KAV.CFG by the page's rule: one the desktop would stop on is refused
  // and the folder's is kept; a good one replaces it.
  WriteFile("elsewhere/KAV.CFG", "blue\r\n");
  EXPECT_EQ(SessionDrop((Dir() / "elsewhere" / "KAV.CFG").string()),
            "KAV.CFG is not copied: line 1: \"blue\" is not a number: the desktop stops at its start; the active title "
            "colour is a colour number from 0 to 15");
  EXPECT_EQ(ReadFile("KAV.CFG"), testsupport::kDefaultConfig);
  WriteFile("elsewhere/KAV.CFG", "14 7 1\r\n");
  EXPECT_EQ(SessionDrop((Dir() / "elsewhere" / "KAV.CFG").string()), "KAV.CFG replaced; it counts from the next start");
  EXPECT_EQ(ReadFile("KAV.CFG"), "14 7 1\r\n");

  // The fresh start plays the script and ends the recording, which cannot
  // follow it there.
  machine::ResetMachine();
  EXPECT_EQ(StartAfresh(), "replaying tour.txt");
  EXPECT_FALSE(FreshStartAsked());
  EXPECT_TRUE(Replaying());
  EXPECT_EQ(SessionDrop((Dir() / "tour.txt").string()), "tour.txt is not played: a replay is under way");
  EXPECT_FALSE(FreshStartAsked());
  EXPECT_TRUE(ReadFile("rec.txt").ends_with("\n")) << ReadFile("rec.txt");
}

}  // namespace
}  // namespace sdlhost
