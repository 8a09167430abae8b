// The files a script carries: their bytes in base64, the names they may
// have, a play that finds them before the working folder's own files and
// writes none of them, and the files it needs of the folder, checked before
// anything plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "hosts/script/kept_files.h"
#include "hosts/script/play_files.h"
#include "hosts/script/recorder.h"
#include "hosts/script/script_player.h"
#include "hosts/script/state_file.h"
#include "support/desktop_fixture.h"

namespace {

using nlohmann::json;

TEST(PlayFiles, BytesGoIntoBase64AndBackWhole) {
  // The standard's own examples, then every byte value and each length
  // around a group of three.
  const std::pair<std::string, std::string> known[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [bytes, text] : known) {
    EXPECT_EQ(hosts::Base64(bytes), text);
    std::string back;
    ASSERT_TRUE(hosts::FromBase64(text, back)) << text;
    EXPECT_EQ(back, bytes);
  }
  std::string every;
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  for (size_t length : {size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{255}, size_t{256}}) {
    std::string back;
    ASSERT_TRUE(hosts::FromBase64(hosts::Base64(every.substr(0, length)), back));
    EXPECT_EQ(back, every.substr(0, length));
  }
  for (std::string_view bad : {"Zg=", "Zg", "Z===", "Zg=a", "Zm9v!A==", "Zg==Zg==", "Zm9-", "Zm9_"}) {
    std::string ignored;
    EXPECT_FALSE(hosts::FromBase64(bad, ignored)) << bad;
  }
}

TEST(PlayFiles, NamesArePlainDosNamesThatReachNothingOutsideTheFolder) {
  for (std::string_view name : {"KAV.CFG", "mine.zep", "A", "ABCDEFGH.ZEP", "a_b-c.z", "HELLO"})
    EXPECT_TRUE(hosts::PlainFileName(name)) << name;
  for (std::string_view name : {"", ".", "..", "../x.zep", "a/b.zep", "a\\b", "c:x.zep", "ABCDEFGHI.ZEP", "A.ZEPP",
                                "A.", ".ZEP", "A.B.C", "a b.zep", "a\x01.zep", "\xC3\xA9.zep"})
    EXPECT_FALSE(hosts::PlainFileName(name)) << name;
}

class PlayFilesTest : public testsupport::DesktopFixture {
 protected:
  // The desktop's Load through its menu, as the runner plays a person's.
  static std::string Load(const std::string& name) {
    return "move 500 250\npress right\nrelease right\nmove 520 265\npress left\nidle 68\nrelease left\ntype " + name +
           "\nkey Enter\nidle 2\n";
  }
  std::set<std::string> Titles() const {
    std::set<std::string> titles;
    for (const json& w : state_["windows"])
      if (w["inUse"] == 1) titles.insert(w["title"].get<std::string>());
    return titles;
  }
  headless::Result Play(const std::string& script) {
    headless::Result r = RunDesktop(script, testsupport::RunOptions("", "end.json"));
    state_ = json::parse(ReadFile("end.json"));
    std::filesystem::remove(Dir() / "end.json");
    return r;
  }
  std::set<std::string> Folder() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Dir())) names.insert(entry.path().filename().string());
    return names;
  }
  json state_;
};

// The carried files stand in for the folder's, the names matched without
// regard to case; one carried as absent hides the folder's; nothing of
// them is written, and the next play without them reads the folder again.
TEST_F(PlayFilesTest, CarriedFilesAreFoundBeforeTheFoldersAndWrittenNowhere) {
  WriteFile("HELLO.ZEP", "CREATEWINDOW 220 110 200 80 Hello\r\n");
  WriteFile("MINE.ZEP", "CREATEWINDOW 300 200 150 60 TheFolders\r\n");
  const std::set<std::string> before = Folder();
  const std::string mine = "CREATEWINDOW 300 200 150 60 Carried\r\n", configuration = "4\r\n8\r\n2\r\n";
  std::string script = "# carried\n" + hosts::FileLine("kav.cfg", &configuration) +
                       hosts::FileLine("Mine.Zep", &mine) + hosts::FileLine("HELLO.ZEP", nullptr) + Load("MINE") +
                       Load("HELLO");
  headless::Result r = Play(script);
  ASSERT_EQ(r.exitCode, 0) << r.error;
  EXPECT_EQ(state_["globals"]["desktopColour"], 2);
  EXPECT_EQ(state_["globals"]["activeTitleColour"], 4);
  EXPECT_TRUE(Titles().contains("Carried"));
  EXPECT_FALSE(Titles().contains("TheFolders"));
  EXPECT_TRUE(Titles().contains("NOT FOUND: HELLO.ZEP"));
  EXPECT_EQ(Folder(), before);
  EXPECT_EQ(ReadFile("MINE.ZEP"), "CREATEWINDOW 300 200 150 60 TheFolders\r\n");

  ASSERT_EQ(Play(Load("MINE") + Load("HELLO")).exitCode, 0);
  EXPECT_EQ(state_["globals"]["desktopColour"], 3);
  EXPECT_TRUE(Titles().contains("TheFolders"));
  EXPECT_TRUE(Titles().contains("Hello"));
}

// The largest file the desktop reads goes whole into a script.
TEST_F(PlayFilesTest, AFileOfTheWholeMibTheDesktopReadsIsCarried) {
  std::string configuration = "4\r\n8\r\n2\r\n";
  configuration.resize(machine::kMaxTextFileBytes, ' ');
  ASSERT_EQ(Play(hosts::FileLine("KAV.CFG", &configuration) + "move 1 1\n").exitCode, 0);
  EXPECT_EQ(state_["globals"]["desktopColour"], 2);
}

