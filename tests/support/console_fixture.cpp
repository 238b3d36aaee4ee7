// The console fixtures as every platform has them; the keys and the transcript
// are in files of the platform's own (console_fixture_posix.cpp here,
// tests/windows/console_fixture_windows.cpp there).
#include "support/console_fixture.h"

namespace skedwiz::testing {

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
  ClearScreen();
  SetPromptWindow(3, 18);
}

PromptWindowConsole::PromptWindowConsole(std::string_view keys, const TerminalSetup& setup,
                                         int output_fd)
    : console_(keys, setup, output_fd) {
  ClearScreen();
  SetPromptWindow(3, 18);
}

}  // namespace skedwiz::testing
