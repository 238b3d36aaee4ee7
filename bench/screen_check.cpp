#include "screen_check.h"

#include <vterm.h>

namespace skedwiz::bench {
namespace {

struct Emulator {
  VTerm* vt = nullptr;
  VTermScreen* screen = nullptr;
};

Emulator NewEmulator() {
  Emulator emulator;
  emulator.vt = vterm_new(kScreenRows, kScreenColumns);
  vterm_set_utf8(emulator.vt, 0);
  emulator.screen = vterm_obtain_screen(emulator.vt);
  vterm_screen_reset(emulator.screen, 1);
  return emulator;
}

Cell CellAt(const Emulator& emulator, int row, int column) {
  VTermScreenCell cell{};
  vterm_screen_get_cell(emulator.screen, VTermPos{row - 1, column - 1}, &cell);
  return cell.chars[0] == 0 ? static_cast<Cell>(kBlank) : static_cast<Cell>(cell.chars[0]);
}

bool SameCells(const Emulator& emulator, const Grid& model) {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column)
      if (CellAt(emulator, row, column) != model[row - 1][column - 1]) return false;
  }
  return true;
}

bool SameCursor(const Emulator& emulator, const ModelStep& step) {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(emulator.vt), &position);
  return position.row == step.row - 1 && position.col == step.column - 1;
}

}  // namespace

int FirstMismatch(const std::vector<ModelStep>& steps, const std::vector<std::string>& output) {
  Emulator emulator = NewEmulator();
  Grid model = BlankGrid();
  int mismatch = -1;
  for (std::size_t i = 0; i < steps.size() && i < output.size() && mismatch < 0; ++i) {
    for (const ScreenChange& change : steps[i].changes) ApplyChange(model, change);
    vterm_input_write(emulator.vt, output[i].data(), output[i].size());
    const bool last = i + 1 == steps.size();
    if (!SameCells(emulator, model) || (!last && !SameCursor(emulator, steps[i])))
      mismatch = static_cast<int>(i);
  }
  if (mismatch < 0 && output.size() < steps.size()) mismatch = static_cast<int>(output.size());
  vterm_free(emulator.vt);
  return mismatch;
}

}  // namespace skedwiz::bench
