#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/bytes.h"

#ifndef SKEDWIZ_PROGRAM
#define SKEDWIZ_PROGRAM "skedwiz"
#endif

extern char** environ;

namespace skedwiz::testing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The command line and environment of the child, made before the fork: the
// child only passes them to exec.
struct Exec {
  std::vector<std::string> words;
  std::vector<char*> argv;
  std::vector<std::string> extra_environment;
  std::vector<char*> envp;
};

void MakeExec(Exec& exec, const std::vector<std::string>& command, bool terminal) {
  exec.words = command;
  if (exec.words.empty()) exec.words.push_back(SKEDWIZ_PROGRAM);
  for (std::string& word : exec.words) exec.argv.push_back(word.data());
  exec.argv.push_back(nullptr);
  if (terminal) exec.extra_environment.push_back("TERM=xterm");
  for (std::string& entry : exec.extra_environment) exec.envp.push_back(entry.data());
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (terminal && std::strncmp(*entry, "TERM=", 5) == 0) continue;
    exec.envp.push_back(*entry);
  }
  exec.envp.push_back(nullptr);
}

[[noreturn]] void ExecChild(const ProgramOptions& options, const Exec& exec) {
  if (options.file_size_limit) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    limit.rlim_cur = *options.file_size_limit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (chdir(options.folder.c_str()) != 0) _exit(126);
  // A path is started as it stands (execve is async-signal-safe); only a bare
  // command name is looked up in PATH, as a shell does.
  if (std::strchr(exec.argv[0], '/') != nullptr) {
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
  } else {
    execvpe(exec.argv[0], exec.argv.data(), exec.envp.data());
  }
  _exit(127);
}

[[noreturn]] void StartPiped(const ProgramOptions& options, const Exec& exec, int input_fd,
                             int output_fd, const char* output_path) {
  RestoreDefaultSignals();
  dup2(input_fd, STDIN_FILENO);
  dup2(output_fd, STDERR_FILENO);
  if (output_path != nullptr) {
    const int fd = open(output_path, O_WRONLY | O_CLOEXEC);
    if (fd < 0) _exit(125);
    dup2(fd, STDOUT_FILENO);
  } else {
    dup2(output_fd, STDOUT_FILENO);
  }
  ExecChild(options, exec);
}

[[noreturn]] void StartOnTerminal(const ProgramOptions& options, const Exec& exec,
                                  int terminal_fd) {
  RestoreDefaultSignals();
  if (setsid() < 0 || ioctl(terminal_fd, TIOCSCTTY, 0) != 0) _exit(124);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal_fd, fd);
  ExecChild(options, exec);
}

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds the input and drains the output at the same time, so neither pipe can
// fill up and stall the program; until the output ends or the deadline passes.
void Exchange(PipedProgram& program, std::string_view input,
              std::chrono::steady_clock::time_point deadline) {
  if (input.empty()) CloseInput(program);
  while (program.output_fd >= 0 && MillisecondsUntil(deadline) > 0) {
    pollfd fds[2] = {{program.output_fd, POLLIN, 0}, {program.input_fd, POLLOUT, 0}};
    const nfds_t count = program.input_fd >= 0 ? 2 : 1;
    if (poll(fds, count, std::min(MillisecondsUntil(deadline), 100)) < 0) continue;
    if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(program.input_fd, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      if ((n < 0 && errno != EINTR) || input.empty()) CloseInput(program);
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadOutput(program, 0);
  }
}

}  // namespace

void RestoreDefaultSignals() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (const int signal_number :
       {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTOU, SIGTTIN})
    sigaction(signal_number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return 0;
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
}

std::optional<int> Reap(pid_t& pid, bool wait) {
  if (pid <= 0) return std::nullopt;
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid, &status, wait ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid) return std::nullopt;
  pid = -1;
  return ExitStatus(status);
}

void Kill(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  Reap(pid, true);
}

// --- Pipes ---

void StartProgram(PipedProgram& program, const ProgramOptions& options,
                  const std::vector<std::string>& command) {
  Exec exec;
  MakeExec(exec, command, false);
  int in[2];
  int out[2];
  Check(pipe2(in, O_CLOEXEC) == 0, "pipe");
  Check(pipe2(out, O_CLOEXEC) == 0, "pipe");
  // The program may end before it has taken all its input.
  signal(SIGPIPE, SIG_IGN);
  const char* output_path = options.output_path.empty() ? nullptr : options.output_path.c_str();
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartPiped(options, exec, in[0], out[1], output_path);
  close(in[0]);
  close(out[1]);
  program.pid = pid;
  program.input_fd = in[1];
  program.output_fd = out[0];
}

void CloseInput(PipedProgram& program) {
  if (program.input_fd >= 0) close(program.input_fd);
  program.input_fd = -1;
}

