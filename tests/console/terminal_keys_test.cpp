// Key decoding, case by case: the bytes a keyboard sends and the keys they make,
// and the bytes of redirected input as text.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "console/characters.h"
#include "console/keys.h"

namespace skedwiz {
namespace {

// Feeds bytes to a KeyDecoder and compares the keys that come out, written as short names, with
// the expected list. PushBytes adds input, NextKey is called until it returns false, and
// EndSequence then settles whatever is still unfinished. Two tables run through fresh decoders,
// one as keyboard input, both whole and byte by byte, and one as redirected text. The remaining
// tests keep one decoder across several pushes, because its state between reads decides whether
// later bytes continue a sequence or are keys of their own.
std::string Name(const Key& key) {
  switch (key.kind) {
    case KeyKind::kCharacter: {
      std::string text;
      // A character is named by its own UTF-8 text, so it cannot be mistaken for a special key:
      // typed "up" gives two entries, the arrow gives one.
      AppendUtf8(text, key.character);
      return text;
    }
    case KeyKind::kEnter:
      return "enter";
    case KeyKind::kBackspace:
      return "backspace";
    case KeyKind::kEraseLine:
      return "erase";
    case KeyKind::kBreak:
      return "break";
    case KeyKind::kSuspend:
      return "suspend";
    case KeyKind::kUp:
      return "up";
    case KeyKind::kHelp:
      return "help";
    case KeyKind::kRecall:
      return "recall";
    case KeyKind::kRefused:
      return "beep";
  }
  // Reached only by a kind without a case above; it matches no expected name, so the comparison
  // fails.
  return "?";
}

// Every key the bytes make, the input then ending (as a timeout or the end of
// redirected input does).
std::vector<std::string> Decode(const std::string& bytes, KeyInput input = KeyInput::kKeyboard) {
  KeyDecoder decoder;
  decoder.input = input;
  PushBytes(decoder, bytes);
  std::vector<std::string> keys;
  Key key;
  while (NextKey(decoder, key)) keys.push_back(Name(key));
  // Settles what NextKey left waiting, as one key at most: a lone Esc becomes "erase", while the
  // four bytes of "\x1b[1;" become a single "beep". Called earlier, it would cut a sequence that
  // is still arriving.
  if (EndSequence(decoder, key)) keys.push_back(Name(key));
  return keys;
}

// The same bytes pushed one at a time, as a slow line delivers them.
std::vector<std::string> DecodeByteByByte(const std::string& bytes) {
  // The input kind stays at its default, which has to act as the keyboard for both tests over the
  // table to agree.
  KeyDecoder decoder;
  std::vector<std::string> keys;
  Key key;
  for (const char byte : bytes) {
    // Built with a length of 1 so that a NUL byte is pushed too; a plain C string would end before
    // it.
    PushBytes(decoder, std::string(1, byte));
    while (NextKey(decoder, key)) keys.push_back(Name(key));
  }
  if (EndSequence(decoder, key)) keys.push_back(Name(key));
  return keys;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  // An empty list means the bytes are swallowed silently, which is different from "beep", a key
  // that was refused.
  std::vector<std::string> keys;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << c.what;
}

class DecodesKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodesKeys, AsTheAnswerLineTakesThem) {
  EXPECT_EQ(Decode(GetParam().bytes), GetParam().keys);
}

TEST_P(DecodesKeys, AlsoWhenEveryByteComesInARead) {
  EXPECT_EQ(DecodeByteByByte(GetParam().bytes), GetParam().keys);
}

// Some literals are split because a hex escape takes every hex digit after it: "\x1b" "a" is Esc
// and a letter, "\x1ba" is not. CR LF makes one Enter, but LF CR makes two, since only an LF right
// behind a CR is dropped. An old mouse report is "\x1b[M" and three more bytes of any value, so in
// "\x1b[M\x03\xff\r" neither Ctrl+C nor Enter is seen and "v" is the first key. A sequence that is
// complete but means nothing here gives no key; one cut short gives a beep.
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
        KeyCase{"ctrl c", "\x03", {"break"}}, KeyCase{"ctrl z", "\x1a", {"suspend"}},
        // Esc and a control key are two keys; Esc and a character is Alt+key.
        KeyCase{"esc then enter", "\x1b\r", {"erase", "enter"}},
        KeyCase{"esc then backspace", "\x1b\x7f", {"erase", "backspace"}},
        KeyCase{"esc esc", "\x1b\x1b", {"erase", "erase"}},
        KeyCase{"alt letter",
                "\x1b"
                "a"
                "b",
                {"beep", "b"}},
        KeyCase{"alt backslash", "\x1b\\x", {"beep", "x"}},
        KeyCase{"alt utf8 character", "\x1b\xc3\xa9z", {"beep", "z"}},
        // CSI by its grammar, whatever the final byte.
        KeyCase{"arrow up", "\x1b[A", {"up"}}, KeyCase{"arrows then text", "\x1b[D\x1b[Cx", {"x"}},
        KeyCase{"up in the application mode", "\x1bOA", {"up"}},
        KeyCase{"shifted up", "\x1b[1;2A", {}}, KeyCase{"up with a parameter", "\x1b[1A", {}},
        KeyCase{"ss3 up with a modifier", "\x1bO2A", {}}, KeyCase{"function key", "\x1b[15~", {}},
        KeyCase{"modified arrow", "\x1b[1;5A", {}},
        // F1 by its number; other numbers, and F1 with a modifier, are no key.
        KeyCase{"f1 by number", "\x1b[11~", {"help"}}, KeyCase{"shifted f1", "\x1b[11;2~", {}},
        KeyCase{"key number 1", "\x1b[1~", {}}, KeyCase{"key number 111", "\x1b[111~", {}},
        KeyCase{"key number 21", "\x1b[21~", {}}, KeyCase{"csi p", "\x1b[P", {}},
        KeyCase{"private parameters",
                "\x1b[?1;2c"
                "q",
                {"q"}},
        KeyCase{"intermediate byte",
                "\x1b[2 q"
                "r",
                {"r"}},
        KeyCase{"cursor report",
                "\x1b[24;80R"
                "s",
                {"s"}},
        KeyCase{"sgr mouse report",
                "\x1b[<0;12;5M"
                "t",
                {"t"}},
        KeyCase{"bracketed paste marks", "\x1b[200~ok\x1b[201~", {"o", "k"}},
        KeyCase{"old mouse report", "\x1b[M !!u", {"u"}},
        KeyCase{"old mouse report of any bytes",
                "\x1b[M\x03\xff\r"
                "v",
                {"v"}},
        KeyCase{"csi broken by enter", "\x1b[1\r", {"enter"}},
        KeyCase{"csi cut short", "\x1b[1;", {"beep"}}, KeyCase{"alt bracket", "\x1b[", {"beep"}},
        // SS3, with or without a modifier.
        KeyCase{"ss3 f1", "\x1bOP", {"help"}}, KeyCase{"ss3 f2", "\x1bOQ", {}},
        KeyCase{"ss3 arrow then text", "\x1bOAy", {"up", "y"}},
        KeyCase{"ss3 with modifier",
                "\x1bO2Q"
                "w",
                {"w"}},
        KeyCase{"alt capital o", "\x1bO", {"beep"}},
        // The string sequences up to ST or BEL.
        KeyCase{"osc title by bel",
                "\x1b]0;title\a"
                "a",
                {"a"}},
        KeyCase{"osc colour by st",
                "\x1b]11;rgb:ffff/ffff/ffff\x1b\\"
                "b",
                {"b"}},
        KeyCase{"dcs reply",
                "\x1bP1$r0m\x1b\\"
                "c",
                {"c"}},
        KeyCase{"apc",
                "\x1b_Gi=1;OK\x1b\\"
                "d",
                {"d"}},
        KeyCase{"pm",
                "\x1b^private\x1b\\"
                "e",
                {"e"}},
        KeyCase{"sos",
                "\x1bXstart of string\x1b\\"
                "f",
                {"f"}},
        KeyCase{"string holding enter and utf8",
                "\x1b]2;a\rb\xc3\xa9\a"
                "g",
                {"g"}},
        KeyCase{"string cancelled", "\x1b]0;x\x18h", {"h"}},
        KeyCase{"string ended by another sequence", "\x1b]0;x\x1b[Ai", {"up", "i"}},
        KeyCase{"string cut short", "\x1bPabc", {"beep"}},
        // Characters.
        KeyCase{"two byte utf8", "\xc3\xa9", {"\xc3\xa9"}},
        KeyCase{"three byte utf8", "\xe2\x82\xac", {"\xe2\x82\xac"}},
        KeyCase{"four byte utf8",
                "\xf0\x9f\x98\x80"
                "a",
                {"\xf0\x9f\x98\x80", "a"}},
        KeyCase{"latin1 byte then letter",
                "\xe9"
                "a",
                {"beep", "a"}},
        KeyCase{"utf8 cut short", "\xc3", {"beep"}},
        KeyCase{"overlong form", "\xe0\x80\xaf", {"beep"}},
        KeyCase{"surrogate", "\xed\xa0\x80", {"beep"}},
        KeyCase{"beyond unicode", "\xf4\x90\x80\x80", {"beep"}},
        KeyCase{"stray continuation", "\x80\xbf", {"beep", "beep"}},
        KeyCase{"invalid lead bytes", "\xc0\xff", {"beep", "beep"}},
        KeyCase{"tab recalls", "\t", {"recall"}}, KeyCase{"ctrl d refused", "\x04", {"beep"}},
        KeyCase{"nul refused", std::string(1, '\0'), {"beep"}}));