// A `needs` entry plays only against the folder's file as the session read
// it; otherwise the script is refused before anything plays, naming the
// line and the file, in the runner and in a trial of a kept session alike.
TEST_F(PlayFilesTest, AFileNeededOtherwiseOrMissingRefusesThePlay) {
  const std::string hello = "CREATEWINDOW 220 110 200 80 Hello\r\n";
  WriteFile("HELLO.ZEP", hello);
  const std::string needs = "# kept\n" + hosts::NeedsLine("hello.zep", hello) + Load("HELLO");
  ASSERT_EQ(Play(needs).exitCode, 0);
  EXPECT_TRUE(Titles().contains("Hello"));
  EXPECT_FALSE(hosts::TryPlaying(needs));

  struct Case {
    const char* folderHello;  // nullptr: the folder holds none
    std::string error;
  };
  const Case cases[] = {
      {"CREATEWINDOW 220 110 200 80 Hellp\r\n",
       "script line 2: the session read hello.zep, and the one in the working folder differs from it"},
      {"CREATEWINDOW 220 110 200 80 Hello\r\n\x1a", "script line 2: the session read hello.zep, and the one in the "
                                                   "working folder differs from it"},
      {nullptr, "script line 2: the session read hello.zep, and the working folder holds no hello.zep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    std::filesystem::remove(Dir() / "HELLO.ZEP");
    if (c.folderHello) WriteFile("HELLO.ZEP", c.folderHello);
    headless::Result r = RunDesktop(needs, testsupport::RunOptions("end.png"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.error, c.error);
    EXPECT_FALSE(std::filesystem::exists(Dir() / "end.png"));
    EXPECT_EQ(hosts::TryPlaying(needs).Message(), c.error);
  }
}

// A file named again changes from where its entry stands, right after the
// input before it, as a session that read the file again found it changed:
// here the Enter that loads it. The first entry holds from the start.
TEST_F(PlayFilesTest, AFileNamedAgainChangesFromWhereItStands) {
  const std::string first = "CREATEWINDOW 10 200 150 60 First\r\n", second = "CREATEWINDOW 300 200 150 60 Second\r\n";
  WriteFile("MINE.ZEP", "CREATEWINDOW 300 40 150 60 TheFolders\r\n");
  auto loadWith = [](const std::string& change) {
    std::string load = Load("MINE");
    return load.insert(load.find("key Enter\n") + 10, change);
  };
  std::string script = loadWith("") + hosts::FileLine("MINE.ZEP", &first) + loadWith(hosts::FileLine("mine.zep", &second)) +
                       loadWith(hosts::FileLine("MINE.ZEP", nullptr));
  ASSERT_EQ(Play(script).exitCode, 0);
  EXPECT_EQ(Titles(), (std::set<std::string>{"Window demo 1", "Window demo 2", "Window demo 3", "Window demo 4", "First",
                                             "Second", "NOT FOUND: MINE.ZEP"}));
  EXPECT_EQ(ReadFile("MINE.ZEP"), "CREATEWINDOW 300 40 150 60 TheFolders\r\n");
  EXPECT_FALSE(hosts::TryPlaying(script));
}

// What a kept session writes of the files its desktop reads: a file the
// first time, again only when it is read changed, nothing for a name no
// entry may give; a run started by a replay carries the replay's files as
// they stand at its start, so a change the replay holds is written where
// the replayed desktop reads it.
TEST(KeptFiles, AFileIsWrittenWhenFirstReadAndWhenReadChanged) {
  const std::string a = "CREATEWINDOW 1 1 9 9 A\r\n", b = "CREATEWINDOW 1 1 9 9 B\r\n";
  struct Read {
    const char* name;
    const std::string* bytes;
    std::string written;
  };
  hosts::ScriptPlayer replay;
  ASSERT_FALSE(replay.Load(hosts::FileLine("A.ZEP", &a) + "move 1 1\n" + hosts::FileLine("A.ZEP", &b)));
  const hosts::ScriptPlayer* const runs[] = {nullptr, &replay};
  for (const hosts::ScriptPlayer* started : runs) {
    SCOPED_TRACE(started ? "after a replay" : "alone");
    hosts::KeptFiles files;
    hosts::Recorder recorder;
    ASSERT_FALSE(hosts::StartUnnamedRecording(recorder, "kept", "# kept\n" + files.Begin(started)));
    const Read reads[] = {
        {"a.zep", &a, started ? "" : hosts::FileLine("a.zep", &a)},
        {"A.ZEP", &a, ""},
        {"A.ZEP", &b, hosts::FileLine("A.ZEP", &b)},
        {"a.Zep", &b, ""},
        {"A.ZEP", nullptr, hosts::FileLine("A.ZEP", nullptr)},
        {"A.ZEP", nullptr, ""},
        {"../A.ZEP", &a, ""},
        {"KAV.CFG", nullptr, hosts::FileLine("KAV.CFG", nullptr)},
    };
    std::string before, after;
    ASSERT_FALSE(hosts::RecordedSoFar(recorder, before));
    EXPECT_EQ(before.find(hosts::FileLine("A.ZEP", &a)) != std::string::npos, started != nullptr) << before;
    EXPECT_EQ(before.find(hosts::FileLine("A.ZEP", &b)), std::string::npos) << "a change stood at the head";
    for (const Read& read : reads) {
      SCOPED_TRACE(read.name);
      EXPECT_TRUE(files.Read(recorder, read.name, read.bytes));
      ASSERT_FALSE(hosts::RecordedSoFar(recorder, after));
      EXPECT_EQ(after.substr(before.size()), read.written);
      before = after;
    }
    EXPECT_TRUE(hosts::StopRecording(recorder));
  }
}

}  // namespace
