// The whole life of the program: the banner, the folder question, the event
// loop, the close, and every other way the run can end.
#pragma once

#include "driver/event_line.h"

namespace skedwiz {

// Exit statuses.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitBreak = 130;  // 128 + SIGINT
// A hang-up or termination signal ends with 128 plus the signal's number.

// Runs the program on standard input and output and returns its exit status.
int RunMainFlow();
// The same on the console as the caller attached it (a pipe keyboard, no
// output: the benchmark reads the model's changes); it is detached at the end.
int RunMainFlowOnConsole();

// Shows the failure report for `error` at the cursor.
void ReportRunError(const RunError& error);

}  // namespace skedwiz
