/*
 * Runs a program on a pseudo-terminal and collects what it prints. Reads append to the output
 * string in PtyProgram, and the waiting functions search or measure that string. ReadOutput sets
 * the closed flag, which ends the text and quiet waits early. FinishProgram comes last, as it
 * closes the master side and resets the pid.
 */
#include "pty_run.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "clock.h"
#include "console/screen.h"

namespace skedwiz::bench {
namespace {

// Runs in the forked child, so it leaves by _exit: exit would flush the parent's copied stdio
// buffers a second time. As in shells, 126 and 127 tell a failed start from the program's own
// status.
[[noreturn]] void ExecChild(const std::vector<std::string>& argv, const std::string& folder) {
  if (chdir(folder.c_str()) != 0) _exit(126);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  setenv("TERM", "xterm", 1);
  execvp(args[0], args.data());
  _exit(127);
}

// Rounds up, so 0.4 ms left gives 1 rather than a poll that returns at once. The result is never
// negative, which poll would take as no time limit.
int RemainingMs(double deadline) {
  const double left = deadline - SteadySeconds();
  return left <= 0 ? 0 : static_cast<int>(left * 1000) + 1;
}

// The exit status of a finished child, or -1 while it runs.
int ReapChild(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, WNOHANG) != pid) return -1;
  // A child killed by SIGKILL (9) gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int WaitForChild(pid_t pid, double deadline) {
  for (;;) {
    const int status = ReapChild(pid);
    if (status >= 0 || SteadySeconds() > deadline) return status;
    // With no descriptors, poll is just a sleep of 1 ms between tries.
    poll(nullptr, 0, 1);
  }
}

}  // namespace

PtyProgram StartOnPty(const std::vector<std::string>& argv, const std::string& folder) {
  PtyProgram program;
  winsize size{};
  size.ws_row = kScreenRows;
  size.ws_col = kScreenColumns;
  program.pid = forkpty(&program.master_fd, nullptr, nullptr, &size);
  if (program.pid == 0) ExecChild(argv, folder);
  return program;
}

// A write may take only part of the bytes, so the loop goes on with the rest.
void Send(PtyProgram& program, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(program.master_fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Zero can mean a timeout, an interrupted call or a closed terminal; the closed flag tells the
// last one apart.
std::size_t ReadOutput(PtyProgram& program, int timeout_ms) {
  if (program.closed) return 0;
  pollfd fd{program.master_fd, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return 0;
  char buffer[65536];
  const ssize_t n = read(program.master_fd, buffer, sizeof buffer);
  if (n <= 0) {
    // EIO: every descriptor of the program's side is closed.
    if (n == 0 || errno != EINTR) program.closed = true;
    return 0;
  }
  program.output.append(buffer, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

bool WaitForText(PtyProgram& program, std::string_view text, std::size_t from, int deadline_ms) {
  const double deadline = SteadySeconds() + deadline_ms / 1000.0;
  for (;;) {
    // Searched before the closed flag is looked at, so text in the program's last bytes still
    // counts. Searching the collected output also finds text split over two reads.
    if (program.output.find(text, from) != std::string::npos) return true;
    if (program.closed || SteadySeconds() > deadline) return false;
    ReadOutput(program, RemainingMs(deadline));
  }
}

void ReadUntilQuiet(PtyProgram& program, int quiet_ms, int deadline_ms) {
  const double deadline = SteadySeconds() + deadline_ms / 1000.0;
  const std::size_t before = program.output.size();
  while (program.output.size() == before && !program.closed && SteadySeconds() < deadline)
    ReadOutput(program, RemainingMs(deadline));
  DrainOutput(program, quiet_ms);
}

// Each read restarts the quiet time: with quiet_ms at 50, output every 40 ms keeps this going.
void DrainOutput(PtyProgram& program, int quiet_ms) {
  while (!program.closed && ReadOutput(program, quiet_ms) > 0) {
  }
}

int FinishProgram(PtyProgram& program, int deadline_ms) {
  if (program.pid < 0) return -1;
  const double deadline = SteadySeconds() + deadline_ms / 1000.0;
  int status = -1;
  while (status < 0 && SteadySeconds() < deadline) {
    // Keeps emptying the terminal, since a program blocked on writing to a full one could not end.
    ReadOutput(program, 5);
    status = ReapChild(program.pid);
  }
  if (status < 0) {
    close(program.master_fd);  // a hang-up, as when the terminal window closes
    program.master_fd = -1;
    status = WaitForChild(program.pid, SteadySeconds() + 2);
  }
  if (status < 0) {
    kill(program.pid, SIGKILL);
    status = WaitForChild(program.pid, SteadySeconds() + 5);
  }
  if (program.master_fd >= 0) close(program.master_fd);
  // Reset so that a second call returns -1 at once instead of touching a descriptor or pid that
  // may have been reused.
  program.master_fd = -1;
  program.pid = -1;
  return status;
}

}  // namespace skedwiz::bench
