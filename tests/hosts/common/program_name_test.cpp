// The name a program file is taken under, the same in every host: what the
// Load dialog's field can type, in capitals.
#include <gtest/gtest.h>

#include <string>

#include "hosts/common/program_drop.h"

namespace {

TEST(ProgramNameTest, TakesWhatTheLoadFieldCanTypeAndRefusesTheRest) {
  const std::string badName = " is not copied: a program's name must be 1 to 8 letters, digits or _";
  struct Case {
    const char* file;
    const char* name;  // "" when refused
    std::string message;
  };
  const Case cases[] = {
      {"my_demo.zep", "MY_DEMO", ""},
      {"A1.Zep", "A1", ""},
      {"12345678.ZEP", "12345678", ""},
      {"_.zep", "_", ""},
      {"123456789.zep", "", "123456789.zep" + badName},
      {"a-b!.zep", "", "a-b!.zep" + badName},  // the field drops '-'
      {"a b.zep", "", "a b.zep" + badName},
      {"caf\xC3\xA9.zep", "", "caf\xC3\xA9.zep" + badName},
      {"x.y.zep", "", "x.y.zep" + badName},
      {"GOOD.ZEP.txt", "", "GOOD.ZEP.txt is not copied: a program file's name ends in .ZEP"},
      {"bad.doc", "", "bad.doc is not copied: a program file's name ends in .ZEP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string name = "unchanged";
    std::string message = hosts::ProgramNameOf(c.file, name).Message();
    bool taken = message.empty();
    EXPECT_EQ(taken, *c.name != '\0');
    if (taken) {
      EXPECT_EQ(name, c.name);
    } else {
      EXPECT_EQ(message, c.message);
    }
  }
}

}  // namespace
