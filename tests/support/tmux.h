// A real terminal for whole-program tests: a tmux pane of a given size, on a
// tmux server of the test's own (its socket in a temporary folder), killed at
// the end.
#pragma once

#include <string>
#include <vector>

namespace skedwiz::testing {

class TmuxPane {
 public:
  // Starts `command` (a shell command line) in a pane of columns x rows.
  TmuxPane(int columns, int rows, const std::string& command);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // Types the text as it stands (no key names).
  void Type(const std::string& text);
  // Presses keys by their tmux names: "Enter", "C-c", "C-z".
  void Press(const std::string& key);
  void Resize(int columns, int rows);

  // The pane's rows as shown, trailing blanks dropped.
  std::vector<std::string> Rows();
  // The same with each cell's colours and attributes as tmux writes them
  // (SGR sequences), so two panes showing the same colours give the same rows.
  std::vector<std::string> ColouredRows();
  // The cursor, rows and columns from 1.
  int CursorRow();
  int CursorColumn();
  // Polls the pane until row `row` (from 1) starts with `text`.
  bool WaitForRow(int row, const std::string& text);
  // Polls the pane until some row holds `text`.
  bool WaitForText(const std::string& text);

 private:
  std::string Tmux(const std::string& arguments);
  std::string folder_;
  std::string socket_;
};

// Polls for a file until it exists (or a generous deadline passes).
bool WaitForFile(const std::string& path);
// A shell word for the text (single-quoted).
std::string ShellQuoted(const std::string& text);

}  // namespace skedwiz::testing
