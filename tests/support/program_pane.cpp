#include "support/program_pane.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace skedwiz::testing {

namespace {

// Wine's console host, a process of the pane's own process group, outlives
// the Windows program it serves by a second or so and sets the terminal's
// modes as it ends: the settings after the run are noted once it has gone
// (for ten seconds at most). Without it the loop ends at once.
constexpr char kWaitForConsoleHost[] =
    "i=0; while [ $i -lt 200 ] && pgrep -g 0 -f conhost.exe > /dev/null; do\n"
    "  sleep 0.05; i=$((i + 1))\n"
    "done\n";

}  // namespace

ProgramInPane::ProgramInPane(int columns, int rows, const std::string& command)
    : columns_(columns), rows_(rows) {
  const std::string dir = ShellQuoted(work_.path());
  // A script of its own, so the process id noted is the one that runs the command.
  std::ofstream(work_.path() + "/program.sh")
      << "echo $$ > pid.new; mv pid.new pid\n"
      << "exec " << (command.empty() ? ShellQuoted(SKEDWIZ_PROGRAM) : command) << "\n";
  // A terminal whose interrupt key is on (the plain mode's, Wine's console)
  // signals the script too: a trap (unlike ignoring it, which the program
  // would inherit) keeps the script going to note the end.
  std::ofstream(work_.path() + "/run.sh") << "cd " << dir << "\n"
                                          << "trap : INT\n"
                                          << "stty -g > " << dir << "/before\n"
                                          << "sh program.sh\n"
                                          << "echo $? > status\n"
                                          << kWaitForConsoleHost
                                          << "stty -g > after.new; mv after.new after\n"
                                          << "exec sleep 3600\n";
  Restart();
}

void ProgramInPane::Restart() {
  pane_.reset();
  for (const char* noted : {"pid", "status", "before", "after"})
    std::filesystem::remove(work_.path() + "/" + noted);
  pane_ =
      std::make_unique<TmuxPane>(columns_, rows_, "sh " + ShellQuoted(work_.path() + "/run.sh"));
}

std::optional<int> ProgramInPane::ExitStatus() const {
  const std::string status = work_.path() + "/status";
  if (!std::filesystem::exists(status)) return std::nullopt;
  return std::atoi(ReadFileBytes(status).c_str());
}

void ProgramInPane::Answer(const std::string& text) {
  pane_->Type(text);
  pane_->Press("Enter");
}

bool ProgramInPane::WaitForPid() {
  return WaitForFile(work_.path() + "/pid");
}

int ProgramInPane::Pid() const {
  return std::stoi(ReadFileBytes(work_.path() + "/pid"));
}

int ProgramInPane::WaitForEnd() {
  if (!WaitForFile(work_.path() + "/after")) return -1;
  return ExitStatus().value_or(-1);
}

int ProgramInPane::PressUntilEnd(const std::string& key) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (!std::filesystem::exists(work_.path() + "/after")) {
    if (std::chrono::steady_clock::now() > deadline) return -1;
    pane_->Press(key);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return WaitForEnd();
}

std::string ProgramInPane::SettingsBefore() const {
  return ReadFileBytes(work_.path() + "/before");
}

std::string ProgramInPane::SettingsAfter() const {
  return ReadFileBytes(work_.path() + "/after");
}

std::string ProgramInPane::EventFile() const {
  return ReadFileBytes(work_.EventFilePath());
}

void ProgramInPane::PassTheFolderQuestion() {
  ASSERT_TRUE(pane_->WaitForRow(4, " (Drive:\\directory\\):")) << Screen();
  Answer(folder());
  ASSERT_TRUE(pane_->WaitForText("Enter the days you want this function to run:")) << Screen();
}

std::string ProgramInPane::State() const {
  const std::optional<int> status = ExitStatus();
  if (!status) return "is still running";
  return "ended with exit status " + std::to_string(*status);
}

std::string ProgramInPane::Screen() {
  std::string text;
  for (const std::string& row : pane_->Rows()) text += "|" + row + "\n";
  return text + "(the program " + State() + ")\n";
}

}  // namespace skedwiz::testing
