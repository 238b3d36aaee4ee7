#include "fuzz_console.h"

#include <signal.h>

#include <vector>

#include "console/console.h"
#include "console/signals_posix.h"

namespace skedwiz::fuzz {

void AttachConsoleKeepingSignals(std::span<const int> fuzzer_signals, int input_fd, int output_fd,
                                 const TerminalSetup& setup) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : fuzzer_signals) sigaddset(&blocked, signal_number);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &blocked, &before);
  std::vector<struct sigaction> handlers(fuzzer_signals.size());
  for (std::size_t i = 0; i < fuzzer_signals.size(); ++i)
    sigaction(fuzzer_signals[i], nullptr, &handlers[i]);
  AttachConsoleAs(input_fd, output_fd, setup);
  for (std::size_t i = 0; i < fuzzer_signals.size(); ++i)
    sigaction(fuzzer_signals[i], &handlers[i], nullptr);
  // The mask is this thread's only: a signal sent to the process (the timeout
  // alarm) may meanwhile have reached one of the fuzzer's own threads, and
  // through it the console's handler. What that handler noted is the
  // fuzzer's, not something that ends the asks.
  ClearSignalFlags();
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace skedwiz::fuzz
