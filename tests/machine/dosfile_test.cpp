// DOS-style text files: opening by name in the current directory without
// regard to case, items and number fields as INPUT# reads them, and the
// conversion of words to numbers.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {

namespace fs = std::filesystem;
using namespace machine;

// Runs each test inside a fresh directory "work" under a temporary root,
// and goes back to the old working directory afterwards.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    old = fs::current_path();
    root = fs::temp_directory_path() / ("egadesk-dosfile-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "work");
    fs::current_path(root / "work");
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(root);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string Contents(std::string_view name) {
    TextFile f;
    return OpenTextFile(name, f) ? f.data : "<not opened>";
  }
  fs::path old, root;
};

TEST_F(Folder, NamesMatchWithoutRegardToCase) {
  Write("KAV.CFG", "1,2,3");
  for (const char* name : {"KAV.CFG", "kav.cfg", "Kav.Cfg"}) EXPECT_EQ(Contents(name), "1,2,3") << name;
  EXPECT_EQ(Contents("KAV.CF"), "<not opened>");
  EXPECT_EQ(Contents("MISSING.ZEP"), "<not opened>");
}

TEST_F(Folder, TheExactSpellingWinsAmongSeveralMatches) {
  Write("ab.zep", "small");
  Write("AB.ZEP", "capital");
  EXPECT_EQ(Contents("ab.zep"), "small");
  EXPECT_EQ(Contents("AB.ZEP"), "capital");
  EXPECT_EQ(Contents("Ab.zep"), "capital");  // else the first in name order
}

TEST_F(Folder, ANameNeverReachesOutsideTheFolder) {
  Write(root / "x", "outside");
  fs::create_directories("a");
  Write("a/b", "below");
  fs::create_directories("dir");
  for (const char* name : {"../x", "a/b", "", ".", "..", "a\\b", "dir", "/etc/hostname", "C:x"})
    EXPECT_EQ(Contents(name), "<not opened>") << '"' << name << '"';
  EXPECT_EQ(Contents(std::string("x\0y", 3)), "<not opened>");
}

// A name that matches something unreadable opens nothing and says why; a
// regular file of a matching name is preferred to anything else.
TEST_F(Folder, WhatCannotBeReadIsRefusedWithItsReason) {
  fs::create_directory("FOLDER.ZEP");
  ASSERT_EQ(mkfifo("PIPE.ZEP", 0644), 0);
  fs::create_directory("both.zep");
  Write("BOTH.ZEP", "file");
  fs::create_directories("sub");
  Write("sub/deep.zep", "deep");
  fs::create_symlink("sub/deep.zep", "DEEP.ZEP");
  Write(root / "far.zep", "far");
  fs::create_symlink(root / "far.zep", "FAR.ZEP");
  fs::create_symlink("../work/sub/deep.zep", "ROUND.ZEP");  // out and back in
  struct Case {
    const char* name;
    const char* contents;
    const char* problem;
  } cases[] = {
      {"folder.zep", "<not opened>", "FOLDER.ZEP: is a directory"},
      {"PIPE.ZEP", "<not opened>", "PIPE.ZEP: not a regular file"},
      {"both.zep", "file", ""},
      {"DEEP.ZEP", "deep", ""},
      {"ROUND.ZEP", "deep", ""},
      {"FAR.ZEP", "<not opened>", "FAR.ZEP: a link that leads outside the folder"},
      {"NONE.ZEP", "<not opened>", ""},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Contents(c.name), c.contents) << c.name;
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(machine::machine.fileProblem, c.problem) << c.name;
  }
}

TEST_F(Folder, AByteOrderMarkIsDroppedOnlyAtTheStart) {
  Write("A.CFG", "\xEF\xBB\xBF" "1,2\xEF\xBB\xBF");
  EXPECT_EQ(Contents("A.CFG"), "1,2\xEF\xBB\xBF");
  Write("B.CFG", "\xEF\xBB");
  EXPECT_EQ(Contents("B.CFG"), "\xEF\xBB");
}

