/*
 * Plays the model's changes onto a grid and the output bytes into an emulator, one step at a time,
 * and compares the two after each step. Both carry their state from step to step, so the steps
 * must be given from the start and in order.
 */
#include "screen_check.h"

#include <string>

#include "console/characters.h"
#include "support/vterm_oracle.h"

namespace skedwiz::bench {
namespace {

bool SameCells(const testing::VtermOracle& emulator, const Grid& model) {
  for (int row = 1; row <= kScreenRows; ++row) {
    // Blank cells are part of the text too, so the emulator's row must match at its full width.
    std::string text;
    for (const Cell cell : model[static_cast<std::size_t>(row - 1)]) AppendUtf8(text, cell);
    if (emulator.Row(row) != text) return false;
  }
  return true;
}

bool SameCursor(const testing::VtermOracle& emulator, const ModelStep& step) {
  return emulator.CursorRow() == step.row && emulator.CursorColumn() == step.column;
}

}  // namespace

int FirstMismatch(const std::vector<ModelStep>& steps, const std::vector<std::string>& output) {
  testing::VtermOracle emulator(kScreenRows, kScreenColumns);
  Grid model = BlankGrid();
  for (std::size_t i = 0; i < steps.size() && i < output.size(); ++i) {
    for (const ScreenChange& change : steps[i].changes) ApplyChange(model, change);
    emulator.Feed(output[i]);
    const bool last = i + 1 == steps.size();
    if (!SameCells(emulator, model) || (!last && !SameCursor(emulator, steps[i])))
      return static_cast<int>(i);
  }
  // Missing output counts as a mismatch: five steps with three matching outputs give 3, the index
  // of the first step without bytes.
  if (output.size() < steps.size()) return static_cast<int>(output.size());
  return -1;
}

}  // namespace skedwiz::bench
