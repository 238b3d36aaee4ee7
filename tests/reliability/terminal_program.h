// The sweeps run the program in a terminal through the one runner of the test
// machinery; they use its names from here.
#pragma once

#include <string>

#include "reliability/piped_program.h"
#include "support/program_run.h"
#include "support/vterm_oracle.h"

namespace skedwiz::reliability {

using testing::kTerminalColumns;
using testing::kTerminalRows;
using testing::ModesAfter;
using testing::Pump;
using testing::StartInTerminal;
using testing::TerminalModes;
using testing::TerminalProgram;
using testing::TerminalProgramGuard;
using testing::WaitForCursorAfter;
using testing::WaitForShown;
using testing::WaitForTerminalExit;

// The text on the cursor's row before the cursor.
inline std::string BeforeCursor(const TerminalProgram& program) {
  return program.watch.BeforeCursor();
}

// The rows one after the other, so a text that wraps at the right edge reads on.
inline std::string ScreenText(const TerminalProgram& program) {
  return program.watch.Text();
}

}  // namespace skedwiz::reliability
