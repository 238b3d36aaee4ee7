// The sweeps run the program through the one runner of the test machinery;
// they use its names from here.
#pragma once

#include "support/bytes.h"
#include "support/program_run.h"

namespace skedwiz::reliability {

using FinishedRun = testing::ProgramRun;
using testing::CloseInput;
using testing::CountOf;
using testing::kProgramDeadline;
using testing::MillisecondsUntil;
using testing::PipedProgram;
using testing::ProgramGuard;
using testing::ProgramOptions;
using testing::ReadOutput;
using testing::RunToEnd;
using testing::StartProgram;
using testing::StopProgram;
using testing::Type;
using testing::WaitForExit;
using testing::WaitForOutput;

}  // namespace skedwiz::reliability
