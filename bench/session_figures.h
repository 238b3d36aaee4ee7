// What the benchmark reads out of a session's steps.
#pragma once

#include <string>
#include <vector>

#include "model_steps.h"

namespace skedwiz::bench {

// An Enter whose step only ends lines and then writes on: no clearing or new
// scroll region before the first byte written after it.
struct EnterStep {
  std::size_t step = 0;
  int line_ends = 0;     // rows moved down or scrolled before that byte
  bool scrolls = false;  // the Enter itself scrolled the prompt window
};

// steps[i] follows keys[i - 1].
std::vector<EnterStep> PlainEnterSteps(const std::vector<ModelStep>& steps, const std::string& keys,
                                       char enter);

// The number of bytes before the first printable byte that is not part of an
// escape sequence (the size of the whole when there is none).
std::size_t BytesBeforeText(const std::string& bytes);

}  // namespace skedwiz::bench