class DecodesText : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DecodesText, WithNothingThatEdits) {
  EXPECT_EQ(Decode(GetParam().bytes, KeyInput::kText), GetParam().keys);
}

// In text, CR counts only as part of CR LF: "ab\r\n" ends in one Enter, while "a\rb\n" gives a
// beep between the letters, and a CR at the very end beeps as well. Esc begins no sequence, so
// "\x1b[A" is a beep and two ordinary characters. In "\xff\xc3z" the first byte can begin no
// character and the second lacks its continuation: two beeps, and the "z" is kept.
INSTANTIATE_TEST_SUITE_P(
    Text, DecodesText,
    ::testing::Values(KeyCase{"line", "ab\n", {"a", "b", "enter"}},
                      KeyCase{"cr lf", "ab\r\n", {"a", "b", "enter"}},
                      KeyCase{"lone cr", "a\rb\n", {"a", "beep", "b", "enter"}},
                      KeyCase{"cr at the end", "a\r", {"a", "beep"}},
                      KeyCase{"utf8", "\xc3\xa9\n", {"\xc3\xa9", "enter"}},
                      KeyCase{"editing bytes",
                              "\x7f\x08\x15\x1b\x03\x1a",
                              {"beep", "beep", "beep", "beep", "beep", "beep"}},
                      KeyCase{"escape sequence", "\x1b[A", {"beep", "[", "A"}},
                      KeyCase{"tab and nul", std::string("\t\0", 2), {"beep", "beep"}},
                      KeyCase{"invalid utf8", "\xff\xc3z", {"beep", "beep", "z"}}));