bool Type(PipedProgram& program, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(program.input_fd, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReadOutput(PipedProgram& program, int timeout_ms) {
  if (program.output_fd < 0) return false;
  pollfd fd{program.output_fd, POLLIN, 0};
  const int ready = poll(&fd, 1, timeout_ms);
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

bool WaitForOutput(PipedProgram& program, std::string_view text, int occurrences) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (CountOf(program.output, text) < occurrences) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0 || !ReadOutput(program, left))
      return CountOf(program.output, text) >= occurrences;
  }
  return true;
}

bool WaitForExit(PipedProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  // Standard error is always the pipe, so the output ends when the program does.
  while (program.output_fd >= 0 && MillisecondsUntil(deadline) > 0)
    ReadOutput(program, std::min(MillisecondsUntil(deadline), 100));
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
    if (program.pid > 0) poll(nullptr, 0, 1);
  }
  if (program.pid <= 0) return true;
  Kill(program.pid);
  return false;
}

void StopProgram(PipedProgram& program) {
  Kill(program.pid);
  CloseInput(program);
  if (program.output_fd >= 0) close(program.output_fd);
  program.output_fd = -1;
}

ProgramRun RunToEnd(const ProgramOptions& options, std::string_view input,
                    const std::vector<std::string>& command) {
  PipedProgram program;
  ProgramGuard guard{program};
  StartProgram(program, options, command);
  Exchange(program, input, std::chrono::steady_clock::now() + kProgramDeadline);
  ProgramRun run;
  run.ended = WaitForExit(program);
  run.exit_status = program.exit_status.value_or(-1);
  run.output = program.output;
  return run;
}

ProgramRun RunProgram(const std::string& folder, const std::string& input) {
  return RunToEnd(ProgramOptions{folder, {}, {}}, input);
}

RunningProgram::RunningProgram(const std::string& folder) {
  StartProgram(program_, ProgramOptions{folder, {}, {}});
}

void RunningProgram::Type(const std::string& keys) {
  Check(testing::Type(program_, keys), "write");
}

void RunningProgram::Signal(int signal_number) {
  if (program_.pid > 0) kill(program_.pid, signal_number);
}

ProgramRun RunningProgram::Finish() {
  CloseInput();
  ProgramRun run;
  run.ended = WaitForExit(program_);
  run.exit_status = program_.exit_status.value_or(-1);
  run.output = program_.output;
  return run;
}

// --- A terminal ---

void StartInTerminal(TerminalProgram& program, const std::string& folder,
                     const std::vector<std::string>& command) {
  Exec exec;
  MakeExec(exec, command, true);
  const ProgramOptions options{folder, {}, {}};
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartOnTerminal(options, exec, program.pty.program_fd());
  program.pid = pid;
}

std::size_t ReadTerminal(TerminalProgram& program, int timeout_ms) {
  const std::string bytes = program.pty.ReadSome(std::chrono::milliseconds(timeout_ms));
  program.output += bytes;
  return bytes.size();
}

bool WaitForBytes(TerminalProgram& program, std::string_view text, std::size_t from,
                  std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (program.output.find(text, from) == std::string::npos) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0) return false;
    ReadTerminal(program, left);
  }
  return true;
}

void ReadUntilQuiet(TerminalProgram& program, int quiet_ms) {
  while (ReadTerminal(program, quiet_ms) > 0) {
  }
}

void Pump(TerminalProgram& program, int timeout_ms) {
  ReadTerminal(program, timeout_ms);
  program.watch.Show(std::string_view(program.output).substr(program.shown));
  program.shown = program.output.size();
  if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
}

bool WaitForCursorAfter(TerminalProgram& program, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (!program.watch.BeforeCursor().ends_with(text)) {
    if (program.pid <= 0 || MillisecondsUntil(deadline) == 0) return false;
    Pump(program, 50);
  }
  return true;
}

bool WaitForShown(TerminalProgram& program, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (program.watch.Text().find(text) == std::string::npos) {
    if (program.pid <= 0 || MillisecondsUntil(deadline) == 0) return false;
    Pump(program, 50);
  }
  return true;
}

bool WaitForTerminalExit(TerminalProgram& program, std::string_view key) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    if (!key.empty()) program.pty.Type(key);
    Pump(program, 50);
  }
  Pump(program, 0);
  if (program.pid <= 0) return true;
  Kill(program.pid);
  return false;
}

int HangUpAndWait(TerminalProgram& program, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    ReadTerminal(program, 5);
    if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
  }
  if (program.pid > 0) {
    program.pty.HangUp();
    const auto hung_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (program.pid > 0 && MillisecondsUntil(hung_up) > 0) {
      if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
      if (program.pid > 0) poll(nullptr, 0, 1);
    }
  }
  if (program.pid > 0) {
    kill(program.pid, SIGKILL);
    program.exit_status = Reap(program.pid, true);
  }
  return program.exit_status.value_or(-1);
}

// --- Files and folders ---

TempFolder::TempFolder(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
  pattern += prefix;
  pattern += "-XXXXXX";
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

}  // namespace skedwiz::testing
