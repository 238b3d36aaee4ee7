/*
 * Runs programs in child processes, on pipes or on a terminal, and gathers their output and exit
 * status. Each start builds the arguments and environment first, then forks, and the child sets up
 * its descriptors before exec. From then on the caller's program record carries the state: the
 * waiting functions add to its output, and set its pid to -1 once the child is reaped. RunToEnd
 * goes through start, exchange and wait in one call, while the other functions let a test take
 * these steps one by one. The helpers for temporary folders and files share a lock with the forks.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include "support/bytes.h"

#ifndef SKEDWIZ_PROGRAM
// Without a path from the build, this bare name has no slash, so ExecChild looks it up in PATH.
#define SKEDWIZ_PROGRAM "skedwiz"
#endif

extern char** environ;

namespace skedwiz::testing {
namespace {

// Held while a test's file is open (ReadFileBytes, WriteFileBytes) and while a
// program is forked, so that no program started by one thread of a sweep
// inherits another thread's open file between its fork and its exec.
std::mutex& FilesOpenLock() {
  static std::mutex lock;
  return lock;
}

pid_t ForkWhileNoFileIsOpen() {
  // Both processes return through this guard: the parent unlocks the mutex, the child its own copy
  // of it.
  const std::lock_guard<std::mutex> no_file_open(FilesOpenLock());
  return fork();
}

// The message takes its reason from errno, so this must come straight after the call it checks,
// before another call can change errno.
void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// The command line and environment of the child, made before the fork: the
// child only passes them to exec.
struct Exec {
  std::vector<std::string> words;
  // These pointers lead into the strings of `words` and `environment`, so neither vector may
  // change once they are taken.
  std::vector<char*> argv;
  std::vector<std::string> environment;
  std::vector<char*> envp;
};

// True when `entry` ("NAME=value") is the variable that `change` names.
bool SameName(const std::string& entry, const std::string& change) {
  // A change without '=' gives npos, which min cuts to the whole length: "TERM" and "TERM=xterm"
  // both give 4. The '=' required at that place keeps "TERMINFO=x" from matching.
  const std::size_t length = std::min(change.find('='), change.size());
  return entry.size() > length && entry[length] == '=' &&
         entry.compare(0, length, change, 0, length) == 0;
}

// This process's environment with `changes` made in order: "NAME=value" sets,
// "NAME" removes.
std::vector<std::string> ChangedEnvironment(const std::vector<std::string>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) environment.emplace_back(*entry);
  for (const std::string& change : changes) {
    // The old entry goes before the new one is added, so the last change to a name wins: "A=1"
    // followed by "A" leaves A unset.
    std::erase_if(environment, [&](const std::string& entry) { return SameName(entry, change); });
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

// Completes each list of strings before taking pointers into it, and ends each pointer list with
// the null that exec needs. An empty command stands for the program itself; the arguments from the
// options follow in either case.
void MakeExec(Exec& exec, const std::vector<std::string>& command, const ProgramOptions& options,
              const std::vector<std::string>& changes) {
  exec.words = command;
  if (exec.words.empty()) exec.words.push_back(SKEDWIZ_PROGRAM);
  exec.words.insert(exec.words.end(), options.arguments.begin(), options.arguments.end());
  for (std::string& word : exec.words) exec.argv.push_back(word.data());
  exec.argv.push_back(nullptr);
  exec.environment = ChangedEnvironment(changes);
  for (std::string& entry : exec.environment) exec.envp.push_back(entry.data());
  exec.envp.push_back(nullptr);
}

// In the child whose exec failed: says why on its standard error (the
// test's output pipe), so a status of 127 comes with its cause. Async-signal-safe.
void ReportExecFailure(int error) {
  char text[] = "the test runner's exec failed: errno 000\n";
  // The array has 42 bytes with its closing zero. Taking off that zero, the line end and three
  // digits gives 37, the place of the first digit. The loop fills from the right, so error 2 reads
  // 002.
  const std::size_t digits = sizeof text - 5;
  for (std::size_t i = 0; i < 3; ++i) {
    text[digits + 2 - i] = static_cast<char>('0' + error % 10);
    error /= 10;
  }
  const ssize_t ignored = write(STDERR_FILENO, text, sizeof text - 1);
  static_cast<void>(ignored);
}

// Each failed step has its own exit status, so a test can tell them apart: 125 for the size limit,
// 126 for the folder, 123 for the user change and 127 for exec. The folder is entered before the
// rights are given up, so one that only the first user may enter still works.
[[noreturn]] void ExecChild(const ProgramOptions& options, const Exec& exec) {
  if (options.file_size_limit) {
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
    // Only the soft limit changes. The hard limit goes back as it was read, so no special rights
    // are needed; a value above it makes setrlimit fail.
    limit.rlim_cur = *options.file_size_limit;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(125);
  }
  if (!options.folder.empty() && chdir(options.folder.c_str()) != 0) _exit(126);
  if (options.unprivileged && !BecomeUnprivileged()) _exit(123);
  // A path is started as it stands (execve is async-signal-safe); only a bare
  // command name is looked up in PATH, as a shell does.
  if (std::strchr(exec.argv[0], '/') != nullptr) {
    execve(exec.argv[0], exec.argv.data(), exec.envp.data());
  } else {
    execvpe(exec.argv[0], exec.argv.data(), exec.envp.data());
  }
  // A successful exec does not return, so this point is reached only after a failure, with errno
  // still telling why.
  ReportExecFailure(errno);
  _exit(127);
}

// The pipes of a piped child: its standard input, its output, and its
// standard error when kept apart.
struct ChildPipes {
  // The -1 matters for `error`: when standard error is not kept apart, StartProgram hands it on as
  // it stands, and the polls then pass over it.
  int input[2] = {-1, -1};
  int output[2] = {-1, -1};
  int error[2] = {-1, -1};
};

[[noreturn]] void StartPiped(const ProgramOptions& options, const Exec& exec,
                             const ChildPipes& pipes) {
  RestoreDefaultSignals();
  if (!options.input_path.empty()) {
    // Opened before ExecChild changes the folder, so a relative path counts from the test's own
    // folder, as it does for the output file below. The copy that dup2 makes is not close-on-exec,
    // so it survives exec while the first descriptor closes.
    const int fd = open(options.input_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) _exit(125);
    dup2(fd, STDIN_FILENO);
  } else {
    dup2(pipes.input[0], STDIN_FILENO);
  }
  // Unless kept apart, standard error goes to the output pipe even when standard output is sent to
  // a file, so the parent still gets the messages.
  dup2(options.error_apart ? pipes.error[1] : pipes.output[1], STDERR_FILENO);
  if (!options.output_path.empty()) {
    const int fd =
        open(options.output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) _exit(125);
    dup2(fd, STDOUT_FILENO);
  } else {
    dup2(pipes.output[1], STDOUT_FILENO);
  }
  // Closed only after the descriptors above are in place, so that a test can take away 0, 1 or 2
  // as well; closed earlier, their numbers could be given out again by open.
  for (const int fd : options.closed_descriptors) close(fd);
  ExecChild(options, exec);
}

[[noreturn]] void StartOnTerminal(const ProgramOptions& options, const Exec& exec,
                                  int terminal_fd) {
  RestoreDefaultSignals();
  // Only a session leader without a terminal can take one as its controlling terminal, so setsid
  // comes first. Through it the interrupt key and a hang-up reach the program as signals.
  if (setsid() < 0 || ioctl(terminal_fd, TIOCSCTTY, 0) != 0) _exit(124);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal_fd, fd);
  ExecChild(options, exec);
}

// A normal end gives the program's own status; an end by a signal gives 128 plus its number, as a
// shell does, so SIGKILL (9) gives 137.
int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Reads what one of the program's pipes holds into `into`; closes it at its end.
void ReadPipe(int& fd, std::string& into) {
  char buffer[4096];
  const ssize_t n = read(fd, buffer, sizeof buffer);
  if (n < 0 && errno == EINTR) return;
  if (n > 0) {
    into.append(buffer, static_cast<std::size_t>(n));
    return;
  }
  // Both the end of the pipe and a read error come here. The -1 makes later polls pass over the
  // pipe and lets OutputOpen see that it is done.
  close(fd);
  fd = -1;
}

// Reads what the program's output pipes hold within the time.
void ReadPipes(PipedProgram& program, int timeout_ms) {
  // poll passes over the negative descriptor of a pipe that is not there.
  pollfd fds[2] = {{program.output_fd, POLLIN, 0}, {program.error_fd, POLLIN, 0}};
  if (poll(fds, 2, timeout_ms) <= 0) return;
  // Any event counts, not just POLLIN: a pipe whose writers are gone may report only POLLHUP, and
  // must still be read to find its end and close it.
  if (fds[1].revents != 0) ReadPipe(program.error_fd, program.error);
  if (fds[0].revents != 0) ReadPipe(program.output_fd, program.output);
}

// A pipe ends when the last holder of its writing end goes, so a process the program left behind
// can keep this true after the program itself has ended.
bool OutputOpen(const PipedProgram& program) {
  return program.output_fd >= 0 || program.error_fd >= 0;
}

// Feeds the input and drains the output at the same time, so neither pipe can
// fill up and stall the program; until the output ends or the deadline passes.
void Exchange(PipedProgram& program, std::string_view input,
              std::chrono::steady_clock::time_point deadline) {
  // With nothing to send, the input is closed at once, so a program that reads it sees its end
  // instead of waiting.
  if (input.empty()) CloseInput(program);
  while (OutputOpen(program) && MillisecondsUntil(deadline) > 0) {
    pollfd fds[3] = {{program.output_fd, POLLIN, 0},
                     {program.error_fd, POLLIN, 0},
                     {program.input_fd, POLLOUT, 0}};
    if (poll(fds, 3, std::min(MillisecondsUntil(deadline), 100)) < 0) continue;
    if ((fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(program.input_fd, input.data(), input.size());
      if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
      // A program that no longer reads makes the write fail with EPIPE. The rest of the input is
      // then dropped, and its output is still collected.
      if ((n < 0 && errno != EINTR) || input.empty()) CloseInput(program);
    }
    if (fds[0].revents != 0 || fds[1].revents != 0) ReadPipes(program, 0);
  }
}

ProgramRun Finished(const PipedProgram& program, bool ended) {
  ProgramRun run;
  run.ended = ended;
  // A program killed at the deadline has no status noted, since Kill drops it, so -1 goes with
  // `ended` being false.
  run.exit_status = program.exit_status.value_or(-1);
  run.output = program.output;
  run.error = program.error;
  return run;
}

}  // namespace

bool BecomeUnprivileged() {
  constexpr uid_t kNobody = 65534;
  if (geteuid() != 0) return true;
  // The order is needed: changing the groups takes root's rights, and setuid gives those up for
  // good. A process that is not root has nothing to give up and counts as done above.
  return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Ignored signals and the signal mask pass through exec. StartProgram ignores SIGPIPE in the test
// process, so without this the program would start with it ignored too.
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
  // The cast cuts off fractions, so 1 is added: 0.4 ms left gives 1. That keeps 0 for a deadline
  // that has passed, which is how the callers read it.
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(left).count()) + 1;
}

// Sets `pid` to -1 once the child is reaped, because the system may then give its number to
// another process. An empty result means that there was no child, that it still runs (when not
// waiting), or that waitpid failed; `pid` is then left as it was.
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

std::optional<int> ReapBy(pid_t& pid, std::chrono::steady_clock::time_point deadline) {
  // A descriptor for the child wakes the wait the moment it ends, so a timed
  // run (the benchmark's) is not lengthened by a polling step; without one
  // (an older kernel) the child is looked at every millisecond.
  const int child_fd = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
  std::optional<int> status;
  for (;;) {
    // The child is looked at before the clock, so one that has ended is still reaped when the
    // deadline has already passed.
    status = Reap(pid, false);
    if (status || pid <= 0 || MillisecondsUntil(deadline) == 0) break;
    pollfd child{child_fd, POLLIN, 0};
    poll(child_fd >= 0 ? &child : nullptr, child_fd >= 0 ? 1 : 0,
         child_fd >= 0 ? MillisecondsUntil(deadline) : 1);
  }
  if (child_fd >= 0) close(child_fd);
  return status;
}

void Kill(pid_t& pid) {
  // This check is vital: kill with -1 would signal every process this one may signal, and with 0
  // its whole process group.
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  // Waiting leaves no zombie and sets `pid` to -1. SIGKILL cannot be caught, so the wait needs no
  // deadline; the status is dropped.
  Reap(pid, true);
}

// --- Pipes ---

void StartProgram(PipedProgram& program, const ProgramOptions& options,
                  const std::vector<std::string>& command) {
  Exec exec;
  MakeExec(exec, command, options, options.environment);
  ChildPipes pipes;
  // O_CLOEXEC keeps these ends out of other programs started meanwhile. A stray copy of the
  // input's writing end would keep this program from seeing the end of its input.
  Check(pipe2(pipes.input, O_CLOEXEC) == 0, "pipe");
  Check(pipe2(pipes.output, O_CLOEXEC) == 0, "pipe");
  if (options.error_apart) Check(pipe2(pipes.error, O_CLOEXEC) == 0, "pipe");
  // The program may end before it has taken all its input.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = ForkWhileNoFileIsOpen();
  Check(pid >= 0, "fork");
  if (pid == 0) StartPiped(options, exec, pipes);
  // The parent lets go of the child's ends. While it held the output's writing end itself, its
  // reads would never come to the end of the pipe.
  close(pipes.input[0]);
  close(pipes.output[1]);
  if (options.error_apart) close(pipes.error[1]);
  program.pid = pid;
  program.input_fd = pipes.input[1];
  program.output_fd = pipes.output[0];
  program.error_fd = pipes.error[0];
}

void CloseInput(PipedProgram& program) {
  if (program.input_fd >= 0) close(program.input_fd);
  program.input_fd = -1;
}

// Goes on after a partial write, and waits while the pipe is full. False means that the program
// has stopped reading or that the input is already closed.
bool Type(PipedProgram& program, std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(program.input_fd, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// False means that standard output has ended, not that nothing came: when the time passes with the
// pipe still open, the result is true.
bool ReadOutput(PipedProgram& program, int timeout_ms) {
  if (program.output_fd < 0) return false;
  ReadPipes(program, timeout_ms);
  return program.output_fd >= 0;
}

bool WaitForOutput(PipedProgram& program, std::string_view text, int occurrences) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  // The count covers all output since the start, so waiting for a prompt's second showing takes
  // `occurrences` of 2, even if the first came long ago.
  while (CountOf(program.output, text) < occurrences) {
    const int left = MillisecondsUntil(deadline);
    if (left == 0 || !ReadOutput(program, left))
      return CountOf(program.output, text) >= occurrences;
  }
  return true;
}

// Empties the pipes before reaping, because a program stuck on a full pipe could not end. Both
// steps share one deadline. The input is not closed here, so a program that reads to its end needs
// CloseInput first.
bool WaitForExit(PipedProgram& program) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  // Standard error is always a pipe, so the output ends when the program does.
  while (OutputOpen(program) && MillisecondsUntil(deadline) > 0)
    ReadPipes(program, std::min(MillisecondsUntil(deadline), 100));
  if (const std::optional<int> status = ReapBy(program.pid, deadline)) program.exit_status = status;
  // Also true when the child was reaped earlier, since its pid is then already -1.
  if (program.pid <= 0) return true;
  Kill(program.pid);
  return false;
}

// Can be called after a normal end, or twice: what is already reaped or closed is -1 and is passed
// over.
void StopProgram(PipedProgram& program) {
  Kill(program.pid);
  CloseInput(program);
  for (int* fd : {&program.output_fd, &program.error_fd}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

ProgramRun RunToEnd(const ProgramOptions& options, std::string_view input,
                    const std::vector<std::string>& command) {
  PipedProgram program;
  ProgramGuard guard{program};
  StartProgram(program, options, command);
  Exchange(program, input, std::chrono::steady_clock::now() + kProgramDeadline);
  const bool ended = WaitForExit(program);
  return Finished(program, ended);
}

ProgramRun Finish(PipedProgram& program) {
  // A program still waiting for input would otherwise run until the deadline and be killed.
  CloseInput(program);
  const bool ended = WaitForExit(program);
  return Finished(program, ended);
}

ProgramRun RunShell(const std::string& folder, const std::string& script) {
  // The script gets an empty input that ends at once, and what it writes to standard error stays
  // out of `output`.
  return RunToEnd({.folder = folder, .error_apart = true}, "", {"bash", "-c", script});
}

// --- A terminal ---

void StartInTerminal(TerminalProgram& program, const std::string& folder,
                     const std::vector<std::string>& command) {
  StartInTerminal(program, ProgramOptions{folder, {}, {}}, command);
}

void StartInTerminal(TerminalProgram& program, const ProgramOptions& options,
                     const std::vector<std::string>& command) {
  Exec exec;
  // Changes are made in order, so a TERM in the test's own options comes later and replaces this
  // one.
  std::vector<std::string> changes = {"TERM=xterm"};
  changes.insert(changes.end(), options.environment.begin(), options.environment.end());
  MakeExec(exec, command, options, changes);
  // Noted before the fork, while the program cannot have changed them yet; NotGivenBack compares
  // against them.
  program.settings_before = TerminalSettings(program.pty.program_fd());
  const pid_t pid = ForkWhileNoFileIsOpen();
  Check(pid >= 0, "fork");
  if (pid == 0) StartOnTerminal(options, exec, program.pty.program_fd());
  program.pid = pid;
}

std::size_t ReadTerminal(TerminalProgram& program, int timeout_ms) {
  const std::string bytes = program.pty.ReadSome(std::chrono::milliseconds(timeout_ms));
  program.output += bytes;
  return bytes.size();
}

// Searches the raw bytes, control sequences included, from the offset `from`. A test that notes
// output.size() before typing a key finds only what came after it. The end of the program is not
// noticed, so the wait then lasts until the limit.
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

// Each arrival starts the quiet time anew and there is no deadline, so this suits only a program
// that comes to rest.
void ReadUntilQuiet(TerminalProgram& program, int quiet_ms) {
  while (ReadTerminal(program, quiet_ms) > 0) {
  }
}

void Pump(TerminalProgram& program, int timeout_ms) {
  ReadTerminal(program, timeout_ms);
  // `shown` marks how much of the output the watch has been given, so bytes that ReadTerminal
  // gathered outside this function are passed on too, once and in order.
  program.watch.Show(std::string_view(program.output).substr(program.shown));
  program.shown = program.output.size();
  if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
}

bool WaitForCursorAfter(TerminalProgram& program, std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (!program.watch.BeforeCursor().ends_with(text)) {
    // Pump sets the pid to -1 when it reaps the program, so the wait fails then rather than at the
    // deadline. The text is tested first, so words from the last output still count.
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
    // Typed again in each round, so a key the program threw away while it was not ready does no
    // harm.
    if (!key.empty()) program.pty.Type(key);
    Pump(program, 50);
  }
  // One more look takes output still waiting after the last round, and the status of a program
  // that ended right at the deadline.
  Pump(program, 0);
  if (program.pid <= 0) return true;
  Kill(program.pid);
  return false;
}

// Goes from mild to harsh: the program has `limit` to end by itself, then two seconds after a
// hang-up, and is then killed.
int HangUpAndWait(TerminalProgram& program, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (program.pid > 0 && MillisecondsUntil(deadline) > 0) {
    // The output is read on while waiting, since a program blocked on a full terminal could not
    // end.
    ReadTerminal(program, 5);
    if (const std::optional<int> status = Reap(program.pid, false)) program.exit_status = status;
  }
  if (program.pid > 0) {
    program.pty.HangUp();
    const auto hung_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    if (const std::optional<int> status = ReapBy(program.pid, hung_up))
      program.exit_status = status;
  }
  if (program.pid > 0) {
    kill(program.pid, SIGKILL);
    // Unlike Kill, this keeps the status, so a program that had to be killed gives 137.
    program.exit_status = Reap(program.pid, true);
  }
  return program.exit_status.value_or(-1);
}

// An empty result means that nothing was lost; several findings are joined with "; ".
std::string NotGivenBack(const TerminalProgram& program) {
  std::string lost;
  const auto note = [&lost](const char* what) {
    lost += lost.empty() ? what : std::string("; ") + what;
  };
  if (TerminalSettings(program.pty.program_fd()) != program.settings_before)
    note("the terminal settings were not given back");
  // The modes are worked out from the output gathered so far, so it must be read to its end before
  // this is called.
  const TerminalModes modes = ModesAfter(program.output, program.watch.oracle().rows());
  if (!modes.whole_region) note("the scroll region was not reset");
  if (!modes.cursor_visible) note("the cursor was left hidden");
  return lost;
}

// --- Files and folders ---

TempFolder::TempFolder(std::string_view prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/";
  pattern += prefix;
  pattern += "-XXXXXX";
  // mkdtemp writes the chosen name over the six X's in place, so the pattern is complete only
  // after this call.
  Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // A test may have taken away its own rights to the folder, without which its entries could not
  // be removed. Errors are ignored because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Both take their descriptor with O_CLOEXEC, and while no other thread starts
// a program (FilesOpenLock): a program another thread starts meanwhile must
// not keep a test's file open, not even between its fork and its exec (the
// event file takes a lease on it only while no other program has it open).
std::string ReadFileBytes(const std::string& path) {
  const std::lock_guard<std::mutex> files_open(FilesOpenLock());
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("cannot read " + path);
  std::string bytes;
  char piece[65536];
  for (;;) {
    const ssize_t got = read(fd, piece, sizeof piece);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      close(fd);
      if (got < 0) throw std::runtime_error("cannot read " + path);
      return bytes;
    }
    bytes.append(piece, static_cast<std::size_t>(got));
  }
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  const std::lock_guard<std::mutex> files_open(FilesOpenLock());
  // An existing file is emptied in place and keeps its permissions; 0644 applies only to a new
  // one. A write that fails later leaves the file cut short.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  if (done < bytes.size()) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat info;
  // stat follows links, so a link to nothing counts as missing, while a folder counts as existing.
  return stat(path.c_str(), &info) == 0;
}

}  // namespace skedwiz::testing
