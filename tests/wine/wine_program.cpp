#include "wine/wine_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace skedwiz::testing {
namespace {

// Wine's start takes a while on a busy machine; a run that is not done after
// this has hung.
constexpr auto kRunDeadline = std::chrono::seconds(60);

constexpr char kNoMenuEntries[] = "winemenubuilder.exe=d";

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

std::vector<std::string> WineArguments(const WineSetup& setup, const std::string& program,
                                       const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {setup.wine, setup.build + "/" + program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// Wine's own messages off; no display, so nothing tries to open a window;
// nothing written to the user's home.
void UseWineEnvironment(const WineSetup& setup) {
  setenv("WINEPREFIX", setup.prefix.c_str(), 1);
  setenv("WINEDEBUG", "-all", 1);
  setenv("WINEDLLOVERRIDES", kNoMenuEntries, 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
}

[[noreturn]] void StartChild(const WineSetup& setup, const std::vector<std::string>& words,
                             const std::string& folder, int input_fd, int output_fd) {
  RestoreDefaultSignals();
  dup2(input_fd, STDIN_FILENO);
  dup2(output_fd, STDOUT_FILENO);
  dup2(output_fd, STDERR_FILENO);
  if (chdir(folder.c_str()) != 0) _exit(126);
  UseWineEnvironment(setup);
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Feeds the input and drains the output at the same time, so neither pipe can
// fill up and stall the program; false when the deadline passed first.
bool Exchange(int input_fd, int output_fd, const std::string& input, std::string& output) {
  const auto deadline = std::chrono::steady_clock::now() + kRunDeadline;
  std::size_t sent = 0;
  if (input.empty()) {
    close(input_fd);
    input_fd = -1;
  }
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fds[2] = {{output_fd, POLLIN, 0}, {input_fd, POLLOUT, 0}};
    if (poll(fds, input_fd >= 0 ? 2 : 1, static_cast<int>(left.count())) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (input_fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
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
      if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
      if (n == 0 || (n < 0 && errno != EINTR)) {
        if (input_fd >= 0) close(input_fd);
        return true;
      }
    }
  }
  if (input_fd >= 0) close(input_fd);
  return false;
}

}  // namespace

std::optional<WineSetup> FindWineSetup() {
  WineSetup setup{SKEDWIZ_WINE, SKEDWIZ_WINDOWS_BUILD, SKEDWIZ_WINDOWS_BUILD "/wine-prefix"};
  if (setup.wine.empty() || !std::filesystem::exists(setup.wine)) return std::nullopt;
  if (!std::filesystem::exists(setup.prefix + "/system.reg")) return std::nullopt;
  return setup;
}

std::string WhyNoWindowsProgram(const std::optional<WineSetup>& setup, const std::string& program) {
  if (!setup) return "no Windows build with its Wine prefix (make windows)";
  if (!std::filesystem::exists(setup->build + "/" + program))
    return "the Windows build has no " + program;
  return {};
}

std::string WindowsPathOf(const std::string& host_path) {
  std::string path = "Z:" + std::filesystem::absolute(host_path).string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string WineCommand(const WineSetup& setup, const std::string& program,
                        const std::vector<std::string>& arguments) {
  std::string command =
      "env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=" + ShellQuoted(setup.prefix) +
      " WINEDEBUG=-all WINEDLLOVERRIDES=" + kNoMenuEntries;
  for (const std::string& word : WineArguments(setup, program, arguments))
    command += " " + ShellQuoted(word);
  return command;
}

ProgramRun RunUnderWine(const WineSetup& setup, const std::string& program,
                        const std::string& folder, const std::string& input,
                        const std::vector<std::string>& arguments) {
  const std::vector<std::string> words = WineArguments(setup, program, arguments);
  int in[2];
  int out[2];
  Check(pipe2(in, O_CLOEXEC) == 0, "pipe");
  Check(pipe2(out, O_CLOEXEC) == 0, "pipe");
  // The program may stop reading before all the input is taken.
  signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  Check(pid >= 0, "fork");
  if (pid == 0) StartChild(setup, words, folder, in[0], out[1]);
  close(in[0]);
  close(out[1]);
  ProgramRun run;
  if (!Exchange(in[1], out[0], input, run.output)) kill(pid, SIGKILL);
  close(out[0]);
  run.exit_status = WaitForExit(pid);
  return run;
}

WineInPane::WineInPane(const WineSetup& setup, const std::string& program, int columns, int rows,
                       const std::vector<std::string>& arguments, const std::string& output_file) {
  std::string command = WineCommand(setup, program, arguments);
  if (!output_file.empty()) command += " > " + ShellQuoted(output_file);
  const std::string dir = ShellQuoted(work_.path());
  // Wine leaves the terminal's interrupt key on, so Ctrl+C also signals the
  // script: a trap (unlike ignoring it, which the program would inherit) keeps
  // the script going to note the end.
  std::ofstream(work_.path() + "/run.sh") << "cd " << dir << "\n"
                                          << "trap : INT\n"
                                          << "stty -g > before\n"
                                          << command << "\n"
                                          << "echo $? > status\n"
                                          << "stty -g > after.new; mv after.new after\n"
                                          << "exec sleep 3600\n";
  pane_ = std::make_unique<TmuxPane>(columns, rows, "sh " + ShellQuoted(work_.path() + "/run.sh"));
}

int WineInPane::WaitForEnd() {
  if (!WaitForFile(work_.path() + "/after")) return -1;
  return std::stoi(ReadFileBytes(work_.path() + "/status"));
}

std::string WineInPane::SettingsBefore() const {
  return ReadFileBytes(work_.path() + "/before");
}

std::string WineInPane::SettingsAfter() const {
  return ReadFileBytes(work_.path() + "/after");
}

std::string WineInPane::Screen() {
  std::string text;
  for (const std::string& row : pane_->Rows()) text += "|" + row + "\n";
  return text;
}

}  // namespace skedwiz::testing
