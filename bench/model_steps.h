// The screen model's own record of a session, step by step.
//
// A step is everything the program does between two key reads: the first step
// runs from the start to the first key wait, each later one from a key to the
// next key wait, and the last one from the last key to the end of the run.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/screen.h"

namespace skedwiz::bench {

struct ModelStep {
  std::vector<ScreenChange> changes;
  // The cursor when the step ended: where the terminal must show it.
  int row = 1;
  int column = 1;
  bool pending_wrap = false;
};

using Grid = std::array<std::array<Cell, kScreenColumns>, kScreenRows>;

Grid BlankGrid();
// Replays one change of the model on a grid of cells (grid[row - 1][column - 1]).
void ApplyChange(Grid& grid, const ScreenChange& change);

// Runs the real main flow in a child process, on a console attached to a pipe
// keyboard that gets the `keys` one at a time and to no output, and returns the
// model's changes of every step. Empty when they could not be seen.
std::vector<ModelStep> RunModelSession(const std::string& keys);

}  // namespace skedwiz::bench
