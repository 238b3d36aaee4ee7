// Runs the real program as a child process with its standard input and output
// redirected to pipes, in a folder of the test's choosing.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace skedwiz::testing {

// In a child between fork and exec: the signals the tests send or provoke go
// back to their defaults, none blocked, as a shell starts a program (the test
// process ignores SIGPIPE, and a test run in the background ignores SIGINT,
// which the program would keep ignoring). Async-signal-safe.
inline void RestoreDefaultSignals() {
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (const int signal_number :
       {SIGINT, SIGHUP, SIGTERM, SIGPIPE, SIGXFSZ, SIGTSTP, SIGTTOU, SIGTTIN})
    sigaction(signal_number, &default_action, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

struct ProgramRun {
  int exit_status = -1;  // the exit status, or 128 + the signal that ended it
  std::string output;    // everything written to standard output and error
};

// Starts the program in `folder` with `input` as its standard input (the write end
// is closed after the input, so the program sees the end of it), collects the
// output and waits for the exit.
ProgramRun RunProgram(const std::string& folder, const std::string& input);

// The program running with pipes for its standard input and output, for tests
// that act while it waits for an answer.
class RunningProgram {
 public:
  explicit RunningProgram(const std::string& folder);
  ~RunningProgram();
  RunningProgram(const RunningProgram&) = delete;
  RunningProgram& operator=(const RunningProgram&) = delete;

  void Type(const std::string& keys);
  void CloseInput();
  // Reads output until `text` has appeared `occurrences` times; false after a
  // generous deadline.
  bool WaitForOutput(const std::string& text, int occurrences = 1);
  void Signal(int signal_number);
  // Closes the input, reads the rest of the output and waits for the exit.
  ProgramRun Finish();
  const std::string& output() const { return output_; }

 private:
  bool ReadSome(int timeout_ms);
  pid_t pid_ = -1;
  int input_fd_ = -1;
  int output_fd_ = -1;
  std::string output_;
};

// A fresh temporary folder, removed with everything in it at destruction.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // The path with a trailing '/', as an operator types it at the folder question.
  std::string Answer() const { return path_ + "/"; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace skedwiz::testing
