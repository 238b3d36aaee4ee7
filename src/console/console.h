// The console: the only way the program reaches the screen and the keyboard.
//
// Its state (the screen model and the terminal with its device) is one object,
// owned by whoever runs it and handed to every operation here. The main flow
// attaches its console to standard input and output; tests attach theirs to
// pipes or pseudo-terminals. Run-ending events (Ctrl+C, a signal that ends
// the process, the end of redirected input) leave the ask operations as an
// `Interruption` (terminal.h).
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

struct Console {
  Screen screen;
  Terminal terminal;
};

// Starts `console` afresh on these descriptors (-1 for no output at all), the
// modes picked from what the descriptors are. A console still attached is
// detached first.
void AttachConsole(Console& console, int input_fd, int output_fd);
// The same with the modes and the terminal's size given (tests draw into pipes).
void AttachConsoleAs(Console& console, int input_fd, int output_fd, const TerminalSetup& setup);
// Sends what is left and gives the device back as it was found.
void DetachConsole(Console& console);

// Characters, not bytes: an answer in UTF-8 may take more bytes than this.
inline constexpr std::size_t kMaxAnswerLength = 255;

// Output operations.
void ClearScreen(Console& console);
void SetPromptWindow(Console& console, int top, int bottom);
void ClearPromptArea(Console& console);
void MoveCursor(Console& console, int row, int column);
void PrintText(Console& console, std::string_view text);
void PrintLine(Console& console, std::string_view text);
// Makes the whole screen the scroll region without moving the cursor (the
// failure report is written outside the prompt window's rules).
void WidenScrollRegion(Console& console);

// Whether "? " follows the prompt of an ask operation.
enum class QuestionMark : std::uint8_t { kShown, kNone };

// Ask operations: show the prompt (and "? " with the question mark), read one
// answer line, and repeat until it gives the wanted items.
std::string AskText(Console& console, std::string_view prompt, QuestionMark question_mark);
std::int16_t AskInteger(Console& console, std::string_view prompt, QuestionMark question_mark);
std::pair<std::int16_t, std::int16_t> AskIntegerPair(Console& console, std::string_view prompt,
                                                     QuestionMark question_mark);

// What an ask operation wants from its answer line.
enum class Wanted : std::uint8_t { kText, kInteger, kIntegerPair };

// What the Up arrow does at a question: beep, or leave it (to go back to the
// question before).
enum class UpKey : std::uint8_t { kBeeps, kLeaves };
// What F1 does at a question: nothing (as any other function key), or leave
// it (for its help).
enum class HelpKey : std::uint8_t { kIgnored, kLeaves };

// How the answer line of an asking opens, and what its keys beyond editing and
// Enter do. They are keys of a keyboard: lines of text (redirected input, the
// terminal's own line editing) know none of them.
struct AnswerLineKeys {
  std::string in_line;                  // stands in the answer line, ready to edit
  std::optional<std::string> recalled;  // what Tab puts into an empty answer line
  UpKey up = UpKey::kBeeps;
  HelpKey help = HelpKey::kIgnored;
  // Said under "Redo from start" for a comma outside double quotes, instead of
  // the words about double quotes (where a comma is no way to write the answer).
  std::string_view comma_reason;
  // Said once, after the first reason under "Redo from start" (none: nothing).
  std::string_view after_first_reason;
};

enum class AskEnd : std::uint8_t {
  kAnswered,  // the line gave the items wanted
  kUp,        // left with the Up arrow: the line stays as it is on the screen
  kHelp,      // left with F1: the line's row is ended, the text typed is kept
};

// The end of one asking: the answer line as it stood, and the items read from
// it when it was answered.
struct AskedLine {
  AskEnd end = AskEnd::kAnswered;
  std::string line;
  std::string text;        // Wanted::kText
  std::int16_t first = 0;  // Wanted::kInteger, and the first number of a pair
  std::int16_t second = 0;
  bool said_after_reason = false;  // the keys' after_first_reason was said
};

// The ask operation under the three above: asks until the line gives the items
// wanted, or until Up or F1 leaves it where `keys` lets them.
AskedLine AskAnswer(Console& console, std::string_view prompt, QuestionMark question_mark,
                    Wanted wanted, const AnswerLineKeys& keys);
// A question shown with its answer as if that had just been typed and taken
// (the page of a question gone back to, drawn again). Nothing is read.
void PrintAnswered(Console& console, std::string_view prompt, QuestionMark question_mark,
                   std::string_view line);

// The key wait after a failure: a short pause, typed-ahead keys discarded, then
// one key read and not shown. A run-ending event ends the wait too.
void WaitForKeyPress(Console& console);
// Gives back the memory that the record of the screen's changes since the last
// step holds (a very long text makes it long); the terminal is then drawn
// whole at the next step. For the failure report once memory has run out.
void ReleaseScreenChanges(Console& console);
// The answers come from a keyboard (the input is a terminal), not from a file
// or a pipe.
bool AnswersAreTyped(Console& console);

// Standard output is a terminal (a failure is then said on the screen only).
bool StandardOutputIsTerminal();
// A transcript write failed for another reason than its reader going away (it
// was said on standard error); the run's status is a failure's.
bool ConsoleOutputFailed(Console& console);

// Text rules.
bool IsYes(std::string_view answer);
std::string UpperCase(std::string_view text);
std::string NumberText(std::int16_t n);
// `count` copies of the character (none for a count below one).
std::string RepeatChar(int count, char character);

}  // namespace skedwiz
