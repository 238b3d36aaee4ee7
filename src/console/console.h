// The console: the only way the program reaches the screen and the keyboard.
//
// Its state (the screen model and the device) is one struct held here. The
// program attaches it to standard input and output; tests attach it to pipes or
// pseudo-terminals. Run-ending events (Ctrl+C, a signal that ends the process,
// the end of redirected input) leave the ask operations as an `Interruption`
// (terminal.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/screen.h"
#include "console/terminal.h"

namespace skedwiz {

// The answers of the event being asked, for going back (see AskTextOrBack).
struct EventAnswers {
  bool recording = false;
  std::vector<std::string> given;     // accepted answer lines, in question order
  std::vector<std::string> replayed;  // still to be shown as if typed
  std::size_t next_replayed = 0;
  // Stands in the answer line of the question after them.
  std::optional<std::string> answer_to_edit;
};

struct Console {
  Screen screen;
  Terminal terminal;
  EventAnswers event_answers;
  std::vector<std::string> held_lines;  // see HoldLines
};

Console& TheConsole();
// Starts a fresh console on these descriptors (-1 for no output at all), the
// modes picked from what the descriptors are. A console still attached is
// detached first.
void AttachConsole(int input_fd, int output_fd);
// The same with the modes and the terminal's size given (tests draw into pipes).
void AttachConsoleAs(int input_fd, int output_fd, const TerminalSetup& setup);
// Sends what is left and gives the device back as it was found.
void DetachConsole();

// Characters, not bytes: an answer in UTF-8 may take more bytes than this.
inline constexpr std::size_t kMaxAnswerLength = 255;

// Output operations.
void ClearScreen();
void SetPromptWindow(int top, int bottom);
void ClearPromptArea();
void MoveCursor(int row, int column);
void PrintText(std::string_view text);
void PrintLine(std::string_view text);
// Makes the whole screen the scroll region without moving the cursor (the
// failure report is written outside the prompt window's rules).
void WidenScrollRegion();

// Lines about the last answer of a page, for the head of the next page: a page
// begins by clearing the prompt window, so they are printed after the clearing
// (PrintHeldLines), where they still come right after that answer.
void HoldLines(std::vector<std::string> lines);
// Returns how many lines it printed.
std::size_t PrintHeldLines();
void ForgetHeldLines();

// Whether "? " follows the prompt of an ask operation.
enum class QuestionMark : std::uint8_t { kShown, kNone };

// Ask operations: show the prompt (and "? " with the question mark), read one
// answer line, and repeat until it gives the wanted items.
std::string AskText(std::string_view prompt, QuestionMark question_mark);
std::int16_t AskInteger(std::string_view prompt, QuestionMark question_mark);
std::pair<std::int16_t, std::int16_t> AskIntegerPair(std::string_view prompt,
                                                     QuestionMark question_mark);

// Going back. The questions of an event are asked with the ...OrBack
// operations: while the event's answers are recorded, the Up arrow typed at a
// question that has an answered question before it leaves the operation with
// nothing (at any other question, and at every question of the plain
// operations, Up beeps). The caller then asks the event again from its first
// question with StartEventAnswers: the answers before the one to edit are shown
// as if typed, without reading a key, and the one to edit stands in the answer
// line, ready for Backspace, Esc or Enter. Lines of text (redirected input)
// never go back.
std::optional<std::string> AskTextOrBack(std::string_view prompt, QuestionMark question_mark);
// The same, where an unquoted comma gets `comma_reason` (a "Note: " line)
// under "Redo from start" instead of the words about double quotes.
std::optional<std::string> AskTextOrBack(std::string_view prompt, QuestionMark question_mark,
                                         std::string_view comma_reason);
std::optional<std::int16_t> AskIntegerOrBack(std::string_view prompt, QuestionMark question_mark);
std::optional<std::pair<std::int16_t, std::int16_t>> AskIntegerPairOrBack(
    std::string_view prompt, QuestionMark question_mark);

// Starts recording the answers of an event. `replayed` are taken, in order, by
// the first questions asked; `answer_to_edit`, when there is one, is put in the
// answer line of the question after them.
void StartEventAnswers(std::vector<std::string> replayed,
                       std::optional<std::string> answer_to_edit);
// The answer lines accepted since the recording started, in question order.
const std::vector<std::string>& EventAnswersGiven();
// Ends the recording: no question goes back until the next start.
void StopEventAnswers();

// The key wait after a failure: a short pause, typed-ahead keys discarded, then
// one key read and not shown. A run-ending event ends the wait too.
void WaitForKeyPress();
// Both standard input and output are the terminal, and the screen is drawn.
bool ConsoleIsInteractive();
// Gives back the memory that the record of the screen's changes since the last
// step holds (a very long text makes it long); the terminal is then drawn
// whole at the next step. For the failure report once memory has run out.
void ReleaseScreenChanges();
// The answers come from a keyboard (the input is a terminal), not from a file
// or a pipe.
bool AnswersAreTyped();

// Standard input, output or error closed when the program starts is opened on
// the null device, before anything else can take its number. The first thing
// the program does.
void TakeStandardStreams();
// Standard output is a terminal (a failure is then said on the screen only).
bool StandardOutputIsTerminal();
// A transcript write failed for another reason than its reader going away (it
// was said on standard error); the run's status is a failure's.
bool ConsoleOutputFailed();

// Text rules.
bool IsYes(std::string_view answer);
std::string UpperCase(std::string_view text);
std::string NumberText(std::int16_t n);
std::string RepeatChar(int count, std::string_view text);

}  // namespace skedwiz
