// Named keys to the PC keyboard buffer's characters and scan codes, and host
// text to the PC character set. Expected codes are the PC's own numbers.
#include "hosts/common/keys.h"

#include <gtest/gtest.h>

namespace hosts {
namespace {

TEST(PcKeyFor, EveryNamedKey) {
  struct Case {
    NamedKey key;
    // The character code comes first, then the scan code; a key that types no character has 0 for
    // the first, as Up is {0, 72}.
    PcKey expected;
  };
  const Case cases[] = {
      {NamedKey::Enter, {13, 28}},    {NamedKey::Backspace, {8, 14}}, {NamedKey::Escape, {27, 1}},
      {NamedKey::Tab, {9, 15}},       {NamedKey::Up, {0, 72}},        {NamedKey::Down, {0, 80}},
      {NamedKey::Left, {0, 75}},      {NamedKey::Right, {0, 77}},     {NamedKey::Home, {0, 71}},
      {NamedKey::End, {0, 79}},       {NamedKey::PageUp, {0, 73}},    {NamedKey::PageDown, {0, 81}},
      {NamedKey::Insert, {0, 82}},    {NamedKey::Delete, {0, 83}},    {NamedKey::F1, {0, 59}},
      {NamedKey::F5, {0, 63}},        {NamedKey::F10, {0, 68}},
  };
  for (const Case& c : cases) EXPECT_EQ(PcKeyFor(c.key), c.expected) << static_cast<int>(c.key);
}

TEST(TextToCodePage437, CharactersOfThePcSet) {
  struct Case {
    const char* what;
    std::string utf8, expected;
  };
  // What has no place in the set is left out and the text around it kept. A broken sequence loses
  // only its bad bytes: after a lone C3 the '(' still comes through. Byte 7F as input is a control
  // character and dropped, yet the house sign yields 7F. The literal before "b" is split because b
  // is a hex digit and would be read into the escape.
  const Case cases[] = {
      {"plain ASCII", "Ab 9~", "Ab 9~"},
      {"e acute", "\xC3\xA9", "\x82"},
      {"A umlaut", "\xC3\x84", "\x8E"},
      {"sharp s", "\xC3\x9F", "\xE1"},
      {"pound", "\xC2\xA3", "\x9C"},
      {"degree", "\xC2\xB0", "\xF8"},
      {"one half", "\xC2\xBD", "\xAB"},
      {"full block", "\xE2\x96\x88", "\xDB"},
      {"no-break space, the last position", "\xC2\xA0", "\xFF"},
      {"house, position 127", "\xE2\x8C\x82", "\x7F"},
      {"smiley of position 1 would be a control key", "\xE2\x98\xBA", ""},
      {"euro is not in the set", "\xE2\x82\xAC", ""},
      {"four-byte emoji", "\xF0\x9F\x98\x80", ""},
      {"kept around a dropped character", "a\xE2\x82\xAC" "b", "ab"},
      {"control characters", "\t\r\x7F", ""},
      {"truncated sequence", "x\xC3", "x"},
      {"bad continuation keeps the next character", "\xC3(", "("},
      {"overlong slash", "\xC0\xAF", ""},
      {"surrogate", "\xED\xA0\x80", ""},
  };
  // The label is printed on failure because the strings themselves may hold unprintable bytes.
  for (const Case& c : cases) EXPECT_EQ(TextToCodePage437(c.utf8), c.expected) << c.what;
}

}  // namespace
}  // namespace hosts
