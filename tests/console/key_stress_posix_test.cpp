// The key decoder under hostile input: strings and sequences that never end or
// run very long, a megabyte of random bytes, characters split at every byte.
// Memory stays bounded by what one read brings, and the keys after the noise
// come out as typed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "console/keys.h"

namespace skedwiz {
namespace {

// The keys the bytes give when pushed in pieces of `piece` bytes, as reads
// bring them; the decoder never holds more than one piece undecoded.
std::vector<Key> KeysInPieces(KeyDecoder& decoder, std::string_view bytes, std::size_t piece) {
  std::vector<Key> keys;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    PushBytes(decoder, bytes.substr(at, piece));
    for (Key key; NextKey(decoder, key);) keys.push_back(key);
    EXPECT_LE(decoder.bytes.size(), piece);
  }
  return keys;
}

bool SameKeys(const std::vector<Key>& a, const std::vector<Key>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].character != b[i].character) return false;
  }
  return true;
}

const std::vector<Key> kTypedOk = {Key{KeyKind::kCharacter, U'o'}, Key{KeyKind::kCharacter, U'k'}};

struct EndlessCase {
  std::string name;
  std::string start;  // then a megabyte of 'x', then the end
  std::string end;
};

TEST(KeyStress, EndlessStringsAndSequencesHoldNoMemoryAndEndCleanly) {
  const std::string megabyte(1 << 20, '7');
  const std::vector<EndlessCase> cases = {
      {"OSC ended by ST", "\x1b]0;", "\x1b\\"},
      {"OSC ended by BEL", "\x1b]2;", "\x07"},
      {"DCS", "\x1bP", "\x1b\\"},
      {"APC", "\x1b_", "\x1b\\"},
      {"PM", "\x1b^", "\x1b\\"},
      {"SOS", "\x1bX", "\x1b\\"},
      {"CSI of many parameter bytes", "\x1b[", "m"},
      {"SS3 of many parameter bytes", "\x1bO", "P"},
  };
  for (const EndlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    KeyDecoder decoder;
    EXPECT_TRUE(KeysInPieces(decoder, c.start + megabyte, 64).empty());
    EXPECT_TRUE(InSequence(decoder));
    EXPECT_TRUE(SameKeys(KeysInPieces(decoder, c.end + "ok", 64), kTypedOk));
  }
}

TEST(KeyStress, ACsiOfTenThousandParameterBytesIsOneIgnoredSequence) {
  std::string csi = "\x1b[";
  for (int i = 0; i < 10000; ++i) csi += i % 2 == 0 ? '1' : ';';
  KeyDecoder decoder;
  EXPECT_TRUE(SameKeys(KeysInPieces(decoder, csi + "~ok", 64), kTypedOk));
}

// After a megabyte of anything, a pause (the end of the wait for a sequence's
// rest) and the keys typed next are keys again.
TEST(KeyStress, AMegabyteOfRandomBytesEndsAndTheNextKeysComeThrough) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string garbage(1 << 20, '\0');
  for (char& b : garbage) b = static_cast<char>(byte(random));
  KeyDecoder decoder;
  const std::vector<Key> keys = KeysInPieces(decoder, garbage, 64);
  EXPECT_FALSE(keys.empty());
  Key cut_short;
  EndSequence(decoder, cut_short);
  EXPECT_FALSE(InSequence(decoder));
  EXPECT_TRUE(SameKeys(KeysInPieces(decoder, "ok", 64), kTypedOk));
}

// Characters of two, three and four bytes, and sequences between them, come
// out the same however the reads cut them.
TEST(KeyStress, CharactersAndSequencesSplitAtEveryByteGiveTheSameKeys) {
  const std::string typed = "a\xc3\xa9\xe2\x82\xac\xf0\x90\x8d\x88\x1b[1;5A\xd0\x94\x1bOP\x7f\r";
  KeyDecoder whole;
  const std::vector<Key> expected = KeysInPieces(whole, typed, typed.size());
  ASSERT_EQ(expected.size(), 8u);
  for (std::size_t split = 1; split < typed.size(); ++split) {
    SCOPED_TRACE("split after byte " + std::to_string(split));
    KeyDecoder decoder;
    std::vector<Key> keys = KeysInPieces(decoder, typed.substr(0, split), split);
    for (const Key& key : KeysInPieces(decoder, typed.substr(split), typed.size()))
      keys.push_back(key);
    EXPECT_TRUE(SameKeys(keys, expected));
  }
  KeyDecoder byte_by_byte;
  EXPECT_TRUE(SameKeys(KeysInPieces(byte_by_byte, typed, 1), expected));
}

}  // namespace
}  // namespace skedwiz
