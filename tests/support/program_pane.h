// The real program in a tmux pane, started from a script that notes the
// terminal's settings before and after it, its process id and its exit status.
// A test may give a shell command line to run in its place, such as the program
// under a wrapper that changes its environment or records what it sends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz::testing {

class ProgramInPane {
 public:
  // `command` (a shell command line, such as WineCommand's) is run in the
  // pane's folder; the program itself when empty.
  ProgramInPane(int columns, int rows, const std::string& command = "");

  // Ends the pane with everything in it and starts the command again in a
  // new one of the same size, in the same folder.
  void Restart();
  // Whether the program has ended, and its exit status then.
  std::optional<int> ExitStatus() const;

  TmuxPane& pane() { return *pane_; }
  const std::string& path() const { return work_.path(); }
  // The folder answer for the pane's own folder.
  std::string folder() const { return work_.Answer(); }
  // Types the text and presses Enter.
  void Answer(const std::string& text);
  bool WaitForPid();
  int Pid() const;
  // Waits for the end; the exit status, or -1 when it did not end in time.
  int WaitForEnd();
  // The key wait throws away keys typed during its pause: a key is pressed
  // again until the program has ended.
  int PressUntilEnd(const std::string& key);
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;
  // The event file the folder answer gives: its path, and what it holds.
  std::string EventFilePath() const { return work_.EventFilePath(); }
  std::string EventFile() const;
  // Waits for the folder question, then answers it with the pane's folder.
  void PassTheFolderQuestion();
  // The pane's rows, each behind a bar, and the program's State, for failure
  // messages.
  std::string Screen();
  // Whether the program has ended, and with which exit status, for failure
  // messages: a pane that shows nothing may hold a program that never started.
  std::string State() const;

 private:
  TempFolder work_;
  int columns_;
  int rows_;
  std::unique_ptr<TmuxPane> pane_;
};

}  // namespace skedwiz::testing
