// The console fixtures as every platform has them; the keys and the transcript
// are in files of the platform's own (console_fixture_posix.cpp here,
// tests/windows/console_fixture_windows.cpp there).
#include "support/console_fixture.h"

namespace skedwiz::testing {

void StartPromptWindow(Console& console) {
  ClearScreen(console);
  SetPromptWindow(console, kPromptTop, kPromptBottom);
}

void DrawBanner(Console& console, const std::vector<std::string>& lines,
                const std::function<void(const std::string&)>& step) {
  // `step` defaults to an empty std::function, and calling one throws, so this wrapper tests it
  // before each report.
  const auto drawn = [&step](const std::string& what) {
    if (step) step(what);
  };
  ClearScreen(console);
  drawn("ClearScreen");
  // The rule on row 20 and the lines from row 21 lie below the prompt window, which ends at row
  // 18.
  MoveCursor(console, 20, 1);
  PrintLine(console, RepeatChar(79, '*'));
  drawn("the rule");
  MoveCursor(console, 21, 1);
  for (const std::string& line : lines) {
    PrintLine(console, line);
    drawn(line);
  }
  SetPromptWindow(console, kPromptTop, kPromptBottom);
  drawn("SetPromptWindow");
  ClearPromptArea(console);
  drawn("ClearPromptArea");
}

AttachedConsole::AttachedConsole(int input_fd, int output_fd) {
  AttachConsole(console_, input_fd, output_fd);
}

AttachedConsole::AttachedConsole(int input_fd, int output_fd, const TerminalSetup& setup) {
  AttachConsoleAs(console_, input_fd, output_fd, setup);
}

AttachedConsole::~AttachedConsole() {
  DetachConsole(console_);
}

PipedConsole::PipedConsole(std::string_view keys) {
  // All keys go in before the console is attached and can read, so they must fit in the pipe. With
  // the write end closed, input ends after the last key instead of leaving a read waiting.
  keys_.Write(keys);
  keys_.CloseWrite();
  AttachConsole(console_, keys_.read_fd, transcript_.write_fd);
}

PipedConsole::~PipedConsole() {
  // This runs before the pipe members are destroyed, so the console is given back while its
  // descriptors are still open. After Transcript() it is a second detach of the same console.
  DetachConsole(console_);
}

std::string PipedConsole::Transcript() {
  // The console lets go of the write end before ReadAll closes it and reads to the end. A second
  // call finds the pipe drained and returns an empty string.
  DetachConsole(console_);
  return transcript_.ReadAll();
}

TypedConsole::TypedConsole(std::string_view keys, int output_fd) {
  // OpenKeys has to come first: `read_fd_` is -1 until it stores the descriptor that holds the
  // keys.
  OpenKeys(keys);
  AttachConsole(console_, read_fd_, output_fd);
}

TypedConsole::TypedConsole(std::string_view keys, const TerminalSetup& setup, int output_fd) {
  OpenKeys(keys);
  AttachConsoleAs(console_, read_fd_, output_fd, setup);
}

std::string TypedConsole::Row(int row) const {
  std::string text = RowText(screen(), row);
  // In a row of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // text is erased. For "ab  " it gives 1, and erasing starts at 2.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string AnswerKeys(const std::vector<std::string>& answers) {
  std::string keys;
  // {"Sat", ""} becomes "Sat\n\n": an empty answer is still a press of Enter.
  for (const std::string& answer : answers) keys += answer + "\n";
  return keys;
}

PromptWindowConsole::PromptWindowConsole(std::string_view keys, int output_fd)
    : console_(keys, output_fd) {
  StartPromptWindow(console_);
}

PromptWindowConsole::PromptWindowConsole(std::string_view keys, const TerminalSetup& setup,
                                         int output_fd)
    : console_(keys, setup, output_fd) {
  StartPromptWindow(console_);
}

}  // namespace skedwiz::testing
