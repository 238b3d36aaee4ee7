// Fuzzes the ask operations with arbitrary input bytes.
//
// The first bytes of an input choose the prompt window, the cursor and the
// prompt; the rest are the lines of input, read from a memory file as
// redirected input is, in a UTF-8 locale. Ask operations run one after the
// other until the input ends. The transcript, also a memory file, is read back
// after each one and must tell exactly what the asking rules say: a line that
// can be taken as it stands (printable characters of one column, at most 255)
// shown exactly, after it the failure rows of its reading, and the value
// returned the reading of the last line; any other line shown in printable
// characters and refused with "Redo from start" alone; a note row says why. After each operation
// the cursor stands on the screen inside the scroll region, in column 1, and
// no cell of the screen holds anything but a printable character of one column.
#include <locale.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "console/answer_reader.h"
#include "console/characters.h"
#include "console/console.h"
#include "fuzz_console.h"
#include "memory_file.h"

namespace skedwiz {
namespace {

using fuzz::MemoryFile;
using fuzz::ReadFrom;

constexpr int kMaxAsks = 64;
constexpr std::array kFuzzerSignals = {SIGALRM, SIGUSR1, SIGUSR2, SIGINT, SIGTERM};
// A prompt of up to 101 characters and 255 typed after it, from any column.
constexpr int kRowsOfLongestAttempt = 6;

[[noreturn]] void Fail(const char* what, std::string_view detail) {
  std::fprintf(stderr, "ask: %s: [", what);
  std::fwrite(detail.data(), 1, detail.size(), stderr);
  std::fprintf(stderr, "]\n");
  std::abort();
}

void Check(bool ok, const char* what, std::string_view detail = {}) {
  if (!ok) Fail(what, detail);
}

enum class Operation : std::uint8_t { kText, kInteger, kPair };

struct Setup {
  int top = 3;
  int bottom = 18;
  int row = 3;
  int column = 1;
  std::string prompt;
  QuestionMark question_mark = QuestionMark::kNone;
};

struct Outcome {
  ReadFailure failure;
  std::string text;
  std::int16_t first = 0;
  std::int16_t second = 0;
};

Outcome Read(Operation operation, std::string_view line) {
  switch (operation) {
    case Operation::kText: {
      const TextRead read = ReadTextAnswer(line);
      return {read.failure, read.value};
    }
    case Operation::kInteger: {
      const IntegerRead read = ReadIntegerAnswer(line);
      return {read.failure, {}, read.value};
    }
    case Operation::kPair: {
      const IntegerPairRead read = ReadIntegerPairAnswer(line);
      return {read.failure, {}, read.first, read.second};
    }
  }
  std::abort();
}

// The rule for what enters an answer, written out again: printable ASCII, or a
// character the C library's UTF-8 locale gives exactly one column.
bool TakesOneColumn(char32_t character) {
  if (character >= 0x20 && character <= 0x7E) return true;
  if (character < 0xA0) return false;
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (utf8 == static_cast<locale_t>(0)) std::abort();
  const locale_t previous = uselocale(utf8);
  const int columns = wcwidth(static_cast<wchar_t>(character));
  uselocale(previous);
  return columns == 1;
}

bool CanBeTaken(std::string_view line) {
  std::size_t characters = 0;
  while (!line.empty()) {
    const Utf8Character first = FirstCharacter(line);
    if (!first.valid || !TakesOneColumn(first.character)) return false;
    line.remove_prefix(first.length);
    ++characters;
  }
  return characters <= kMaxAnswerLength;
}

bool OnlyPrintable(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character first = FirstCharacter(text);
    if (!first.valid || !TakesOneColumn(first.character)) return false;
    text.remove_prefix(first.length);
  }
  return true;
}

// The lines of the input as the asking rules see them: up to each LF, a CR
// right before it dropped; the last one without its LF when it is not empty.
struct InputLine {
  std::string text;
  bool taken = false;  // it can be taken exactly as it stands
};

std::vector<InputLine> InputLines(std::string_view input) {
  std::vector<InputLine> lines;
  while (!input.empty()) {
    const std::size_t end = input.find('\n');
    std::string_view line = input.substr(0, end);
    if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back({std::string(line), CanBeTaken(line)});
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  return lines;
}

void CheckScreen(const Console& console, bool after_answer) {
  const Screen& screen = console.screen;
  Check(screen.region_top >= 1 && screen.region_top <= screen.region_bottom &&
            screen.region_bottom <= kScreenRows,
        "scroll region out of order");
  Check(screen.row >= 1 && screen.row <= kScreenRows, "cursor row off the screen");
  Check(screen.column >= 1 && screen.column <= kScreenColumns, "cursor column off the screen");
  Check(!screen.pending_wrap || screen.column == kScreenColumns,
        "waiting at the end of a row, not in column 80");
  // A window shorter than a prompt with its longest answer (six rows) scrolls
  // the start of an answer away; Backspace then walks up out of the window.
  if (screen.region_bottom - screen.region_top + 1 >= kRowsOfLongestAttempt)
    Check(screen.row >= screen.region_top && screen.row <= screen.region_bottom,
          "cursor left the scroll region");
  for (const auto& row : screen.cells)
    for (const Cell cell : row) {
      std::string shown;
      AppendUtf8(shown, cell);
      Check(TakesOneColumn(cell), "a cell holds no printable character of one column", shown);
    }
  if (after_answer)
    Check(screen.column == 1 && !screen.pending_wrap, "an answer not followed by a line end");
}

// Reads one attempt from the transcript: the prompt, the answer line and its
// line end. Returns false (and the rest) when the transcript ends first.
struct Attempt {
  bool complete = false;
  std::string answer;
};

Attempt TakeAttempt(std::string_view& transcript, const Setup& setup) {
  const std::string shown_prompt =
      setup.prompt + (setup.question_mark == QuestionMark::kShown ? "? " : "");
  Check(transcript.substr(0, shown_prompt.size()) == shown_prompt, "attempt without its prompt",
        transcript);
  transcript.remove_prefix(shown_prompt.size());
  const std::size_t end = transcript.find('\n');
  Attempt attempt;
  attempt.complete = end != std::string_view::npos;
  attempt.answer = std::string(transcript.substr(0, end));
  transcript.remove_prefix(attempt.complete ? end + 1 : transcript.size());
  Check(OnlyPrintable(attempt.answer), "a control byte in an answer line", attempt.answer);
  // A refused line shows one character past the limit, so it is seen to be too long.
  Check(CharacterCount(attempt.answer) <= kMaxAnswerLength + 1, "answer line longer than 256",
        attempt.answer);
  return attempt;
}

void TakeFailureRows(std::string_view& transcript, ReadFailure failure) {
  std::string rows = "\n";
  const std::string_view message = FailureMessage(failure);
  if (!message.empty()) rows += std::string(message) + "\n";
  rows += "Redo from start\n";
  Check(transcript.substr(0, rows.size()) == rows, "wrong failure rows", transcript);
  transcript.remove_prefix(rows.size());
  // Then one row that says why, in the form of every note.
  const std::size_t end = transcript.find('\n');
  Check(end != std::string_view::npos && transcript.substr(0, 6) == "Note: " && end <= 80,
        "no note under Redo from start", transcript);
  transcript.remove_prefix(end + 1);
}

// The next attempt stands for the next input line: shown exactly when it can be
// taken, otherwise refused with "Redo from start" alone. The reading of the
// line when it was taken.
Outcome CheckAttempt(std::string_view& transcript, const Attempt& attempt, Operation operation,
                     const InputLine& line) {
  if (!line.taken) {
    TakeFailureRows(transcript, ReadFailure::kRedoFromStart);
    return {ReadFailure::kRedoFromStart, {}, 0, 0};
  }
  Check(attempt.answer == line.text, "a line shown other than it stands", attempt.answer);
  const Outcome read = Read(operation, attempt.answer);
  if (read.failure != ReadFailure::kNone) TakeFailureRows(transcript, read.failure);
  return read;
}

// The transcript of one ask operation that returned `got`.
void CheckAnswered(std::string_view transcript, const Setup& setup, Operation operation,
                   const Outcome& got, const std::vector<InputLine>& lines, std::size_t& next) {
  for (;;) {
    const Attempt attempt = TakeAttempt(transcript, setup);
    Check(attempt.complete, "a value returned for an unfinished answer", attempt.answer);
    Check(next < lines.size(), "an answer past the end of the input", attempt.answer);
    const Outcome read = CheckAttempt(transcript, attempt, operation, lines[next++]);
    if (read.failure == ReadFailure::kNone) {
      Check(transcript.empty(), "more asked after an answer that gave the items", transcript);
      Check(got.failure == ReadFailure::kNone, "failure returned");
      Check(got.text == read.text && got.first == read.first && got.second == read.second,
            "the value returned is not the reading of the answer", attempt.answer);
      return;
    }
  }
}

// The transcript of one ask operation that the end of the input interrupted.
void CheckInterrupted(std::string_view transcript, const Setup& setup, Operation operation,
                      const Interruption& interruption, const std::vector<InputLine>& lines,
                      std::size_t& next) {
  if (interruption.cause != Interruption::Cause::kEndOfInput) {
    const std::string cause = (interruption.cause == Interruption::Cause::kBreak
                                   ? std::string("break")
                                   : "signal " + std::to_string(interruption.signal_number));
    Fail("an unexpected interruption", cause);
  }
  for (;;) {
    const Attempt attempt = TakeAttempt(transcript, setup);
    if (!attempt.complete) {
      Check(transcript.empty(), "text after an interruption");
      Check(attempt.answer.empty(), "typed text lost at the end of the input", attempt.answer);
      Check(next == lines.size(), "input lines left at the end of the input");
      return;
    }
    Check(next < lines.size(), "an answer past the end of the input", attempt.answer);
    const Outcome read = CheckAttempt(transcript, attempt, operation, lines[next++]);
    Check(read.failure != ReadFailure::kNone, "asked again after an answer that gave the items",
          attempt.answer);
  }
}

Outcome Ask(Console& console, Operation operation, const Setup& setup) {
  switch (operation) {
    case Operation::kText:
      return {ReadFailure::kNone, AskText(console, setup.prompt, setup.question_mark)};
    case Operation::kInteger:
      return {ReadFailure::kNone, {}, AskInteger(console, setup.prompt, setup.question_mark)};
    case Operation::kPair: {
      const auto [first, second] = AskIntegerPair(console, setup.prompt, setup.question_mark);
      return {ReadFailure::kNone, {}, first, second};
    }
  }
  std::abort();
}

// Four bytes choose the window and the cursor in it, one the prompt; the
// operation of each ask comes from the key bytes' count so far.
Setup ChooseSetup(std::string_view& bytes) {
  Setup setup;
  if (bytes.size() < 5) return setup;
  const auto byte = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
  setup.top = 1 + byte(0) % kScreenRows;
  setup.bottom = setup.top + byte(1) % (kScreenRows - setup.top + 1);
  setup.row = setup.top + byte(2) % (setup.bottom - setup.top + 1);
  setup.column = 1 + byte(3) % kScreenColumns;
  setup.question_mark = (byte(4) & 0x80) != 0 ? QuestionMark::kShown : QuestionMark::kNone;
  for (int i = 0; i < (byte(4) & 0x7F) % 100; ++i) setup.prompt += static_cast<char>('A' + i % 26);
  bytes.remove_prefix(5);
  return setup;
}

void RunAsks(std::string_view bytes) {
  const Setup setup = ChooseSetup(bytes);
  const int keys = MemoryFile("keys", bytes);
  const int transcript = MemoryFile("transcript", {});
  const std::vector<InputLine> lines = InputLines(bytes);
  std::size_t next_line = 0;
  // The console's handlers would hide the fuzzer's timeout alarm and its ways
  // to stop; a signal of the fuzzer's must not end an ask.
  Console console;
  fuzz::AttachConsoleKeepingSignals(
      console, kFuzzerSignals, keys, transcript,
      TerminalSetup{InputMode::kStream, OutputMode::kTranscript, 0, 0, CharacterSet::kUtf8});
  SetPromptWindow(console, setup.top, setup.bottom);
  MoveCursor(console, setup.row, setup.column);
  off_t seen = static_cast<off_t>(ReadFrom(transcript, 0).size());
  for (int ask = 0; ask < kMaxAsks; ++ask) {
    const auto operation = static_cast<Operation>(ask % 3);
    try {
      const Outcome got = Ask(console, operation, setup);
      // The line end after the answer is still in the output buffer.
      Flush(console.terminal, console.screen);
      const std::string text = ReadFrom(transcript, seen);
      seen += static_cast<off_t>(text.size());
      CheckAnswered(text, setup, operation, got, lines, next_line);
      CheckScreen(console, true);
    } catch (const Interruption& interruption) {
      CheckInterrupted(ReadFrom(transcript, seen), setup, operation, interruption, lines,
                       next_line);
      CheckScreen(console, false);
      break;
    }
  }
  DetachConsole(console);
  close(keys);
  close(transcript);
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skedwiz::RunAsks(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
