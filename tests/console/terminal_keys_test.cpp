// Key decoding, case by case: the bytes a keyboard sends and the keys they make.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/keys.h"

namespace skedwiz {
namespace {

std::string Name(const DecodedKey& decoded) {
  if (decoded.action == KeyAction::kSuspend) return "suspend";
  switch (decoded.key.kind) {
    case KeyKind::kCharacter:
      return std::string(1, decoded.key.byte);
    case KeyKind::kEnter:
      return "enter";
    case KeyKind::kBackspace:
      return "backspace";
    case KeyKind::kEraseLine:
      return "erase";
    case KeyKind::kBreak:
      return "break";
    case KeyKind::kRefused:
      return "beep";
  }
  return "?";
}

// Every key the bytes make, the input then ending (as a timeout or the end of
// redirected input does).
std::vector<std::string> Decode(const std::string& bytes) {
  KeyDecoder decoder;
  PushBytes(decoder, bytes);
  std::vector<std::string> keys;
  DecodedKey key;
  while (NextKey(decoder, key)) keys.push_back(Name(key));
  if (EndSequence(decoder, key)) keys.push_back(Name(key));
  return keys;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> keys;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

class DecodesKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodesKeys, AsTheAnswerLineTakesThem) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DecodesKeys,
    ::testing::Values(
        KeyCase{"printable", "a Z~", {"a", " ", "Z", "~"}},
        KeyCase{"carriage return", "\r", {"enter"}}, KeyCase{"line feed", "\n", {"enter"}},
        KeyCase{"cr lf pair once", "a\r\nb", {"a", "enter", "b"}},
        KeyCase{"two enters", "\r\r", {"enter", "enter"}},
        KeyCase{"lf cr twice", "\n\r", {"enter", "enter"}},
        KeyCase{"lf lf twice", "\n\n", {"enter", "enter"}},
        KeyCase{"delete", "\x7f", {"backspace"}}, KeyCase{"ctrl h", "\x08", {"backspace"}},
        KeyCase{"ctrl u", "\x15", {"erase"}}, KeyCase{"lone esc", "\x1b", {"erase"}},
        KeyCase{"esc then letter",
                "\x1b"
                "a",
                {"erase", "a"}},
        KeyCase{"esc then enter", "\x1b\r", {"erase", "enter"}},
        KeyCase{"esc esc", "\x1b\x1b", {"erase", "erase"}}, KeyCase{"ctrl c", "\x03", {"break"}},
        KeyCase{"ctrl z", "\x1a", {"suspend"}}, KeyCase{"arrow up", "\x1b[A", {}},
        KeyCase{"arrows then text", "\x1b[D\x1b[Cx", {"x"}},
        KeyCase{"function key", "\x1b[15~", {}}, KeyCase{"modified arrow", "\x1b[1;5A", {}},
        KeyCase{"ss3 function key", "\x1bOP", {}}, KeyCase{"ss3 arrow then text", "\x1bOAy", {"y"}},
        KeyCase{"csi cut short", "\x1b[", {}},
        KeyCase{"csi broken by enter", "\x1b[1\r", {"enter"}},
        KeyCase{"tab refused", "\t", {"beep"}}, KeyCase{"ctrl d refused", "\x04", {"beep"}},
        KeyCase{"nul refused", std::string(1, '\0'), {"beep"}},
        KeyCase{"two byte utf8 once", "\xc3\xa9", {"beep"}},
        KeyCase{"three byte utf8 once", "\xe2\x82\xac", {"beep"}},
        KeyCase{"four byte utf8 once",
                "\xf0\x9f\x98\x80"
                "a",
                {"beep", "a"}},
        KeyCase{"latin1 byte then letter",
                "\xe9"
                "a",
                {"beep", "a"}},
        KeyCase{"utf8 cut short", "\xc3", {"beep"}},
        KeyCase{"stray continuation", "\x80\xbf", {"beep", "beep"}},
        KeyCase{"invalid lead bytes", "\xc0\xff", {"beep", "beep"}}));

TEST(KeyDecoder, WaitsForTheRestOfASequenceAcrossReads) {
  KeyDecoder decoder;
  DecodedKey key;
  PushBytes(decoder, "\x1b");
  EXPECT_FALSE(NextKey(decoder, key));
  EXPECT_TRUE(InSequence(decoder));
  PushBytes(decoder, "[");
  EXPECT_FALSE(NextKey(decoder, key));
  PushBytes(decoder, "Bq");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "q");
  EXPECT_FALSE(InSequence(decoder));
}

TEST(KeyDecoder, CrThenLfInALaterReadIsStillOneEnter) {
  KeyDecoder decoder;
  DecodedKey key;
  PushBytes(decoder, "\r");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "enter");
  PushBytes(decoder, "\nz");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "z");
}

TEST(KeyDecoder, DiscardForgetsBytesAndSequences) {
  KeyDecoder decoder;
  DecodedKey key;
  PushBytes(decoder, "ab\x1b[");
  ASSERT_TRUE(NextKey(decoder, key));
  DiscardPending(decoder);
  EXPECT_FALSE(InSequence(decoder));
  EXPECT_FALSE(NextKey(decoder, key));
  PushBytes(decoder, "A");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "A");
}

}  // namespace
}  // namespace skedwiz
