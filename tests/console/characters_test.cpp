// UTF-8 in texts: the first character of a text, counting and removing
// characters, writing them.
#include "console/characters.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace skedwiz {
namespace {

struct FirstCase {
  const char* what;
  std::string text;
  // The decoded character, or the value of the first byte when the text does not start with a
  // valid one.
  char32_t character;
  std::size_t length;
  bool valid;
};

void PrintTo(const FirstCase& c, std::ostream* os) {
  *os << c.what;
}

class FirstCharacterOf : public ::testing::TestWithParam<FirstCase> {};

// An invalid start is taken as a single byte, so a loop that steps by the length always moves on
// and can pick up the next valid character.
TEST_P(FirstCharacterOf, TakesItsBytesOrOneInvalidByte) {
  const Utf8Character first = FirstCharacter(GetParam().text);
  EXPECT_EQ(first.character, GetParam().character);
  EXPECT_EQ(first.length, GetParam().length);
  EXPECT_EQ(first.valid, GetParam().valid);
}

// Both overlong rows encode 0x2F, which has a one-byte form, so the longer forms are refused. The
// surrogate row would decode to U+D800 and the row beyond Unicode to U+110000, one past the last
// code point.
INSTANTIATE_TEST_SUITE_P(
    Texts, FirstCharacterOf,
    ::testing::Values(FirstCase{"ascii", "ab", U'a', 1, true},
                      FirstCase{"two bytes", "\xc3\xa9x", U'\u00e9', 2, true},
                      FirstCase{"three bytes", "\xe2\x82\xac", U'\u20ac', 3, true},
                      FirstCase{"four bytes", "\xf0\x9f\x98\x80", U'\U0001F600', 4, true},
                      FirstCase{"cut short", "\xe2\x82", 0xE2, 1, false},
                      FirstCase{"stray continuation", "\x80", 0x80, 1, false},
                      FirstCase{"overlong", "\xc0\xaf", 0xC0, 1, false},
                      FirstCase{"overlong three bytes", "\xe0\x80\xaf", 0xE0, 1, false},
                      FirstCase{"surrogate", "\xed\xa0\x80", 0xED, 1, false},
                      FirstCase{"beyond unicode", "\xf4\x90\x80\x80", 0xF4, 1, false},
                      FirstCase{"not a lead byte", "\xff", 0xFF, 1, false}));

TEST(Characters, CountRemoveAndWriteWholeCharacters) {
  std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  EXPECT_EQ(CharacterCount(text), 4u);
  // A byte that starts no valid character counts as one: 0xFF, then the two bytes of a three-byte
  // character cut short, make 3.
  EXPECT_EQ(CharacterCount("\xff\xe2\x82"), 3u);
  // Removal takes whole characters: four bytes go here, then three and two below.
  RemoveLastCharacter(text);
  EXPECT_EQ(text, "a\xc3\xa9\xe2\x82\xac");
  RemoveLastCharacter(text);
  RemoveLastCharacter(text);
  EXPECT_EQ(text, "a");
  for (const char32_t character : {U'\u00e9', U'\u20ac', U'\U0001F600', U'\u007f'})
    AppendUtf8(text, character);
  EXPECT_EQ(text, "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x7f");
}

}  // namespace
}  // namespace skedwiz
