// The real program in a pseudo-terminal of its own (its controlling terminal,
// in a session of its own), everything it sends fed to a terminal emulator, for
// the sweeps that end runs in a real terminal.
//
// Header only: the test folders compile their *_test.cpp files alone.
#pragma once

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "reliability/piped_program.h"
#include "support/pty.h"
#include "support/vterm_oracle.h"

namespace skedwiz::reliability {

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

struct TerminalProgram {
  testing::PseudoTerminal pty{kTerminalRows, kTerminalColumns};
  testing::VtermOracle screen{kTerminalRows, kTerminalColumns};
  std::string sent;  // every byte the program wrote to the terminal
  pid_t pid = -1;
  std::optional<int> exit_status;
};

// Only async-signal-safe calls between fork and exec (the sweeps run on threads).
[[noreturn]] inline void ExecInTerminal(int terminal_fd, const char* folder) {
  testing::RestoreDefaultSignals();
  if (setsid() < 0 || ioctl(terminal_fd, TIOCSCTTY, 0) != 0) _exit(124);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal_fd, fd);
  if (chdir(folder) != 0) _exit(126);
  execl(SKEDWIZ_PROGRAM, SKEDWIZ_PROGRAM, static_cast<char*>(nullptr));
  _exit(127);
}

inline void StartInTerminal(TerminalProgram& program, const std::string& folder) {
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) ExecInTerminal(program.pty.program_fd(), folder.c_str());
  program.pid = pid;
}

inline void ReapTerminalProgram(TerminalProgram& program) {
  if (program.pid <= 0) return;
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(program.pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != program.pid) return;
  program.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  program.pid = -1;
}

// Takes what the program sent within the time (at least one byte, or none
// when the time passed) and shows it on the emulator.
inline void Pump(TerminalProgram& program, int timeout_ms) {
  // Two statements: the operands of a + may be evaluated in either order.
  std::string bytes = program.pty.ReadBytes(1, std::chrono::milliseconds(timeout_ms));
  bytes += program.pty.ReadAvailable();
  program.sent += bytes;
  program.screen.Feed(bytes);
  ReapTerminalProgram(program);
}

// The text on the cursor's row before the cursor.
inline std::string BeforeCursor(const TerminalProgram& program) {
  const std::string row = program.screen.Row(program.screen.CursorRow());
  return row.substr(0, static_cast<std::size_t>(std::max(program.screen.CursorColumn() - 1, 0)));
}

inline bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Waits until the text before the cursor ends with `text`: the program shows a
// question and waits for its answer.
inline bool WaitForCursorAfter(TerminalProgram& program, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (!EndsWith(BeforeCursor(program), text)) {
    if (program.pid <= 0 || MillisecondsUntil(deadline) == 0) return false;
    Pump(program, 50);
  }
  return true;
}

// The rows one after the other, so a text that wraps at the right edge reads on.
inline std::string ScreenText(const TerminalProgram& program) {
  std::string text;
  for (int row = 1; row <= kTerminalRows; ++row) text += program.screen.Row(row);
  return text;
}

// Waits until the screen shows `text`.
inline bool WaitForShown(TerminalProgram& program, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (ScreenText(program).find(text) == std::string::npos) {
    if (program.pid <= 0 || MillisecondsUntil(deadline) == 0) return false;
    Pump(program, 50);
  }
  return true;
}

// Waits for the end. `key`, when not empty, is typed again at every look, for a
// key wait that throws away what was typed before it began.
inline bool WaitForTerminalExit(TerminalProgram& program, std::string_view key) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    if (!key.empty()) program.pty.Type(key);
    Pump(program, 50);
  }
  Pump(program, 0);
  if (program.pid <= 0) return true;
  kill(program.pid, SIGKILL);
  int status = 0;
  waitpid(program.pid, &status, 0);
  program.pid = -1;
  return false;
}

struct TerminalProgramGuard {
  TerminalProgram& program;
  ~TerminalProgramGuard() {
    if (program.pid <= 0) return;
    kill(program.pid, SIGKILL);
    int status = 0;
    waitpid(program.pid, &status, 0);
  }
};

// The terminal's scroll region and cursor visibility after a byte stream, as
// a terminal keeps them: DECSTBM (ESC [ t ; b r), DECTCEM (ESC [ ? 25 h / l),
// and a full reset (ESC c).
struct TerminalModes {
  bool whole_region = true;
  bool cursor_visible = true;
};

inline bool IsWholeRegion(std::string_view parameters, int rows) {
  if (parameters.empty() || parameters == ";") return true;
  return parameters == "1;" + std::to_string(rows) || parameters == ";" + std::to_string(rows);
}

inline TerminalModes ModesAfter(std::string_view bytes, int rows) {
  TerminalModes modes;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (bytes[i + 1] == 'c') modes = TerminalModes{};
    if (bytes[i + 1] != '[') continue;
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    if (end == bytes.size()) break;
    const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
    const char final_byte = bytes[end];
    if (final_byte == 'r' && (parameters.empty() || parameters.front() != '?'))
      modes.whole_region = IsWholeRegion(parameters, rows);
    if ((final_byte == 'h' || final_byte == 'l') && parameters == "?25")
      modes.cursor_visible = final_byte == 'h';
    i = end;
  }
  return modes;
}

}  // namespace skedwiz::reliability
