// The sweeps run the program in a terminal through the one runner of the test
// machinery; they use its names from here.
#pragma once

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

}  // namespace skedwiz::reliability
