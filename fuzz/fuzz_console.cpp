#include "fuzz_console.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <vector>

#include "console/console.h"

namespace skedwiz::fuzz {
namespace {

// Faults come to the thread that caused them; the console installs its own
// handlers for them whatever they were, so the fuzzer's are put back after.
constexpr std::array kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

bool IsFault(int signal_number) {
  return std::find(kFaultSignals.begin(), kFaultSignals.end(), signal_number) !=
         kFaultSignals.end();
}

}  // namespace

void AttachConsoleKeepingSignals(Console& console, std::span<const int> fuzzer_signals,
                                 int input_fd, int output_fd, const TerminalSetup& setup) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal_number : fuzzer_signals) sigaddset(&blocked, signal_number);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &blocked, &before);
  // The mask is this thread's only: a signal sent to the process (the timeout
  // alarm) goes to one of the fuzzer's own threads meanwhile. Were the
  // console's handler in place, it could run there and note the signal at any
  // moment, also after the fuzzer's handler is back. Ignored, the signal gets
  // no handler of the console's at all: the console leaves an ignored one
  // ignored. One that comes in this moment is lost; the alarm comes again.
  struct sigaction ignored = {};
  ignored.sa_handler = SIG_IGN;
  sigemptyset(&ignored.sa_mask);
  std::vector<struct sigaction> handlers(fuzzer_signals.size());
  for (std::size_t i = 0; i < fuzzer_signals.size(); ++i)
    sigaction(fuzzer_signals[i], IsFault(fuzzer_signals[i]) ? nullptr : &ignored, &handlers[i]);
  AttachConsoleAs(console, input_fd, output_fd, setup);
  for (std::size_t i = 0; i < fuzzer_signals.size(); ++i)
    sigaction(fuzzer_signals[i], &handlers[i], nullptr);
  sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace skedwiz::fuzz
