// Runs the real program with arguments, its standard output and standard error
// collected apart, in a folder of the test's choosing.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace skedwiz::testing {

struct CommandRun {
  int exit_status = -1;
  std::string out;
  std::string err;
};

struct CommandSetup {
  std::string folder = ".";
  std::vector<std::string> arguments;
  std::string input;
  // Environment variables set ("NAME=value") or removed ("NAME") in the child.
  std::vector<std::string> environment;
  bool as_unprivileged_user = false;  // when run as root: a user files can refuse
  std::string output_file;            // standard output goes to this file instead of a pipe
};

inline void ApplyEnvironment(const std::vector<std::string>& environment) {
  for (const std::string& entry : environment) {
    const std::size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      unsetenv(entry.c_str());
    } else {
      setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
    }
  }
}

inline void DropPrivileges() {
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  const gid_t group = nobody ? nobody->pw_gid : 65534;
  const uid_t user = nobody ? nobody->pw_uid : 65534;
  if (setgid(group) != 0 || setuid(user) != 0) _exit(126);
}

// Reads both pipes to their ends.
inline void Collect(int out_fd, int err_fd, CommandRun& run) {
  std::array<pollfd, 2> fds = {{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string*, 2> into = {&run.out, &run.err};
  int open_count = 2;
  char buffer[65536];
  while (open_count > 0) {
    if (poll(fds.data(), fds.size(), 60000) <= 0) return;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
        continue;
      }
      close(fds[i].fd);
      fds[i].fd = -1;
      --open_count;
    }
  }
}

inline CommandRun RunCommand(const CommandSetup& setup) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
    return {};
  std::vector<std::string> words = {SKEDWIZ_PROGRAM};
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    RestoreDefaultSignals();
    dup2(in[0], STDIN_FILENO);
    dup2(out[1], STDOUT_FILENO);
    if (!setup.output_file.empty()) {
      const int fd = open(setup.output_file.c_str(), O_WRONLY);
      if (fd < 0 || dup2(fd, STDOUT_FILENO) < 0) _exit(127);
    }
    dup2(err[1], STDERR_FILENO);
    if (chdir(setup.folder.c_str()) != 0) _exit(127);
    ApplyEnvironment(setup.environment);
    if (setup.as_unprivileged_user) DropPrivileges();
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The input is small: it fits the pipe, so writing it first cannot block.
  if (!setup.input.empty() && write(in[1], setup.input.data(), setup.input.size()) < 0) {
  }
  close(in[1]);
  CommandRun run;
  Collect(out[0], err[0], run);
  int status = 0;
  waitpid(pid, &status, 0);
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace skedwiz::testing
