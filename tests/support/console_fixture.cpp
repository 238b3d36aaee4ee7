// The console fixtures as every platform has them; the keys and the transcript
// are in files of the platform's own (console_fixture_posix.cpp here,
// tests/windows/console_fixture_windows.cpp there).
#include "support/console_fixture.h"

namespace skedwiz::testing {

void StartPromptWindow() {
  ClearScreen();
  SetPromptWindow(kPromptTop, kPromptBottom);
}

void DrawBanner(const std::vector<std::string>& lines,
                const std::function<void(const std::string&)>& step) {
  const auto drawn = [&step](const std::string& what) {
    if (step) step(what);
  };
  ClearScreen();
  drawn("ClearScreen");
  MoveCursor(20, 1);
  PrintLine(RepeatChar(79, '*'));
  drawn("the rule");
  MoveCursor(21, 1);
  for (const std::string& line : lines) {
    PrintLine(line);
    drawn(line);
  }
  SetPromptWindow(kPromptTop, kPromptBottom);
  drawn("SetPromptWindow");
  ClearPromptArea();
  drawn("ClearPromptArea");
}

AttachedConsole::AttachedConsole(int input_fd, int output_fd) {
  AttachConsole(input_fd, output_fd);
}

AttachedConsole::AttachedConsole(int input_fd, int output_fd, const TerminalSetup& setup) {
  AttachConsoleAs(input_fd, output_fd, setup);
}

AttachedConsole::~AttachedConsole() {
  DetachConsole();
}

PipedConsole::PipedConsole(std::string_view keys) {
  keys_.Write(keys);
  keys_.CloseWrite();
  AttachConsole(keys_.read_fd, transcript_.write_fd);
}

PipedConsole::~PipedConsole() {
  DetachConsole();
}

std::string PipedConsole::Transcript() {
  DetachConsole();
  return transcript_.ReadAll();
}

TypedConsole::TypedConsole(std::string_view keys, int output_fd) {
  OpenKeys(keys);
  AttachConsole(read_fd_, output_fd);
}

TypedConsole::TypedConsole(std::string_view keys, const TerminalSetup& setup, int output_fd) {
  OpenKeys(keys);
  AttachConsoleAs(read_fd_, output_fd, setup);
}

std::string TypedConsole::Row(int row) const {
  std::string text = RowText(screen(), row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string AnswerKeys(const std::vector<std::string>& answers) {
  std::string keys;
  for (const std::string& answer : answers) keys += answer + "\n";
  return keys;
}

PromptWindowConsole::PromptWindowConsole(std::string_view keys, int output_fd)
    : console_(keys, output_fd) {
  StartPromptWindow();
}

PromptWindowConsole::PromptWindowConsole(std::string_view keys, const TerminalSetup& setup,
                                         int output_fd)
    : console_(keys, setup, output_fd) {
  StartPromptWindow();
}

}  // namespace skedwiz::testing
