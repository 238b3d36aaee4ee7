/*
 * Runs a command in a detached tmux session and drives it through the tmux command line. Each
 * operation builds an argument string, and one helper adds the server's socket, runs it through
 * the shell and returns what it printed. The constructor must come first, as it makes the folder
 * that holds the socket and starts the server. Waits are built on fresh captures, polled until a
 * condition holds or the deadline passes.
 */
#include "support/tmux.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/program_run.h"

namespace skedwiz::testing {
namespace {

using namespace std::chrono_literals;
constexpr auto kPollEvery = 20ms;

std::string Run(const std::string& command) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("popen " + command);
  std::string output;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // The exit status is dropped, so a command that failed looks like one that printed little or
  // nothing.
  pclose(pipe);
  return output;
}

// The condition is tested before the clock, so it is tried at least once even if it is slow.
template <typename Ready>
bool PollUntil(Ready ready) {
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollEvery);
  }
  return true;
}

}  // namespace

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the word, adds an escaped quote and opens the word again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

TmuxPane::TmuxPane(int columns, int rows, const std::string& command) {
  std::string pattern = (std::filesystem::temp_directory_path() / "skedwiz-tmux-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's, so the pattern is the real folder afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  folder_ = pattern;
  socket_ = folder_ + "/socket";
  // The unnamed stream is closed at the end of this statement, so tmux finds the whole file.
  std::ofstream(folder_ + "/tmux.conf") << "set -g status off\n"
                                        << "set -g default-terminal screen\n"
                                        << "set -g history-limit 0\n";
  Tmux("-f " + ShellQuoted(folder_ + "/tmux.conf") + " new-session -d -s test -x " +
       std::to_string(columns) + " -y " + std::to_string(rows) + " " + ShellQuoted(command));
}

TmuxPane::~TmuxPane() {
  // The server goes first: it can only be reached through the socket in the folder removed next.
  Tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TmuxPane::Tmux(const std::string& arguments) {
  return Run("tmux -S " + ShellQuoted(socket_) + " " + arguments + " 2>/dev/null");
}

void TmuxPane::Type(const std::string& text) {
  Tmux("send-keys -t test -l " + ShellQuoted(text));
}

void TmuxPane::Press(const std::string& key) {
  Tmux("send-keys -t test " + key);
}

void TmuxPane::Resize(int columns, int rows) {
  Tmux("resize-window -t test -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

namespace {

std::vector<std::string> RowsOf(const std::string& captured) {
  std::istringstream text(captured);
  std::vector<std::string> rows;
  for (std::string row; std::getline(text, row);) {
    // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::vector<std::string> TmuxPane::Rows() {
  return RowsOf(Tmux("capture-pane -p -t test"));
}

std::vector<std::string> TmuxPane::ColouredRows() {
  return RowsOf(Tmux("capture-pane -p -e -t test"));
}

int TmuxPane::CursorRow() {
  return std::atoi(Tmux("display -p -t test '#{cursor_y}'").c_str()) + 1;
}

int TmuxPane::CursorColumn() {
  return std::atoi(Tmux("display -p -t test '#{cursor_x}'").c_str()) + 1;
}

bool TmuxPane::WaitForRow(int row, const std::string& text) {
  return PollUntil([&] {
    const std::vector<std::string> rows = Rows();
    // The size is checked before indexing, as a failed capture gives no rows; rfind from 0 matches
    // only at the start.
    return static_cast<int>(rows.size()) >= row && rows[row - 1].rfind(text, 0) == 0;
  });
}

bool TmuxPane::WaitForText(const std::string& text) {
  return PollUntil([&] {
    for (const std::string& row : Rows()) {
      if (row.find(text) != std::string::npos) return true;
    }
    return false;
  });
}

bool WaitForFile(const std::string& path) {
  return PollUntil([&] { return std::filesystem::exists(path); });
}

}  // namespace skedwiz::testing
