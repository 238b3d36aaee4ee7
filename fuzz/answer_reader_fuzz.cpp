// Fuzzes the answer reader with arbitrary answer lines.
//
// Beyond "no crash": every result is checked against the reading rules. A
// text item is compared with a small independent reading of it; an unquoted
// one never holds a comma nor begins or ends with a blank; a failure never
// carries a value; an integer read back from its own digits gives itself; a
// pair agrees with two single readings; and the numbers of the plain forms
// (decimal without exponent or with a small one, &H, &O and &) are compared
// with an exact reading done here. The notes right after an answer are held
// to whole characters and 80 columns.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/answer_reader.h"
#include "event_reader_fuzz_utf8.h"
#include "questionnaire/answer_notes.h"

namespace skedwiz {
namespace {

// Prints the line by its length, not as a C string, since fuzz input can hold zero bytes. The
// abort is what makes the fuzzer record the input as a crash.
[[noreturn]] void Fail(const char* what, std::string_view line) {
  std::fprintf(stderr, "answer reader: %s; line of %zu bytes: [", what, line.size());
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fprintf(stderr, "]\n");
  std::abort();
}

void Check(bool ok, const char* what, std::string_view line) {
  if (!ok) Fail(what, line);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  text = SkipBlanks(text);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool OnlyBlanks(std::string_view text) {
  return SkipBlanks(text).empty();
}

// The text rules read once more, the plain way.
TextRead ModelText(std::string_view line) {
  std::string_view rest = SkipBlanks(line);
  std::string item;
  if (!rest.empty() && rest.front() == '"') {
    rest.remove_prefix(1);
    const std::size_t close = rest.find('"');
    // Without a closing quote `close` is npos, and the item is everything up to the end of the
    // line, blanks included.
    item = std::string(rest.substr(0, close));
    rest = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
  } else {
    const std::size_t comma = rest.find(',');
    item = std::string(TrimBlanks(rest.substr(0, comma)));
    // The comma stays in the rest, so the check below refuses "a," as well as "a,b".
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma);
  }
  if (!OnlyBlanks(rest)) return {ReadFailure::kRedoFromStart, {}};
  return {ReadFailure::kNone, item};
}

// Compares the reader with the model first, then checks the result by itself, so a mistake shared
// by both readings can still be noticed.
void CheckText(std::string_view line) {
  const TextRead read = ReadTextAnswer(line);
  const TextRead model = ModelText(line);
  Check(read.failure == model.failure, "text failure differs from the rules", line);
  Check(read.value == model.value, "text value differs from the rules", line);
  Check(read.failure == ReadFailure::kNone || read.failure == ReadFailure::kRedoFromStart,
        "a text failure other than Redo from start", line);
  if (read.failure != ReadFailure::kNone) {
    Check(read.value.empty(), "a failed text read carries a value", line);
    return;
  }
  const std::string_view start = SkipBlanks(line);
  // A quoted item may hold commas and outer blanks, so the checks for unquoted items must not run
  // on it.
  const bool quoted = !start.empty() && start.front() == '"';
  if (quoted) {
    Check(read.value.find('"') == std::string::npos, "a quoted item holds a double quote", line);
    return;
  }
  const std::string& value = read.value;
  Check(value.find(',') == std::string::npos, "an unquoted item holds a comma", line);
  Check(value.empty() || (!IsBlank(value.front()) && !IsBlank(value.back())),
        "an unquoted item begins or ends with a blank", line);
}

// An exact reading of the plain number forms; nullopt for any other line.
struct Expected {
  ReadFailure failure;
  std::int16_t value;
};

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsTypeMark(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#';
}

// Blanks inside a number don't count: "1 2" is read as 12.
std::string WithoutBlanks(std::string_view text) {
  std::string kept;
  for (const char c : text)
    if (!IsBlank(c)) kept += c;
  return kept;
}

// Takes the leading digits off `text` itself, so the caller goes on with what follows them. The
// result is empty when there are none.
std::string Digits(std::string_view& text) {
  std::string digits;
  while (!text.empty() && IsDigit(text.front())) {
    digits += text.front();
    text.remove_prefix(1);
  }
  return digits;
}

// digits × 10^exponent rounded half to even; 1'000'000 stands for anything larger.
std::int64_t RoundHalfEven(std::string digits, long exponent) {
  while (!digits.empty() && digits.front() == '0') digits.erase(0, 1);
  // Zero has to leave before the length test, or "0E9" would pass for a huge number.
  if (digits.empty()) return 0;
  // The count of digits before the decimal point: "12345" with exponent -2 is 123.45 and gives 3.
  // It is zero or negative for numbers below 0.1 or without a whole part.
  const long whole_length = static_cast<long>(digits.size()) + exponent;
  // The first digit is not zero here, so more than 7 whole digits are far out of range. Leaving
  // now also keeps the zeros added below few and the conversion within 64 bits.
  if (whole_length > 7) return 1'000'000;
  if (exponent >= 0)
    return std::stoll(digits + std::string(static_cast<std::size_t>(exponent), '0'));
  const std::string whole_digits =
      whole_length > 0 ? digits.substr(0, static_cast<std::size_t>(whole_length)) : "";
  // Zeros in front keep the place value of small numbers: 0.05 has digits "5" and exponent -2,
  // which gives "05" and not "5", a half.
  const std::string dropped =
      std::string(whole_length < 0 ? static_cast<std::size_t>(-whole_length) : 0, '0') +
      digits.substr(whole_length > 0 ? static_cast<std::size_t>(whole_length) : 0);
  const std::int64_t whole = whole_digits.empty() ? 0 : std::stoll(whole_digits);
  // The exponent is negative here, so `dropped` has at least one digit. `half` has the same
  // length, which makes comparing the strings the same as comparing the numbers.
  const std::string half = "5" + std::string(dropped.size() - 1, '0');
  if (dropped > half) return whole + 1;
  if (dropped < half) return whole;
  // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  return whole % 2 == 0 ? whole : whole + 1;
}

// Turns a magnitude into the expected result. The order of the tests matters, because a type mark
// can change which failure is due: 40000% is a type mismatch, while 40000 and 40000& overflow.
Expected Judge(std::int64_t magnitude, bool negative, bool bit_pattern, bool fraction_or_exponent,
               char type_mark) {
  bool in_range = false;
  std::int16_t value = 0;
  if (bit_pattern) {
    in_range = magnitude <= 0xFFFF;
    // A bit pattern fills all 16 bits, so &HFFFF is in range and becomes -1.
    if (in_range) value = static_cast<std::int16_t>(static_cast<std::uint16_t>(magnitude));
  } else {
    // The negative side reaches one further: -32768 is accepted, 32768 overflows.
    in_range = magnitude <= (negative ? 32768 : 32767);
    if (in_range) value = static_cast<std::int16_t>(negative ? -magnitude : magnitude);
  }
  // The mark refuses the written form even if the rounded value would fit, as in "1.5%".
  if (type_mark == '%' && (fraction_or_exponent || !in_range))
    return {ReadFailure::kTypeMismatch, 0};
  if (type_mark == '&' && fraction_or_exponent) return {ReadFailure::kTypeMismatch, 0};
  if (!in_range) return {ReadFailure::kOverflow, 0};
  return {ReadFailure::kNone, value};
}

// Sign, digits, point, digits, an exponent of at most four digits, a type mark:
// blanks anywhere in between.
std::optional<Expected> ModelDecimal(std::string_view line) {
  // `rest` is a view into this string, so it has to live as long as the parsing does.
  const std::string packed = WithoutBlanks(line);
  std::string_view rest = packed;
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  std::string digits = Digits(rest);
  long exponent = 0;
  bool fraction_or_exponent = false;
  if (!rest.empty() && rest.front() == '.') {
    rest.remove_prefix(1);
    fraction_or_exponent = true;
    const std::string fraction = Digits(rest);
    digits += fraction;
    // The point is taken out and remembered in the exponent: "1.25" becomes digits "125" and
    // exponent -2.
    exponent -= static_cast<long>(fraction.size());
  }
  // A line without digits gets no verdict here; the caller then checks only the general rules.
  if (digits.empty()) return std::nullopt;
  if (!rest.empty() && std::string_view("EeDd").find(rest.front()) != std::string_view::npos) {
    rest.remove_prefix(1);
    fraction_or_exponent = true;
    bool exponent_negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
      exponent_negative = rest.front() == '-';
      rest.remove_prefix(1);
    }
    const std::string exponent_digits = Digits(rest);
    // The limit keeps std::stol from overflowing and bounds the zeros that rounding may have to
    // write out.
    if (exponent_digits.size() > 4) return std::nullopt;
    // An exponent letter with no digits behind it counts as exponent 0, so "1E" is 1, yet it still
    // marks the number as having an exponent.
    const long written = exponent_digits.empty() ? 0 : std::stol(exponent_digits);
    exponent += exponent_negative ? -written : written;
  }
  char type_mark = '\0';
  if (!rest.empty() && IsTypeMark(rest.front())) {
    type_mark = rest.front();
    rest.remove_prefix(1);
  }
  // Anything left over means the line is not one of the plain forms, and no verdict is given.
  if (!rest.empty()) return std::nullopt;
  return Judge(RoundHalfEven(digits, exponent), negative, false, fraction_or_exponent, type_mark);
}

// "&H" and hexadecimal digits, "&O" or "&" and octal digits, a type mark; no
// blanks inside.
std::optional<Expected> ModelRadix(std::string_view line) {
  std::string_view rest = TrimBlanks(line);
  if (rest.empty() || rest.front() != '&') return std::nullopt;
  rest.remove_prefix(1);
  // Octal holds for "&O" and for a bare "&"; only an H changes it.
  int base = 8;
  if (!rest.empty() && (rest.front() == 'H' || rest.front() == 'h')) {
    base = 16;
    rest.remove_prefix(1);
  } else if (!rest.empty() && (rest.front() == 'O' || rest.front() == 'o')) {
    rest.remove_prefix(1);
  }
  std::int64_t magnitude = 0;
  int digit_count = 0;
  while (!rest.empty()) {
    const char c = rest.front();
    int digit = -1;
    if (IsDigit(c)) digit = c - '0';
    if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    // A digit too large for the base ends the number: in "&18" the 8 stays in the rest, so the
    // line gets no verdict.
    if (digit < 0 || digit >= base) break;
    // The cap keeps long digit strings from overflowing. It is above 0xFFFF and, once reached,
    // stays reached, so such a number remains out of range.
    magnitude = std::min<std::int64_t>(magnitude * base + digit, 1'000'000);
    ++digit_count;
    rest.remove_prefix(1);
  }
  // Counting digits tells "&H", which has no number, from "&H0", which is zero.
  if (digit_count == 0) return std::nullopt;
  char type_mark = '\0';
  if (!rest.empty() && IsTypeMark(rest.front())) {
    type_mark = rest.front();
    rest.remove_prefix(1);
  }
  if (!rest.empty()) return std::nullopt;
  return Judge(magnitude, false, true, false, type_mark);
}

// Checks what must hold for every line, then compares with an exact reading where one of the two
// models gives a verdict.
void CheckInteger(std::string_view line) {
  const IntegerRead read = ReadIntegerAnswer(line);
  if (read.failure != ReadFailure::kNone) {
    Check(read.value == 0, "a failed integer read carries a value", line);
  } else {
    const IntegerRead again = ReadIntegerAnswer(std::to_string(read.value));
    Check(again.failure == ReadFailure::kNone && again.value == read.value,
          "an integer does not read back as itself", line);
  }
  std::optional<Expected> expected = ModelRadix(line);
  // The order can't change the outcome: a line that begins with '&' has no decimal digits in front
  // and gets no verdict from the decimal model.
  if (!expected) expected = ModelDecimal(line);
  if (expected) {
    Check(read.failure == expected->failure, "integer failure differs from the rules", line);
    Check(read.value == expected->value, "integer value differs from the rules", line);
  }
}

// Needs no model of its own: a pair is checked against its own written form and against the
// single-number reader.
void CheckPair(std::string_view line) {
  const IntegerPairRead read = ReadIntegerPairAnswer(line);
  if (read.failure != ReadFailure::kNone) {
    Check(read.first == 0 && read.second == 0, "a failed pair read carries a value", line);
  } else {
    const std::string written = std::to_string(read.first) + "," + std::to_string(read.second);
    const IntegerPairRead again = ReadIntegerPairAnswer(written);
    Check(again.failure == ReadFailure::kNone && again.first == read.first &&
              again.second == read.second,
          "a pair does not read back as itself", line);
  }
  // A line without a comma read as the first number, with ",0" behind it.
  if (line.find(',') != std::string_view::npos) return;
  const IntegerRead single = ReadIntegerAnswer(line);
  // For "12" this reads "12,0", which must give 12 and 0; for a line the single reader refuses,
  // the pair must fail in the same way.
  const IntegerPairRead joined = ReadIntegerPairAnswer(std::string(line) + ",0");
  Check(joined.failure == single.failure, "a pair's first number fails differently", line);
  Check(joined.first == single.value && joined.second == 0,
        "a pair's first number reads differently", line);
  // The line has no comma, so as a pair it lacks its second number and has to fail, even if the
  // number itself is good.
  Check(read.failure != ReadFailure::kNone, "one number read as a pair", line);
}

// The notes right after an answer, for a line an operator can type: whole
// characters in a UTF-8 locale, printable ASCII elsewhere. Each is "Note: ",
// at most 80 columns, in the character set of the answer (no character cut in
// half), whatever the question.
void CheckNote(const std::string& note, bool ascii, std::string_view line) {
  Check(note.rfind("Note: ", 0) == 0, "a note that does not begin with Note:", line);
  std::size_t characters = 0;
  Check(fuzz::IsWholeUtf8Text(note, characters), "a note with a broken character", line);
  Check(characters <= 80, "a note over 80 columns", line);
  Check(!ascii || fuzz::IsPrintableAsciiText(note), "a note beyond ASCII from ASCII", line);
}

void CheckAnswerNotes(std::string_view line) {
  std::size_t characters = 0;
  const bool ascii = fuzz::IsPrintableAsciiText(line);
  if (!ascii && !fuzz::IsWholeUtf8Text(line, characters)) return;
  // Two answers, parted where a character begins.
  std::size_t half = line.size() / 2;
  while (half > 0 && (static_cast<unsigned char>(line[half]) & 0xC0) == 0x80) --half;
  std::vector<Notes> all = {
      DaysNotes(line),
      StartTimeNotes(line),
      EndTimeNotes(line.substr(0, half), line.substr(half)),
      EndTimeNotes("22:00", line),
  };
  for (const YesNoQuestion question : {YesNoQuestion::kFlag, YesNoQuestion::kForceCall,
                                       YesNoQuestion::kWrite, YesNoQuestion::kAddAnother})
    all.push_back(YesNoNotes(question, line));
  for (const bool last : {false, true}) all.push_back(ExtensionNotes(4, line, last));
  for (const Notes& notes : all)
    for (const std::string& note : notes) CheckNote(note, ascii, line);
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  skedwiz::CheckText(line);
  skedwiz::CheckInteger(line);
  skedwiz::CheckPair(line);
  skedwiz::CheckAnswerNotes(line);
  return 0;
}
