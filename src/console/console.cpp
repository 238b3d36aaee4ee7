#include "console/console.h"

#include <time.h>

#include "console/answer_reader.h"

namespace skedwiz {
namespace {

constexpr std::string_view kQuestionMark = "? ";
constexpr std::string_view kRedoFromStart = "Redo from start";
constexpr std::string_view kBreakText = "*Break*";

Console& State() {
  static Console console;
  return console;
}

Screen& TheScreen() {
  return State().screen;
}
Terminal& TheTerminal() {
  return State().terminal;
}

// A line end on the screen and in the transcript.
void EndLine() {
  LineEnd(TheScreen());
  TranscriptWrite(TheTerminal(), "\n");
}

// Text at the cursor with no fit rule (prompts, messages).
void WriteAtCursor(std::string_view text) {
  WriteText(TheScreen(), text);
  TranscriptWrite(TheTerminal(), text);
}

void EraseAnswer(std::string& line) {
  while (!line.empty()) {
    EraseBack(TheScreen());
    line.pop_back();
  }
}

[[noreturn]] void Interrupt(const Key& key, const std::string& line) {
  Terminal& terminal = TheTerminal();
  if (key.kind == KeyKind::kBreak) {
    DiscardTypedAhead(terminal);
    TranscriptWrite(terminal, line);
    WriteAtCursor(kBreakText);
    Flush(terminal, TheScreen());
    throw Interruption{Interruption::Cause::kBreak, 0};
  }
  Flush(terminal, TheScreen());
  if (key.kind == KeyKind::kSignal)
    throw Interruption{Interruption::Cause::kSignal, key.signal_number};
  throw Interruption{Interruption::Cause::kEndOfInput, 0};
}

// Step 2 of asking: the answer line, echoed as it is typed, until Enter.
std::string ReadAnswerLine() {
  std::string line;
  for (;;) {
    const Key key = ReadKey(TheTerminal(), TheScreen());
    switch (key.kind) {
      case KeyKind::kCharacter:
        if (line.size() == kMaxAnswerLength) {
          Bell(TheTerminal());
        } else {
          PutByte(TheScreen(), key.byte);
          line.push_back(key.byte);
        }
        break;
      case KeyKind::kBackspace:
        if (!line.empty()) {
          EraseBack(TheScreen());
          line.pop_back();
        }
        break;
      case KeyKind::kEraseLine:
        EraseAnswer(line);
        break;
      case KeyKind::kRefused:
        Bell(TheTerminal());
        break;
      case KeyKind::kEnter:
        return line;
      case KeyKind::kEndOfInput:
        // A last answer without its newline still counts as typed.
        if (!line.empty()) return line;
        Interrupt(key, line);
      case KeyKind::kBreak:
      case KeyKind::kSignal:
        Interrupt(key, line);
    }
  }
}

// Steps 1 to 3 of asking: prompt, answer line, line end.
std::string AskLine(std::string_view prompt, bool question_mark) {
  WriteAtCursor(prompt);
  if (question_mark) WriteAtCursor(kQuestionMark);
  std::string line = ReadAnswerLine();
  if (EchoesAnswers(TheTerminal())) {
    LineEnd(TheScreen());
    return line;
  }
  TranscriptWrite(TheTerminal(), line);
  EndLine();
  return line;
}

// Step 6 of asking: the empty row, the message row if any, "Redo from start".
void ReportBadAnswer(ReadFailure failure) {
  EndLine();
  const std::string_view message = FailureMessage(failure);
  if (!message.empty()) {
    WriteAtCursor(message);
    EndLine();
  }
  WriteAtCursor(kRedoFromStart);
  EndLine();
}

template <typename Reader>
auto Ask(std::string_view prompt, bool question_mark, Reader read) {
  for (;;) {
    auto result = read(AskLine(prompt, question_mark));
    if (result.failure == ReadFailure::kNone) return result;
    ReportBadAnswer(result.failure);
  }
}

}  // namespace

Console& TheConsole() {
  return State();
}

void AttachConsole(int input_fd, int output_fd) {
  DetachConsole();
  State() = Console{};
  OpenTerminal(TheTerminal(), input_fd, output_fd);
}

void AttachConsoleAs(int input_fd, int output_fd, const TerminalSetup& setup) {
  DetachConsole();
  State() = Console{};
  OpenTerminalAs(TheTerminal(), input_fd, output_fd, setup);
}

void DetachConsole() {
  // Closing draws what is left together with the restoring, in one write; the
  // flush after it sends anything a device with nothing to restore still holds.
  CloseTerminal(TheTerminal(), TheScreen());
  Flush(TheTerminal(), TheScreen());
}

void ClearScreen() {
  Screen& screen = TheScreen();
  ClearRows(screen, screen.region_top, screen.region_bottom);
  ClearRows(screen, kScreenRows, kScreenRows);
  MoveTo(screen, screen.region_top, 1);
}

void SetPromptWindow(int top, int bottom) {
  Screen& screen = TheScreen();
  SetScrollRegion(screen, top, bottom);
  MoveTo(screen, screen.region_top, 1);
}

void ClearPromptArea() {
  Screen& screen = TheScreen();
  ClearRows(screen, screen.region_top, screen.region_bottom);
  MoveTo(screen, screen.region_top, 1);
}

void MoveCursor(int row, int column) {
  MoveTo(TheScreen(), row, column);
}

void PrintText(std::string_view text) {
  if (FitLineEnd(TheScreen(), text.size())) TranscriptWrite(TheTerminal(), "\n");
  WriteAtCursor(text);
}

void PrintLine(std::string_view text) {
  PrintText(text);
  EndLine();
}

// Setting the region leaves the cursor where it is.
void WidenScrollRegion() {
  SetScrollRegion(TheScreen(), 1, kScreenRows);
}

std::string AskText(std::string_view prompt, bool question_mark) {
  return Ask(prompt, question_mark, ReadTextAnswer).value;
}

std::int16_t AskInteger(std::string_view prompt, bool question_mark) {
  return Ask(prompt, question_mark, ReadIntegerAnswer).value;
}

std::pair<std::int16_t, std::int16_t> AskIntegerPair(std::string_view prompt, bool question_mark) {
  const IntegerPairRead pair = Ask(prompt, question_mark, ReadIntegerPairAnswer);
  return {pair.first, pair.second};
}

void WaitForKeyPress() {
  Terminal& terminal = TheTerminal();
  Flush(terminal, TheScreen());
  const timespec pause{0, 500'000'000};
  nanosleep(&pause, nullptr);
  DiscardTypedAhead(terminal);
  ReadKey(terminal, TheScreen());
}

bool ConsoleIsInteractive() {
  return IsInteractive(TheTerminal());
}

bool IsYes(std::string_view answer) {
  return UpperCase(answer) == "Y";
}

std::string UpperCase(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return upper;
}

std::string NumberText(std::int16_t n) {
  return std::to_string(n);
}

std::string RepeatChar(int count, std::string_view text) {
  if (count <= 0 || text.empty()) return {};
  return std::string(static_cast<std::size_t>(count), text.front());
}

}  // namespace skedwiz