TEST(PrintableWord, EscapesWhatCannotBeShownAndCutsLongWords) {
  EXPECT_EQ(PrintableWord("blue"), "blue");
  EXPECT_EQ(PrintableWord(std::string("a\0b\x7f\x80\xff~ ", 8)), "a\\x00b\\x7F\\x80\\xFF~ ");
  EXPECT_EQ(PrintableWord(std::string(33, 'x'), 32), std::string(32, 'x') + "...");
  EXPECT_EQ(PrintableWord(std::string(32, 'x'), 32), std::string(32, 'x'));
  EXPECT_EQ(PrintableWord("abc\x01", 4), "abc\\x01");  // an escape is never cut in two
}

std::vector<std::string> Items(const std::string& bytes) {
  TextFile f{bytes};
  std::vector<std::string> items;
  while (!AtEndOfFile(f)) items.push_back(ReadItem(f));
  return items;
}

TEST(ReadItem, ItemsEndAtCommasAndLineEnds) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V items;
  } cases[] = {
      {"", {}},
      {"a,b\r\nc\r\n", {"a", "b", "c"}},
      {"CREATEWINDOW 1 2 3 4 T\r\n", {"CREATEWINDOW 1 2 3 4 T"}},
      {"   lead,  x", {"lead", "x"}},
      {"trail \r\n", {"trail "}},                      // a blank at the end stays
      {"one\r\n\r\ntwo\r\n", {"one", "", "two"}},      // an empty line is an item
      {"a,\r\n", {"a", ""}},
      {"\"q,uoted\",z\r\n", {"q,uoted", "z"}},         // quotes dropped, the comma kept
      {"\"abc\"xyz,next", {"abc", "next"}},            // after the closing quote up to the comma
      {"\"open", {"open"}},
      {"a\nb\rc", {"a", "b", "c"}},                    // lone LF and lone CR end lines too
      {"x\x1ajunk", {"x"}},                            // end-of-file mark
  };
  for (const Case& c : cases) EXPECT_EQ(Items(c.bytes), c.items) << '"' << c.bytes << '"';
}

TEST(ReadNumberField, FieldsEndAtCommasBlanksAndLineEnds) {
  using V = std::vector<std::string>;
  struct Case {
    std::string bytes;
    V fields;
  } cases[] = {
      {"1,2,3", {"1", "2", "3"}},
      {"1\r\n2\r\n3\r\n", {"1", "2", "3"}},
      {"  1 2   3  ", {"1", "2", "3"}},
      {"1 , 2 ,3\r\n9", {"1", "2", "3", "9"}},
      {"\r\n\r\n 4\r\n", {"4"}},
      {"1,,3", {"1", "", "3"}},
      {"7x,8", {"7x", "8"}},
      {"", {}},
      {"  \r\n \x1a 5", {}},
  };
  for (const Case& c : cases) {
    TextFile f{c.bytes};
    V fields;
    std::string word;
    while (ReadNumberField(f, word)) fields.push_back(word);
    EXPECT_EQ(fields, c.fields) << '"' << c.bytes << '"';
  }
}

TEST(NumberValue, LeadingNumberDecimalOrHexadecimal) {
  struct Case {
    const char* word;
    double value;
  } cases[] = {{"&HFFFF", -1}, {"&hff", 255},  {"&H7FFF", 32767}, {"&H8000", -32768}, {"&H", 0},     {"&HZZ", 0},
               {"12abc", 12},  {"1e3", 1000},  {"-.5", -0.5},     {"", 0},            {"abc", 0},    {"  42", 42},
               {"+7", 7},      {"1.5e-1", 0.15}, {"1e", 1},       {"3d2", 300},       {"12.5.3", 12.5}, {".", 0},
               {"-", 0},       {"0x10", 0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NumberValue(c.word), c.value) << '"' << c.word << '"';
}

TEST(IsWholeNumber, TheWholeWordIsOneNumber) {
  for (const char* yes : {"12", " 12 ", "-.5", "1e3", "&HFF", "+0", "7."}) EXPECT_TRUE(IsWholeNumber(yes)) << yes;
  for (const char* no : {"", "  ", "12abc", "&H", "&HFG", ".", "1 2", "e3", "--1"}) EXPECT_FALSE(IsWholeNumber(no)) << no;
}

}  // namespace
