#include "terminal_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "clock.h"
#include "strace_log.h"
#include "support/program_run.h"

namespace skedwiz::bench {
namespace {

using testing::ReadTerminal;
using testing::ReadUntilQuiet;
using testing::TerminalProgram;

constexpr int kStartDeadlineMs = 10000;
constexpr int kKeyDeadlineMs = 3000;
// How long the session waits for more output after a key; the trace decides
// which step a write belongs to, so this only keeps steps apart.
constexpr int kSettleMs = 40;
constexpr int kEchoDeadlineMs = 2000;
constexpr int kEchoSettleMs = 2;
constexpr char kBackspace = 0x7F;

std::vector<std::string> SessionCommand(const std::string& program, const std::string& strace,
                                        const std::string& log_path) {
  if (strace.empty()) return {program};
  return {strace, "-o", log_path, "-ttt", "-qq", "-y", "-s", "0", "-e", "trace=write,writev",
          program};
}

// Puts each traced write to the terminal into the step of the last key sent
// before it. The program writes the screen through a descriptor of its own for
// the terminal: a write counts by the device it goes to, not its number.
void CountWrites(SessionRun& run, const std::vector<double>& key_times,
                 const std::string& log_path) {
  run.bytes.assign(run.received.size(), 0);
  run.writes.assign(run.received.size(), 0);
  for (const TracedCall& call : ReadTrace(log_path)) {
    if (!call.path.starts_with("/dev/pts/")) continue;
    const auto step = static_cast<std::size_t>(
        std::upper_bound(key_times.begin(), key_times.end(), call.time) - key_times.begin());
    if (step >= run.received.size()) continue;
    ++run.writes[step];
    if (call.result > 0) run.bytes[step] += call.result;
  }
}

bool WaitForText(TerminalProgram& program, std::string_view text, std::size_t from,
                 int deadline_ms) {
  return testing::WaitForBytes(program, text, from, std::chrono::milliseconds(deadline_ms));
}

double EchoSeconds(TerminalProgram& program, char key) {
  const double start = SteadySeconds();
  program.pty.Type(std::string_view(&key, 1));
  // A key without any echo counts as the full deadline, 2 seconds, so it shows up in the figures
  // instead of being dropped.
  if (ReadTerminal(program, kEchoDeadlineMs) == 0) return kEchoDeadlineMs / 1000.0;
  const double echoed = SteadySeconds();
  // The rest of this echo is read after the time is taken; left unread, it would pass for the echo
  // of the next key.
  ReadUntilQuiet(program, kEchoSettleMs);
  return echoed - start;
}

}  // namespace

SessionRun RunSession(const std::string& program, const std::string& folder,
                      const std::string& keys, const std::string& strace) {
  SessionRun run;
  const std::string log_path = folder + "/session.trace";
  TerminalProgram pty;
  testing::StartInTerminal(pty, folder, SessionCommand(program, strace, log_path));
  run.started = WaitForText(pty, kFolderPrompt, 0, kStartDeadlineMs);
  ReadUntilQuiet(pty, kSettleMs);
  run.received.push_back(pty.output);
  std::vector<double> key_times;
  for (char key : keys) {
    // Without the folder prompt no key is typed, and the run comes back with the start step alone.
    if (!run.started || pty.pid <= 0) break;
    const std::size_t mark = pty.output.size();
    // Taken before the key is sent, so that the writes it causes are later than it, and from the
    // wall clock, because the trace uses that clock too.
    key_times.push_back(WallSeconds());
    pty.pty.Type(std::string_view(&key, 1));
    // The first bytes, then until nothing more comes for a while.
    if (ReadTerminal(pty, kKeyDeadlineMs) > 0) ReadUntilQuiet(pty, kSettleMs);
    run.received.push_back(pty.output.substr(mark));
  }
  const std::size_t mark = pty.output.size();
  run.exit_status = testing::HangUpAndWait(pty, std::chrono::milliseconds(kKeyDeadlineMs));
  // Output that comes while the program ends belongs to the last step. The start step was stored
  // before the loop, so back() has an element even when no key was typed.
  run.received.back() += pty.output.substr(mark);
  run.traced = !strace.empty();
  if (run.traced) {
    // Must follow the wait above, when the program has finished writing, and come before the log
    // is deleted.
    CountWrites(run, key_times, log_path);
    unlink(log_path.c_str());
  } else {
    for (const std::string& bytes : run.received) {
      run.bytes.push_back(static_cast<long>(bytes.size()));
      run.writes.push_back(-1);
    }
  }
  return run;
}

std::vector<double> EchoLatencies(const std::vector<std::string>& argv, const std::string& folder,
                                  const std::string& ready_text, int rounds, int length) {
  std::vector<double> seconds;
  TerminalProgram pty;
  testing::StartInTerminal(pty, folder, argv);
  if (!WaitForText(pty, ready_text, 0, kStartDeadlineMs)) {
    testing::HangUpAndWait(pty, std::chrono::milliseconds(0));
    return seconds;
  }
  ReadUntilQuiet(pty, 100);
  for (int round = 0; round < rounds; ++round) {
    for (int i = 0; i < length; ++i) seconds.push_back(EchoSeconds(pty, 'a' + i % 26));
    // As many Backspaces as letters take the typed text away again, so each round begins with the
    // same line.
    for (int i = 0; i < length; ++i) seconds.push_back(EchoSeconds(pty, kBackspace));
  }
  testing::HangUpAndWait(pty, std::chrono::milliseconds(0));
  return seconds;
}

double StartupSeconds(const std::vector<std::string>& argv, const std::string& folder,
                      const std::string& text) {
  // The terminal and its emulator are made before the clock starts.
  TerminalProgram pty;
  const double start = SteadySeconds();
  testing::StartInTerminal(pty, folder, argv);
  const bool seen = WaitForText(pty, text, 0, kStartDeadlineMs);
  const double seconds = SteadySeconds() - start;
  testing::HangUpAndWait(pty, std::chrono::milliseconds(0));
  // The wait may end at its deadline; -1 keeps that from being read as a slow start.
  return seen ? seconds : -1;
}

}  // namespace skedwiz::bench
