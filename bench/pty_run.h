// A program running on a fresh 80x25 pseudo-terminal, driven from its master side.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace skedwiz::bench {

struct PtyProgram {
  pid_t pid = -1;
  int master_fd = -1;
  std::string output;   // every byte read from the terminal so far
  bool closed = false;  // the program's side of the terminal is gone
};

// Starts `argv` with the terminal as its controlling terminal, standard input,
// output and error, in `folder`. pid is -1 when it could not be started.
PtyProgram StartOnPty(const std::vector<std::string>& argv, const std::string& folder);

void Send(PtyProgram& program, std::string_view bytes);
// Reads what arrives within `timeout_ms`; the number of bytes read.
std::size_t ReadOutput(PtyProgram& program, int timeout_ms);
// Reads until `text` has been seen (searching from `from`), or the deadline.
bool WaitForText(PtyProgram& program, std::string_view text, std::size_t from, int deadline_ms);
// Waits up to `deadline_ms` for the first output, then reads until nothing more
// came for `quiet_ms`.
void ReadUntilQuiet(PtyProgram& program, int quiet_ms, int deadline_ms);
// Reads until nothing more came for `quiet_ms`.
void DrainOutput(PtyProgram& program, int quiet_ms);
// Waits for the program to end by itself (up to the deadline), else hangs up the
// terminal and then kills it. Returns the exit status (128 + signal if killed).
int FinishProgram(PtyProgram& program, int deadline_ms);

}  // namespace skedwiz::bench
