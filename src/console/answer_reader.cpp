#include "console/answer_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace skedwiz {
namespace {

// Any rounded magnitude of a million or more is simply "far too big"; the scanner never
// builds a larger number, so no digit string or exponent can overflow it.
constexpr std::int64_t kTooBig = 1'000'000;
constexpr std::int64_t kMaxWholeDigits = 6;
// Exponents beyond this are as good as infinite for a 16-bit result, and capping them keeps
// "1E99999999999999999999" from overflowing the accumulator.
constexpr std::int64_t kExponentCap = 1'000'000'000;
constexpr std::int64_t kLargestPositive = 32767;
constexpr std::int64_t kLargestNegativeMagnitude = 32768;
constexpr std::int64_t kLargestBitPattern = 0xFFFF;

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}
bool IsDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsSign(char c) {
  return c == '+' || c == '-';
}
bool IsPoint(char c) {
  return c == '.';
}
bool IsExponentMark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool IsTypeMark(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#';
}

// The digit's value in the given base (8 or 16), or nullopt when it is no such digit.
std::optional<int> RadixDigit(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  if (value < 0 || value >= base) return std::nullopt;
  return value;
}

// The answer line and how far it has been read.
struct Scanner {
  std::string_view line;
  std::size_t pos = 0;

  bool AtEnd() const { return pos >= line.size(); }
  char Peek() const { return line[pos]; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(Peek())) ++pos;
  }
  // Looks at the next byte and passes over it when it is `c`.
  bool Take(char c) {
    if (AtEnd() || Peek() != c) return false;
    ++pos;
    return true;
  }
};

// After an item and the blanks behind it: a comma when another item is wanted...
bool PassComma(Scanner& scanner) {
  scanner.SkipBlanks();
  return scanner.Take(',');
}

// ...or the end of the line when the item was the last one wanted.
bool AtLineEnd(Scanner& scanner) {
  scanner.SkipBlanks();
  return scanner.AtEnd();
}

std::string ReadQuotedText(Scanner& scanner) {
  ++scanner.pos;  // the opening double quote
  const std::size_t close = scanner.line.find('"', scanner.pos);
  const std::size_t end = close == std::string_view::npos ? scanner.line.size() : close;
  std::string item(scanner.line.substr(scanner.pos, end - scanner.pos));
  scanner.pos = close == std::string_view::npos ? end : close + 1;
  return item;
}

std::string ReadUnquotedText(Scanner& scanner) {
  const std::size_t comma = scanner.line.find(',', scanner.pos);
  const std::size_t end = comma == std::string_view::npos ? scanner.line.size() : comma;
  std::string_view item = scanner.line.substr(scanner.pos, end - scanner.pos);
  while (!item.empty() && IsBlank(item.back())) item.remove_suffix(1);
  scanner.pos = end;
  return std::string(item);
}

std::string ReadTextItem(Scanner& scanner) {
  scanner.SkipBlanks();
  if (!scanner.AtEnd() && scanner.Peek() == '"') return ReadQuotedText(scanner);
  return ReadUnquotedText(scanner);
}

// A number as written, before the type mark is judged.
struct ScannedNumber {
  std::int64_t magnitude = 0;  // rounded; kTooBig or more when far out of range
  bool negative = false;
  bool bit_pattern = false;           // &H / &O form: magnitude up to FFFF is 16 bits
  bool fraction_or_exponent = false;  // a decimal point or an exponent mark was written
  char type_mark = '\0';              // '\0' when none
};

// A decimal number is kept as a string of significant digits and a power of ten, so that
// rounding is exact however many digits or however large an exponent is typed.
struct DecimalDigits {
  std::string digits;         // no leading zeros; empty for the value 0
  std::int64_t exponent = 0;  // the value is digits × 10^exponent
  bool any_digit = false;     // a mantissa digit was written (a 0 counts)

  void Add(char digit) {
    any_digit = true;
    if (digits.empty() && digit == '0') return;
    digits.push_back(digit);
  }
};

// Rounds digits × 10^exponent to the nearest whole number, exactly halfway to the even one.
std::int64_t RoundedMagnitude(const DecimalDigits& number) {
  const std::string& digits = number.digits;
  if (digits.empty()) return 0;
  const std::int64_t whole_count = static_cast<std::int64_t>(digits.size()) + number.exponent;
  // The first digit is not 0, so whole_count digits before the point make at least
  // 10^(whole_count - 1).
  if (whole_count > kMaxWholeDigits) return kTooBig;
  if (whole_count < 0) return 0;  // below 0.1
  const auto whole_digits = static_cast<std::size_t>(whole_count);
  std::int64_t whole = 0;
  for (std::size_t i = 0; i < whole_digits; ++i) {
    whole = whole * 10 + (i < digits.size() ? digits[i] - '0' : 0);
  }
  if (whole_digits >= digits.size()) return whole;
  const char first_dropped = digits[whole_digits];
  const bool beyond_half = digits.find_first_not_of('0', whole_digits + 1) != std::string::npos;
  const bool round_up =
      first_dropped > '5' || (first_dropped == '5' && (beyond_half || whole % 2 != 0));
  return round_up ? whole + 1 : whole;
}

// Inside a decimal number blanks are ignored, so every look at the next byte skips them.
bool NextInNumberIs(Scanner& scanner, bool (*belongs)(char)) {
  scanner.SkipBlanks();
  return !scanner.AtEnd() && belongs(scanner.Peek());
}

