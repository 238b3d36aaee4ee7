#include "screen_check.h"

#include "support/vterm_oracle.h"

namespace skedwiz::bench {
namespace {

bool SameCells(const testing::VtermOracle& emulator, const Grid& model) {
  for (int row = 1; row <= kScreenRows; ++row) {
    const Grid::value_type& cells = model[static_cast<std::size_t>(row - 1)];
    if (emulator.Row(row) != std::string(cells.begin(), cells.end())) return false;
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
  if (output.size() < steps.size()) return static_cast<int>(output.size());
  return -1;
}

}  // namespace skedwiz::bench
