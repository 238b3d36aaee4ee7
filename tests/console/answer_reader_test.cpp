/*
 * Checks how one typed answer line is read as a text, as one 16-bit integer or as two integers
 * joined by a comma. A read gives a failure and a value together, and the tables expect an empty
 * text or 0 wherever they expect a failure. The row type of a table picks the ExpectReads
 * overload, which calls the matching reader and compares the results under a trace of the line.
 * The closing tests feed random bytes and million-digit numbers to the readers directly.
 */
#include "console/answer_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "support/bytes.h"

namespace skedwiz {

// Lets failed expectations name the failure instead of printing a number.
static void PrintTo(ReadFailure failure, std::ostream* out) {
  // GoogleTest finds this function by argument-dependent lookup, which does not look into unnamed
  // namespaces, so it has to stay outside the one below.
  switch (failure) {
    case ReadFailure::kNone:
      *out << "kNone";
      return;
    case ReadFailure::kRedoFromStart:
      *out << "kRedoFromStart";
      return;
    case ReadFailure::kOverflow:
      *out << "kOverflow";
      return;
    case ReadFailure::kTypeMismatch:
      *out << "kTypeMismatch";
      return;
  }
}

namespace {

using namespace std::string_literals;

constexpr ReadFailure kOk = ReadFailure::kNone;
constexpr ReadFailure kRedo = ReadFailure::kRedoFromStart;
constexpr ReadFailure kOverflow = ReadFailure::kOverflow;
constexpr ReadFailure kMismatch = ReadFailure::kTypeMismatch;

// The answer line in the trace with its blanks and odd bytes visible.
std::string Shown(const std::string& line) {
  // The qualifier matters: a bare Shown(line) would find this function first and call itself
  // without end.
  return "answer " + testing::Shown(line);
}

struct TextCase {
  std::string line;
  ReadFailure failure;
  std::string value;
};

struct IntegerCase {
  std::string line;
  ReadFailure failure;
  // The rounded number, or 0 with a failure. An empty line also gives 0, so the value alone does
  // not show a failure.
  std::int16_t value;
};

// A failure in either item clears both: 5,40000 expects 0 and 0.
struct PairCase {
  std::string line;
  ReadFailure failure;
  std::int16_t first;
  std::int16_t second;
};

// The EXPECT checks let the loop go on after a bad row, so one run reports every row that fails.
void ExpectReads(const std::vector<TextCase>& cases) {
  for (const TextCase& c : cases) {
    SCOPED_TRACE(Shown(c.line));
    const TextRead read = ReadTextAnswer(c.line);
    EXPECT_EQ(read.failure, c.failure);
    EXPECT_EQ(read.value, c.value);
  }
}

void ExpectReads(const std::vector<IntegerCase>& cases) {
  for (const IntegerCase& c : cases) {
    SCOPED_TRACE(Shown(c.line));
    const IntegerRead read = ReadIntegerAnswer(c.line);
    EXPECT_EQ(read.failure, c.failure);
    EXPECT_EQ(read.value, c.value);
  }
}

void ExpectReads(const std::vector<PairCase>& cases) {
  for (const PairCase& c : cases) {
    SCOPED_TRACE(Shown(c.line));
    const IntegerPairRead read = ReadIntegerPairAnswer(c.line);
    EXPECT_EQ(read.failure, c.failure);
    EXPECT_EQ(read.first, c.first);
    EXPECT_EQ(read.second, c.second);
  }
}

// A quote opens a quoted text only as the first character after leading blanks, so a"b" keeps its
// quotes. Without a closing quote the text runs to the end of the line, blanks included. After a
// closing quote nothing but blanks may follow.
TEST(ReadTextAnswer, ReadsOneTextItem) {
  ExpectReads(std::vector<TextCase>{
      {"", kOk, ""},
      {"   ", kOk, ""},
      {"\t \t", kOk, ""},
      {"abc", kOk, "abc"},
      {"  abc  ", kOk, "abc"},
      {"\tabc\t \t", kOk, "abc"},
      {"a  b", kOk, "a  b"},
      {"Tue|Thu", kOk, "Tue|Thu"},
      {"a\"b\"", kOk, "a\"b\""},
      {"a,b", kRedo, ""},
      {"abc ,", kRedo, ""},
      {",", kRedo, ""},
      // Quoted: blanks and commas are kept, blanks behind the closing quote are skipped.
      {"\"  a, b  \"", kOk, "  a, b  "},
      {"  \" x \"  ", kOk, " x "},
      {"\"\"", kOk, ""},
      {"\"a,b", kOk, "a,b"},
      {"\"a  ", kOk, "a  "},
      {"\"", kOk, ""},
      {"\"a\"b", kRedo, ""},
      {"\"a\",", kRedo, ""},
      {"\"a\" \"b\"", kRedo, ""},
      // Bytes outside printable ASCII are ordinary characters of a text.
      {"a\0b"s, kOk, "a\0b"s},
      {"\xE9t\xE9", kOk, "\xE9t\xE9"},
      {std::string(255, 'x'), kOk, std::string(255, 'x')},
  });
}

// Blanks inside a decimal number are skipped, so 1 2 reads as 12. D works like E, and an exponent
// without digits counts as 0: 1E+ gives 1. Rounding follows the exponent: 25E-1 is 2.5 and gives
// 2.
TEST(ReadIntegerAnswer, ReadsDecimalNumbers) {
  ExpectReads(std::vector<IntegerCase>{
      {"", kOk, 0},
      {"  \t ", kOk, 0},
      {"0", kOk, 0},
      {"7", kOk, 7},
      {"+7", kOk, 7},
      {"-7", kOk, -7},
      {" 12 ", kOk, 12},
      {"\t12\t", kOk, 12},
      {"1 2", kOk, 12},
      {"- 5", kOk, -5},
      {"1\t2", kOk, 12},
      {"007", kOk, 7},
      {"1E2", kOk, 100},
      {"1e2", kOk, 100},
      {"1D2", kOk, 100},
      {"1d+2", kOk, 100},
      {"1 E 2", kOk, 100},
      {"1E- 1", kOk, 0},
      {"25E-1", kOk, 2},
      {"1.", kOk, 1},
      {".5", kOk, 0},
      {".6", kOk, 1},
      {"1E", kOk, 1},
      {"1E+", kOk, 1},
      // A sign or a point alone is the start of a number without any digit: 0.
      {"-", kOk, 0},
      {"+", kOk, 0},
      {".", kOk, 0},
      {"-.", kOk, 0},
      {"abc", kRedo, 0},
      {"12,", kRedo, 0},
      {"12 ,", kRedo, 0},
      {"12x", kRedo, 0},
      {"1 2 x", kRedo, 0},
      {"--5", kRedo, 0},
      {"+-5", kRedo, 0},
      {"1.2.3", kRedo, 0},
      {"1E2E3", kRedo, 0},
      {"1E2.5", kRedo, 0},
      // An exponent needs a digit in front of it.
      {"E5", kRedo, 0},
      {".E5", kRedo, 0},
      {"\"12\"", kRedo, 0},
      {"12\0"s, kRedo, 0},
      {"\x80", kRedo, 0},
      {"1\xFF", kRedo, 0},
  });
}

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Digits behind the tie count however
// far out they stand: 2.5000000000000000001 gives 3, while a double would hold exactly 2.5 and
// round to 2. Zero stays 0 under a huge exponent, so 0E400 is no overflow.
TEST(ReadIntegerAnswer, RoundsExactlyHalfwayToEven) {
  ExpectReads(std::vector<IntegerCase>{
      {"2.5", kOk, 2},
      {"3.5", kOk, 4},
      {"-2.5", kOk, -2},
      {"-3.5", kOk, -4},
      {"0.5", kOk, 0},
      {"1.5", kOk, 2},
      {"-0.5", kOk, 0},
      {"2.4", kOk, 2},
      {"2.6", kOk, 3},
      {"2.50", kOk, 2},
      {"2.5000000000000000001", kOk, 3},
      {"0.49999999999999999999", kOk, 0},
      {"0.50000000000000000001", kOk, 1},
      {"-2.5000000000000000001", kOk, -3},
      {"25E-1", kOk, 2},
      {"35E-1", kOk, 4},
      {"0.0000000000000000000006", kOk, 0},
      {"1E-400", kOk, 0},
      {"5E-1", kOk, 0},
      {"15E-1", kOk, 2},
      {"32767.4", kOk, 32767},
      {"32766.5", kOk, 32766},
      {"-32768.5", kOk, -32768},
      {"-32767.5", kOk, -32768},
      {"0" + std::string(300, '0') + "12", kOk, 12},
      {"12." + std::string(300, '0'), kOk, 12},
      {"1" + std::string(300, '0') + "E-300", kOk, 1},
      {"0." + std::string(300, '0') + "1E301", kOk, 1},
      {"0E400", kOk, 0},
  });
}

// Rounding comes before the range check, so the two ends differ: 32767.5 goes to the even 32768
// and overflows, while -32768.5 in the test above goes to -32768 and fits.
TEST(ReadIntegerAnswer, JudgesTheRangeOnTheRoundedValue) {
  ExpectReads(std::vector<IntegerCase>{
      {"32767", kOk, 32767},
      {"-32768", kOk, -32768},
      {"32768", kOverflow, 0},
      {"-32769", kOverflow, 0},
      {"40000", kOverflow, 0},
      {"32767.5", kOverflow, 0},
      {"-32768.6", kOverflow, 0},
      {"-32769.5", kOverflow, 0},
      {"3.2768E4", kOverflow, 0},
      {"1E5", kOverflow, 0},
      {"1E400", kOverflow, 0},
      {"-1E400", kOverflow, 0},
      {"1E99999999999999999999", kOverflow, 0},
      {std::string(300, '9'), kOverflow, 0},
      {"1" + std::string(300, '0') + "E-295", kOverflow, 0},
      // The value failure is found before whatever stands behind the number.
      {"40000,", kOverflow, 0},
      {"40000 abc", kOverflow, 0},
  });
}

// The digits give a 16-bit pattern that is read as a signed number: &HFFFF is 65535, and 65535 -
// 65536 = -1. Without a letter they are octal, so &17 is 1 * 8 + 7 = 15. The value is limited, not
// the digit count: leading zeros are fine, but &200000 is 65536 and overflows.
TEST(ReadIntegerAnswer, ReadsHexadecimalAndOctalForms) {
  ExpectReads(std::vector<IntegerCase>{
      {"&H1F", kOk, 31},
      {"&h1f", kOk, 31},
      {"  &H1F  ", kOk, 31},
      {"&H10", kOk, 16},
      {"&17", kOk, 15},
      {"&O17", kOk, 15},
      {"&o17", kOk, 15},
      {"&H7FFF", kOk, 32767},
      {"&H8000", kOk, -32768},
      {"&HFFFF", kOk, -1},
      {"&O177777", kOk, -1},
      {"&H0000000000001", kOk, 1},
      {"&H10000", kOverflow, 0},
      {"&200000", kOverflow, 0},
      {"&H" + std::string(300, 'F'), kOverflow, 0},
      // Where no digit follows, the value is 0.
      {"&H", kOk, 0},
      {"&", kOk, 0},
      {"&O", kOk, 0},
      // Blanks are not ignored inside these forms.
      {"&H1 F", kRedo, 0},
      {"& H10", kRedo, 0},
      {"&H1G", kRedo, 0},
      {"&18", kRedo, 0},
      {"&H1.5", kRedo, 0},
      // A sign belongs to the decimal form only.
      {"-&H10", kRedo, 0},
      {"+&17", kRedo, 0},
  });
}

// The mark decides which failure a number gets. With % a fraction, an exponent or a value out of
// range is a mismatch. With & a fraction or an exponent is a mismatch, but a value out of range is
// an overflow. With ! and # fractions are rounded, so 1.5! gives 2, and a value out of range is an
// overflow.
TEST(ReadIntegerAnswer, JudgesTheTypeMark) {
  ExpectReads(std::vector<IntegerCase>{
      {"5%", kOk, 5},
      {"5&", kOk, 5},
      {"5!", kOk, 5},
      {"5#", kOk, 5},
      {"5 %", kOk, 5},
      {"5% ", kOk, 5},
      {"-32768%", kOk, -32768},
      {"1.5!", kOk, 2},
      {"2.5#", kOk, 2},
      {"1E2!", kOk, 100},
      {"&HFFFF%", kOk, -1},
      {"&HFFFF&", kOk, -1},
      {"&H1F!", kOk, 31},
      {"40000%", kMismatch, 0},
      {"-32769%", kMismatch, 0},
      {"40000&", kOverflow, 0},
      {"70000&", kOverflow, 0},
      {"40000!", kOverflow, 0},
      {"40000#", kOverflow, 0},
      // A fraction or an exponent is judged by how the number is written, not by its value.
      {"1.5%", kMismatch, 0},
      {"5.%", kMismatch, 0},
      {"5.0%", kMismatch, 0},
      {"1E2%", kMismatch, 0},
      {"1E%", kMismatch, 0},
      {"1.5&", kMismatch, 0},
      {"1E0&", kMismatch, 0},
      {"1E400%", kMismatch, 0},
      {"&H10000%", kMismatch, 0},
      {"&H10000&", kOverflow, 0},
      // One mark only, right behind a number that has a digit.
      {"5%%", kRedo, 0},
      {"5%!", kRedo, 0},
      {"%", kRedo, 0},
      {"-%", kRedo, 0},
      {".%", kRedo, 0},
      {"&H%", kRedo, 0},
      {"&H1F %", kRedo, 0},
      {"5&H10", kRedo, 0},
  });
}

// Exactly one comma has to join the items, and an empty item counts as 0. Blanks do not separate
// numbers: in 5 10,40000 the first item is 510, so the overflow of the second is what gets
// reported.
TEST(ReadIntegerPairAnswer, ReadsTwoIntegerItems) {
  ExpectReads(std::vector<PairCase>{
      {"2,10", kOk, 2, 10},
      {" 2 , 10 ", kOk, 2, 10},
      {"\t2\t,\t10\t", kOk, 2, 10},
      {",5", kOk, 0, 5},
      {"5,", kOk, 5, 0},
      {",", kOk, 0, 0},
      {" , ", kOk, 0, 0},
      {"-1,&HFFFF", kOk, -1, -1},
      {"2.5,3.5", kOk, 2, 4},
      {"1 2,3 4", kOk, 12, 34},
      {"2%,10&", kOk, 2, 10},
      {"2", kRedo, 0, 0},
      {"2 10", kRedo, 0, 0},
      {"2,10,3", kRedo, 0, 0},
      {"2,10,", kRedo, 0, 0},
      {"", kRedo, 0, 0},
      {"   ", kRedo, 0, 0},
      {"a,5", kRedo, 0, 0},
      {"5,a", kRedo, 0, 0},
      {"2;10", kRedo, 0, 0},
      // Items are read left to right; the first failure found is reported.
      {"40000,5", kOverflow, 0, 0},
      {"40000", kOverflow, 0, 0},
      {"5,40000", kOverflow, 0, 0},
      {"5,40000%", kMismatch, 0, 0},
      {"1.5%,40000", kMismatch, 0, 0},
      {"a,40000", kRedo, 0, 0},
      {"5 10,40000", kOverflow, 0, 0},
  });
}

// An empty message does not mean success: kNone and kRedoFromStart both give one, so the failure
// itself has to be tested.
TEST(ReadAnswers, FailureMessages) {
  EXPECT_EQ(FailureMessage(ReadFailure::kNone), "");
  EXPECT_EQ(FailureMessage(ReadFailure::kRedoFromStart), "");
  EXPECT_EQ(FailureMessage(ReadFailure::kOverflow), "Overflow");
  EXPECT_EQ(FailureMessage(ReadFailure::kTypeMismatch), "Type mismatch");
}

// Any bytes at all: no crash, and a failure never carries a value.
TEST(ReadAnswers, ArbitraryBytesNeverYieldAValueWithAFailure) {
  std::mt19937 random(20240611);
  // The s suffix keeps the zero byte and what stands behind it; a plain literal would end the
  // string there.
  const std::string alphabet = "0123456789+-.,&%!#\"EeDdHhOoFf \t\0\x80\xFFx"s;
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> any_byte(0, 255);
  std::uniform_int_distribution<int> length(0, 40);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    const int size = length(random);
    for (int i = 0; i < size; ++i) {
      // Even rounds draw from the characters that numbers, marks and quotes are made of, since
      // wholly random bytes seldom form a number.
      line += round % 2 == 0 ? alphabet[pick(random)] : static_cast<char>(any_byte(random));
    }
    SCOPED_TRACE(Shown(line));
    const TextRead text = ReadTextAnswer(line);
    if (text.failure != kOk) {
      ASSERT_EQ(text.value, "");
    }
    const IntegerRead integer = ReadIntegerAnswer(line);
    if (integer.failure != kOk) {
      ASSERT_EQ(integer.value, 0);
    }
    const IntegerPairRead pair = ReadIntegerPairAnswer(line);
    if (pair.failure != kOk) {
      ASSERT_EQ(pair.first, 0);
      ASSERT_EQ(pair.second, 0);
    }
  }
}

// Long digit strings and huge exponents neither overflow the reader nor lose exactness.
TEST(ReadAnswers, LongNumbersAndHugeExponents) {
  const std::string digits(1'000'000, '1');
  const std::string zeros(1'000'000, '0');
  EXPECT_EQ(ReadIntegerAnswer(digits).failure, kOverflow);
  // The 5 stands 1,000,001 places behind the point and the exponent moves it back by 1,000,000.
  // That leaves 0.5, a tie that rounds to 0 without a failure.
  EXPECT_EQ(ReadIntegerAnswer("0." + zeros + "5E1000000").failure, kOk);
  EXPECT_EQ(ReadIntegerAnswer("1" + zeros + "E-1000000").value, 1);
  EXPECT_EQ(ReadIntegerAnswer("&H" + digits).failure, kOverflow);
  // The exponent itself has a million digits here and fits no built-in integer type, yet its size
  // and sign still have to decide the result.
  EXPECT_EQ(ReadIntegerAnswer("1E" + digits).failure, kOverflow);
  EXPECT_EQ(ReadIntegerAnswer("1E-" + digits).value, 0);
}

}  // namespace
}  // namespace skedwiz
