/*
 * Reduces a recorded session to benchmark figures without touching a terminal itself. One function
 * pairs each step with the key before it and keeps the Enter steps that go straight on to new
 * text; the other measures how many bytes come before the first printable one, stepping over
 * escape sequences.
 */
#include "session_figures.h"

namespace skedwiz::bench {
namespace {

bool IsFinalByte(char byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// The index after the escape sequence that starts at `at` (an ESC).
std::size_t SkipEscape(const std::string& bytes, std::size_t at) {
  ++at;
  if (at < bytes.size() && bytes[at] == '[') {
    ++at;
    while (at < bytes.size() && !IsFinalByte(bytes[at])) ++at;
    // A sequence cut off by the end of the bytes gives size() + 1 here, so the result must be
    // compared with `<` before it is used as an index.
    return at + 1;
  }
  while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;  // intermediates
  return at + 1;
}

}  // namespace

std::vector<EnterStep> PlainEnterSteps(const std::vector<ModelStep>& steps, const std::string& keys,
                                       char enter) {
  std::vector<EnterStep> enters;
  for (std::size_t i = 1; i < steps.size() && i <= keys.size(); ++i) {
    if (keys[i - 1] != enter) continue;
    const auto& changes = steps[i].changes;
    EnterStep entry{i, 0, !changes.empty() && changes.front().kind == ScreenChange::Kind::kScroll};
    int scrolls = 0;
    bool plain = false;
    for (const ScreenChange& change : changes) {
      if (change.kind == ScreenChange::Kind::kScroll) {
        ++scrolls;
        continue;
      }
      if (change.kind == ScreenChange::Kind::kPut && change.column == 1) {
        // With the cursor on row 18, one scroll and then text on row 18, this is 18 - 18 + 1 = 1
        // line end.
        entry.line_ends = change.first_row - steps[i - 1].row + scrolls;
        plain = entry.line_ends > 0;
      }
      break;
    }
    if (plain) enters.push_back(entry);
  }
  return enters;
}

std::size_t BytesBeforeText(const std::string& bytes) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    const char byte = bytes[at];
    if (byte == 0x1B) {
      at = SkipEscape(bytes, at);
    } else if (byte >= 0x20 && byte <= 0x7E) {
      return at;
    } else {
      ++at;
    }
  }
  return bytes.size();
}

}  // namespace skedwiz::bench