TEST(KeyDecoder, WaitsForTheRestOfASequenceAcrossReads) {
  KeyDecoder decoder;
  Key key;
  PushBytes(decoder, "\x1b");
  // False means only that no key is complete yet; the Esc is held, and does not become "erase"
  // unless EndSequence is called.
  EXPECT_FALSE(NextKey(decoder, key));
  EXPECT_TRUE(InSequence(decoder));
  PushBytes(decoder, "[");
  EXPECT_FALSE(NextKey(decoder, key));
  PushBytes(decoder, "Bq");
  // The held bytes and this read make "\x1b[B", a sequence that gives no key, so the same call
  // goes on to the "q" behind it.
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "q");
  EXPECT_FALSE(InSequence(decoder));
}

TEST(KeyDecoder, CrThenLfInALaterReadIsStillOneEnter) {
  KeyDecoder decoder;
  Key key;
  PushBytes(decoder, "\r");
  ASSERT_TRUE(NextKey(decoder, key));
  // Enter is given at the CR, without waiting to see whether an LF follows. The decoder has to
  // remember that CR, so that the LF opening the next read is dropped and "z" comes first.
  EXPECT_EQ(Name(key), "enter");
  PushBytes(decoder, "\nz");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "z");
}

TEST(KeyDecoder, DiscardForgetsBytesAndSequences) {
  KeyDecoder decoder;
  Key key;
  PushBytes(decoder, "ab\x1b[");
  ASSERT_TRUE(NextKey(decoder, key));
  // At this point "b" and an unfinished "\x1b[" are waiting. Had the sequence survived, the "A"
  // pushed below would complete an up arrow instead of being a letter.
  DiscardPending(decoder);
  EXPECT_FALSE(InSequence(decoder));
  EXPECT_FALSE(NextKey(decoder, key));
  PushBytes(decoder, "A");
  ASSERT_TRUE(NextKey(decoder, key));
  EXPECT_EQ(Name(key), "A");
}

