#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#ifndef SKEDWIZ_PROGRAM
#define SKEDWIZ_PROGRAM "skedwiz"
#endif

namespace skedwiz::testing {
namespace {

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

[[noreturn]] void StartChild(const std::string& folder, int input_fd, int output_fd) {
  RestoreDefaultSignals();
  dup2(input_fd, STDIN_FILENO);
  dup2(output_fd, STDOUT_FILENO);
  dup2(output_fd, STDERR_FILENO);
  if (chdir(folder.c_str()) != 0) _exit(126);
  execl(SKEDWIZ_PROGRAM, SKEDWIZ_PROGRAM, static_cast<char*>(nullptr));
  _exit(127);
}

// The program started with a pipe for its input and one for its output.
struct StartedProgram {
  pid_t pid;
  int input_fd;   // the write end of its standard input
  int output_fd;  // the read end of its standard output and error
};

StartedProgram StartWithPipes(const std::string& folder) {
  int in[2];
  int out[2];
  Check(pipe2(in, O_CLOEXEC) == 0, "pipe");
  Check(pipe2(out, O_CLOEXEC) == 0, "pipe");
  // The program may stop reading before all the input is taken.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartChild(folder, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  return {pid, in[1], out[0]};
}

// The exit status, or 128 + the signal that ended the program.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds the input and drains the output at the same time, so neither pipe can
// fill up and stall the program.
std::string Exchange(int input_fd, int output_fd, const std::string& input) {
  std::string output;
  std::size_t sent = 0;
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  for (;;) {
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {input_fd, POLLOUT, 0}};
    const nfds_t count = input_fd >= 0 ? 2 : 1;
    if (poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll");
    }
    if (count == 2 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      const ssize_t n = write(input_fd, input.data() + sent, input.size() - sent);
      if (n > 0) sent += static_cast<std::size_t>(n);
      if (n < 0 || sent == input.size()) {
        close(input_fd);
        input_fd = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      const ssize_t n = read(output_fd, buffer, sizeof buffer);
      if (n <= 0) break;
      output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (input_fd >= 0) close(input_fd);
  return output;
}

}  // namespace

ProgramRun RunProgram(const std::string& folder, const std::string& input) {
  const StartedProgram started = StartWithPipes(folder);
  ProgramRun run;
  run.output = Exchange(started.input_fd, started.output_fd, input);
  close(started.output_fd);
  run.exit_status = WaitForExit(started.pid);
  return run;
}

RunningProgram::RunningProgram(const std::string& folder) {
  const StartedProgram started = StartWithPipes(folder);
  pid_ = started.pid;
  input_fd_ = started.input_fd;
  output_fd_ = started.output_fd;
}

RunningProgram::~RunningProgram() {
  if (input_fd_ >= 0) close(input_fd_);
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (output_fd_ >= 0) close(output_fd_);
}

void RunningProgram::Type(const std::string& keys) {
  std::size_t sent = 0;
  while (sent < keys.size()) {
    const ssize_t n = write(input_fd_, keys.data() + sent, keys.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    Check(n > 0, "write");
    sent += static_cast<std::size_t>(n);
  }
}

void RunningProgram::CloseInput() {
  close(input_fd_);
  input_fd_ = -1;
}

bool RunningProgram::ReadSome(int timeout_ms) {
  pollfd fd{output_fd_, POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) <= 0) return false;
  char buffer[4096];
  const ssize_t n = read(output_fd_, buffer, sizeof buffer);
  if (n <= 0) return false;
  output_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

bool RunningProgram::WaitForOutput(const std::string& text, int occurrences) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (;;) {
    int found = 0;
    for (std::size_t at = output_.find(text); at != std::string::npos;
         at = output_.find(text, at + 1))
      ++found;
    if (found >= occurrences) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    ReadSome(100);
  }
}

void RunningProgram::Signal(int signal_number) {
  kill(pid_, signal_number);
}

ProgramRun RunningProgram::Finish() {
  if (input_fd_ >= 0) CloseInput();
  while (ReadSome(-1)) {
  }
  ProgramRun run;
  run.exit_status = WaitForExit(pid_);
  pid_ = -1;
  run.output = output_;
  return run;
}

TempFolder::TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/skedwiz-test-XXXXXX";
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
