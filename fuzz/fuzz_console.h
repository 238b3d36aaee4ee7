// The console attached inside a fuzz target, the fuzzer's own signal handlers
// kept (its crash reports, its timeout alarm, its ways to stop).
#pragma once

#include <span>

#include "console/terminal.h"

namespace skedwiz::fuzz {

// The signals are blocked while the console installs its handlers and the
// fuzzer's are put back, so a signal that comes in between (the timeout alarm
// comes every second) reaches the fuzzer's handler, never the console's.
void AttachConsoleKeepingSignals(std::span<const int> fuzzer_signals, int input_fd, int output_fd,
                                 const TerminalSetup& setup);

}  // namespace skedwiz::fuzz