// Reads the exponent's sign and digits after its mark; a missing part counts as 0.
std::int64_t ReadExponent(Scanner& scanner) {
  bool negative = false;
  if (NextInNumberIs(scanner, IsSign)) negative = scanner.line[scanner.pos++] == '-';
  std::int64_t value = 0;
  while (NextInNumberIs(scanner, IsDecimalDigit)) {
    value = std::min(value * 10 + (scanner.line[scanner.pos++] - '0'), kExponentCap);
  }
  return negative ? -value : value;
}

// Reads the longest start of a decimal number: sign, digits, point, digits, exponent. An
// exponent and a type mark count only after a mantissa digit, so "E5" and "%" are not numbers.
ScannedNumber ScanDecimal(Scanner& scanner) {
  ScannedNumber number;
  DecimalDigits decimal;
  if (NextInNumberIs(scanner, IsSign)) number.negative = scanner.line[scanner.pos++] == '-';
  while (NextInNumberIs(scanner, IsDecimalDigit)) decimal.Add(scanner.line[scanner.pos++]);
  if (NextInNumberIs(scanner, IsPoint)) {
    ++scanner.pos;
    number.fraction_or_exponent = true;
    while (NextInNumberIs(scanner, IsDecimalDigit)) {
      decimal.Add(scanner.line[scanner.pos++]);
      --decimal.exponent;
    }
  }
  if (decimal.any_digit && NextInNumberIs(scanner, IsExponentMark)) {
    ++scanner.pos;
    number.fraction_or_exponent = true;
    decimal.exponent += ReadExponent(scanner);
  }
  if (decimal.any_digit && NextInNumberIs(scanner, IsTypeMark)) {
    number.type_mark = scanner.line[scanner.pos++];
  }
  number.magnitude = RoundedMagnitude(decimal);
  return number;
}

// Reads "&H" hexadecimal, "&O" or "&" octal digits; blanks end these forms.
ScannedNumber ScanRadix(Scanner& scanner) {
  ScannedNumber number;
  number.bit_pattern = true;
  ++scanner.pos;  // the ampersand
  const bool hexadecimal = scanner.Take('H') || scanner.Take('h');
  if (!hexadecimal && !scanner.Take('O')) scanner.Take('o');  // "&O" and "&" alone are octal
  const int base = hexadecimal ? 16 : 8;
  bool any_digit = false;
  while (!scanner.AtEnd()) {
    const std::optional<int> digit = RadixDigit(scanner.Peek(), base);
    if (!digit) break;
    any_digit = true;
    number.magnitude = std::min(number.magnitude * base + *digit, kTooBig);
    ++scanner.pos;
  }
  if (any_digit && !scanner.AtEnd() && IsTypeMark(scanner.Peek())) {
    number.type_mark = scanner.line[scanner.pos++];
  }
  return number;
}

// The value of a scanned number as a 16-bit integer, or nullopt when it lies outside.
std::optional<std::int16_t> SixteenBitValue(const ScannedNumber& number) {
  if (number.bit_pattern) {
    if (number.magnitude > kLargestBitPattern) return std::nullopt;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(number.magnitude));
  }
  const std::int64_t limit = number.negative ? kLargestNegativeMagnitude : kLargestPositive;
  if (number.magnitude > limit) return std::nullopt;
  return static_cast<std::int16_t>(number.negative ? -number.magnitude : number.magnitude);
}

IntegerRead JudgeNumber(const ScannedNumber& number) {
  const std::optional<std::int16_t> value = SixteenBitValue(number);
  if (number.type_mark == '%' && (number.fraction_or_exponent || !value)) {
    return {ReadFailure::kTypeMismatch, 0};
  }
  if (number.type_mark == '&' && number.fraction_or_exponent) {
    return {ReadFailure::kTypeMismatch, 0};
  }
  if (!value) return {ReadFailure::kOverflow, 0};
  return {ReadFailure::kNone, *value};
}

IntegerRead ReadIntegerItem(Scanner& scanner) {
  scanner.SkipBlanks();
  const bool radix = !scanner.AtEnd() && scanner.Peek() == '&';
  return JudgeNumber(radix ? ScanRadix(scanner) : ScanDecimal(scanner));
}

}  // namespace

TextRead ReadTextAnswer(std::string_view line) {
  Scanner scanner{line};
  std::string item = ReadTextItem(scanner);
  if (!AtLineEnd(scanner)) return {ReadFailure::kRedoFromStart, {}};
  return {ReadFailure::kNone, std::move(item)};
}

IntegerRead ReadIntegerAnswer(std::string_view line) {
  Scanner scanner{line};
  const IntegerRead item = ReadIntegerItem(scanner);
  if (item.failure != ReadFailure::kNone) return {item.failure, 0};
  if (!AtLineEnd(scanner)) return {ReadFailure::kRedoFromStart, 0};
  return item;
}

// Items are read from left to right and the first failure found is the one reported, so a
// value failure in the first number wins over a missing second one.
IntegerPairRead ReadIntegerPairAnswer(std::string_view line) {
  Scanner scanner{line};
  const IntegerRead first = ReadIntegerItem(scanner);
  if (first.failure != ReadFailure::kNone) return {first.failure, 0, 0};
  if (!PassComma(scanner)) return {ReadFailure::kRedoFromStart, 0, 0};
  const IntegerRead second = ReadIntegerItem(scanner);
  if (second.failure != ReadFailure::kNone) return {second.failure, 0, 0};
  if (!AtLineEnd(scanner)) return {ReadFailure::kRedoFromStart, 0, 0};
  return {ReadFailure::kNone, first.value, second.value};
}

std::string_view FailureMessage(ReadFailure failure) {
  switch (failure) {
    case ReadFailure::kOverflow:
      return "Overflow";
    case ReadFailure::kTypeMismatch:
      return "Type mismatch";
    default:
      return {};
  }
}

}  // namespace skedwiz
