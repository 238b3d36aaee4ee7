// Checks a stream of terminal output against the screen model: the bytes of
// each step are played into an 80x25 terminal emulator, and after each step its
// cells and cursor must be those of the model.
#pragma once

#include <string>
#include <vector>

#include "model_steps.h"

namespace skedwiz::bench {

// The first step after which the emulator differs from the model, or -1. The
// last step is not checked for the cursor (the program ends there).
int FirstMismatch(const std::vector<ModelStep>& steps, const std::vector<std::string>& output);

}  // namespace skedwiz::bench
