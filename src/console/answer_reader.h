// Turns one answer line into the items an ask operation wants, or a failure.
// Pure code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace skedwiz {

enum class ReadFailure {
  kNone,           // every wanted item was read and only blanks follow
  kRedoFromStart,  // the line does not give the wanted items: "Redo from start" alone
  kOverflow,       // an integer value outside -32768..32767
  kTypeMismatch,   // a type mark that does not fit the value
};

struct TextRead {
  ReadFailure failure = ReadFailure::kNone;
  std::string value;  // empty unless failure is kNone
};

struct IntegerRead {
  ReadFailure failure = ReadFailure::kNone;
  std::int16_t value = 0;  // 0 unless failure is kNone
};

struct IntegerPairRead {
  ReadFailure failure = ReadFailure::kNone;
  std::int16_t first = 0;  // both 0 unless failure is kNone
  std::int16_t second = 0;
};

TextRead ReadTextAnswer(std::string_view line);
IntegerRead ReadIntegerAnswer(std::string_view line);
IntegerPairRead ReadIntegerPairAnswer(std::string_view line);

// The message row shown before "Redo from start": "Overflow", "Type mismatch",
// or empty when the failure shows "Redo from start" alone.
std::string_view FailureMessage(ReadFailure failure);

}  // namespace skedwiz