// Pieces of input, the first as one read and each later one a read that came
// apart from the one before (a key typed by hand), and the keys they make.
struct ApartCase {
  const char* what;
  std::vector<std::string> pieces;
  std::vector<std::string> keys;
};

void PrintTo(const ApartCase& c, std::ostream* os) {
  *os << c.what;
}

class KeysTypedApart : public ::testing::TestWithParam<ApartCase> {};

TEST_P(KeysTypedApart, AreNeverSwallowedBySequencesBegunBefore) {
  KeyDecoder decoder;
  std::vector<std::string> keys;
  Key key;
  for (std::size_t i = 0; i < GetParam().pieces.size(); ++i) {
    // Only the first piece counts as arriving together; each later one is marked as a separate
    // read. Keys are drained after every piece, so the decoder has to judge an unfinished sequence
    // by what it already holds and how the next bytes came.
    PushBytes(decoder, GetParam().pieces[i], i == 0 ? Arrival::kTogether : Arrival::kApart);
    while (NextKey(decoder, key)) keys.push_back(Name(key));
  }
  if (EndSequence(decoder, key)) keys.push_back(Name(key));
  EXPECT_EQ(keys, GetParam().keys);
}

// "P" right behind Esc would begin a string and swallow "dir/"; coming apart, it leaves the Esc as
// "erase" and is typed itself. "\x1b[" followed by "Mon\r" would, taken together, be a mouse
// report with "o", "n" and CR as its three bytes; apart, the bracket is refused with a beep and
// the name and Enter are kept. Yet "[D" after a lone Esc is still an arrow, and "1;5" still
// continues "\x1b[". Once a string or a mouse report has its whole introducer in the first read,
// later pieces belong to it.
INSTANTIATE_TEST_SUITE_P(
    Pieces, KeysTypedApart,
    ::testing::Values(
        ApartCase{"esc then a string's introducer",
                  {"\x1b", "Pdir/\r"},
                  {"erase", "P", "d", "i", "r", "/", "enter"}},
        ApartCase{"esc then a letter", {"\x1b", "a"}, {"erase", "a"}},
        ApartCase{"esc then a character of two bytes", {"\x1b", "\xc3\xa9"}, {"erase", "\xc3\xa9"}},
        ApartCase{"alt p then text", {"\x1bP", "KT\r"}, {"beep", "K", "T", "enter"}},
        ApartCase{"alt bracket then a name", {"\x1b[", "Mon\r"}, {"beep", "M", "o", "n", "enter"}},
        // What a terminal or a slow line sends stays one sequence.
        ApartCase{"arrow whose bracket comes apart", {"\x1b", "[D", "x"}, {"x"}},
        ApartCase{"ss3 whose o comes apart", {"\x1b", "OP", "y"}, {"help", "y"}},
        ApartCase{"modified arrow in pieces", {"\x1b[", "1;5", "D", "z"}, {"z"}},
        ApartCase{"string begun together", {"\x1b]0;", "title\a", "w"}, {"w"}},
        ApartCase{"mouse report begun together", {"\x1b[M", " !", "!v"}, {"v"}}));

}  // namespace
}  // namespace skedwiz
