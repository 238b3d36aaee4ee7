// The whole life of the program: the banner, the folder question, the event
// loop, the close, and every other way the run can end.
#pragma once

#include "driver/run_error.h"

namespace skedwiz {

// Exit statuses.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitFailure = 1;  // a failure report, or a failed close
inline constexpr int kExitBreak = 130;  // Ctrl+C, SIGINT: 128 + 2
// Every other signal that ends the process ends it with 128 plus its number.

// Runs the program on standard input and output and returns its exit status.
int RunMainFlow();
// The same on the console as the caller attached it (a pipe keyboard, no
// output: the benchmark reads the model's changes); it is detached at the end.
int RunMainFlowOnConsole();

// Shows the failure report for `error` at the cursor.
void ReportRunError(const RunError& error);

}  // namespace skedwiz
