// The real program run as a child with pipes for its standard input and output,
// for the sweeps: it can run under a file-size limit, and it keeps its input open
// until the program has ended, so an end of input never races a signal.
//
// Header only: the test folders compile their *_test.cpp files alone.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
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

#include "support/program_run.h"

#ifndef SKEDWIZ_PROGRAM
#define SKEDWIZ_PROGRAM "skedwiz"
#endif

namespace skedwiz::reliability {

// Generous: a loaded two-core machine running sanitizer builds in parallel.
inline constexpr auto kProgramDeadline = std::chrono::seconds(60);

inline int CountOf(std::string_view text, std::string_view part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string_view::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

inline int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
}

struct ProgramOptions {
  std::string folder;
  // RLIMIT_FSIZE of the child in bytes; none when empty.
  std::optional<rlim_t> file_size_limit;
  // Where standard output goes instead of the pipe (a path such as /dev/full).
  std::string output_path;
};

// Only async-signal-safe calls between fork and exec: the sweeps start
// programs from several threads at once.
[[noreturn]] inline void ExecProgram(const ProgramOptions& options, int input_fd, int output_fd,
                                     const char* output_path) {
  testing::RestoreDefaultSignals();
  if (options.file_size_limit) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    limit.rlim_cur = *options.file_size_limit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  dup2(input_fd, STDIN_FILENO);
  dup2(output_fd, STDERR_FILENO);
  if (output_path != nullptr) {
    const int fd = open(output_path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) _exit(125);
    dup2(fd, STDOUT_FILENO);
  } else {
    dup2(output_fd, STDOUT_FILENO);
  }
  if (chdir(options.folder.c_str()) != 0) _exit(126);
  execl(SKEDWIZ_PROGRAM, SKEDWIZ_PROGRAM, static_cast<char*>(nullptr));
  _exit(127);
}

struct PipedProgram {
  pid_t pid = -1;
  int input_fd = -1;
  int output_fd = -1;
  std::string output;
  std::optional<int> exit_status;  // 128 + n when signal n ended it
};

inline void StartProgram(PipedProgram& program, const ProgramOptions& options) {
  int in[2];
  int out[2];
  if (pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  // The program may end before it has taken all its input.
  signal(SIGPIPE, SIG_IGN);
  const char* output_path = options.output_path.empty() ? nullptr : options.output_path.c_str();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) ExecProgram(options, in[0], out[1], output_path);
  close(in[0]);
  close(out[1]);
  program.pid = pid;
  program.input_fd = in[1];
  program.output_fd = out[0];
}

inline void CloseInput(PipedProgram& program) {
  if (program.input_fd >= 0) close(program.input_fd);
  program.input_fd = -1;
}

// False when the program no longer takes input.
inline bool Type(PipedProgram& program, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(program.input_fd, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Reads what is there within the time; false once the output has ended.
inline bool ReadOutput(PipedProgram& program, int timeout_ms) {
  if (program.output_fd < 0) return false;
  pollfd fd{program.output_fd, POLLIN, 0};
  const int ready = poll(&fd, 1, timeout_ms);
  if (ready < 0 && errno == EINTR) return true;
  if (ready <= 0) return true;
  char buffer[4096];
  const ssize_t n = read(program.output_fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return true;
  if (n > 0) {
    program.output.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
  close(program.output_fd);
  program.output_fd = -1;
  return false;
}

// Waits until `text` has been written `occurrences` times.
inline bool WaitForOutput(PipedProgram& program, std::string_view text, int occurrences = 1) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (CountOf(program.output, text) < occurrences) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0 || !ReadOutput(program, left))
      return CountOf(program.output, text) >= occurrences;
  }
  return true;
}

inline void Reap(PipedProgram& program, int options) {
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(program.pid, &status, options);
  } while (got < 0 && errno == EINTR);
  if (got != program.pid) return;
  program.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  program.pid = -1;
}

// Waits for the end of the program with its input still open; a program that
// runs past the deadline is killed and false returned.
inline bool WaitForExit(PipedProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  // Standard error is always the pipe, so the output ends when the program does.
  while (program.output_fd >= 0 && MillisecondsUntil(deadline) > 0)
    ReadOutput(program, std::min(MillisecondsUntil(deadline), 100));
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    Reap(program, WNOHANG);
    if (program.pid > 0) poll(nullptr, 0, 5);
  }
  if (program.pid <= 0) return true;
  kill(program.pid, SIGKILL);
  Reap(program, 0);
  return false;
}

inline void StopProgram(PipedProgram& program) {
  if (program.pid > 0) {
    kill(program.pid, SIGKILL);
    Reap(program, 0);
  }
  CloseInput(program);
  if (program.output_fd >= 0) close(program.output_fd);
  program.output_fd = -1;
}

// Owns a running program: it is killed and reaped when the test is done with it.
struct ProgramGuard {
  PipedProgram& program;
  ~ProgramGuard() { StopProgram(program); }
};

struct FinishedRun {
  bool ended = false;  // false: killed at the deadline
  int exit_status = -1;
  std::string output;
};

// Types all the input, closes it and waits for the end.
inline FinishedRun RunToEnd(const ProgramOptions& options, std::string_view input) {
  PipedProgram program;
  ProgramGuard guard{program};
  StartProgram(program, options);
  // The answers of a session are a few kilobytes: the pipe takes them at once.
  Type(program, input);
  CloseInput(program);
  FinishedRun run;
  run.ended = WaitForExit(program);
  run.exit_status = program.exit_status.value_or(-1);
  run.output = program.output;
  return run;
}

}  // namespace skedwiz::reliability
