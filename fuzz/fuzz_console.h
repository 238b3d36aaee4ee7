// The console attached inside a fuzz target, the fuzzer's own signal handlers
// kept (its crash reports, its timeout alarm, its ways to stop).
#pragma once

#include <span>

#include "console/console.h"
#include "console/terminal.h"

namespace skedwiz::fuzz {

// The signals are blocked on this thread while the console installs its
// handlers and the fuzzer's are put back; the ones that are no fault are
// ignored meanwhile, so the console installs no handler for them, and the
// fuzzer's timeout alarm or a stop, on whichever thread it comes, never
// reaches a handler of the console's.
void AttachConsoleKeepingSignals(Console& console, std::span<const int> fuzzer_signals,
                                 int input_fd, int output_fd, const TerminalSetup& setup);

}  // namespace skedwiz::fuzz
