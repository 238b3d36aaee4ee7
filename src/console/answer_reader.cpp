#include "console/answer_reader.h"

namespace skedwiz {

// Placeholder until the reader lands: accepts every line as one text item.
TextRead ReadTextAnswer(std::string_view line) { return {ReadFailure::kNone, std::string(line)}; }
IntegerRead ReadIntegerAnswer(std::string_view) { return {}; }
IntegerPairRead ReadIntegerPairAnswer(std::string_view) { return {}; }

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
