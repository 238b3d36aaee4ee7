// Fuzzes the ask operations with arbitrary key bytes.
//
// The first bytes of an input choose the prompt window, the cursor and the
// prompt; the rest are the keys, read from a memory file as redirected input
// is. Ask operations run one after the other until the run is interrupted (the
// keys end, or a Ctrl+C). The transcript, also a memory file, is read back
// after each one and must tell exactly what the asking rules say: each answer
// line at most 255 printable characters, after it the failure rows of that
// line's reading, and the value returned the reading of the last line. After
// each operation the cursor stands on the screen inside the scroll region, in
// column 1, and no cell of the screen holds anything but printable text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/answer_reader.h"
#include "console/console.h"
#include "memory_file.h"

namespace skedwiz {
namespace {

constexpr int kMaxAsks = 64;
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

using fuzz::MemoryFile;
using fuzz::ReadFrom;

enum class Operation : std::uint8_t { kText, kInteger, kPair };

struct Setup {
  int top = 3;
  int bottom = 18;
  int row = 3;
  int column = 1;
  std::string prompt;
  bool question_mark = false;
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

void CheckScreen(bool after_answer) {
  const Screen& screen = TheConsole().screen;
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
    for (const char cell : row)
      Check(cell >= 0x20 && cell <= 0x7E, "a cell holds a control byte", std::string(1, cell));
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
  const std::string shown_prompt = setup.prompt + (setup.question_mark ? "? " : "");
  Check(transcript.substr(0, shown_prompt.size()) == shown_prompt, "attempt without its prompt",
        transcript);
  transcript.remove_prefix(shown_prompt.size());
  const std::size_t end = transcript.find('\n');
  Attempt attempt;
  attempt.complete = end != std::string_view::npos;
  attempt.answer = std::string(transcript.substr(0, end));
  transcript.remove_prefix(attempt.complete ? end + 1 : transcript.size());
  Check(attempt.answer.size() <= kMaxAnswerLength + (attempt.complete ? 0 : 7),
        "answer line longer than 255", attempt.answer);
  return attempt;
}

void TakeFailureRows(std::string_view& transcript, ReadFailure failure) {
  std::string rows = "\n";
  const std::string_view message = FailureMessage(failure);
  if (!message.empty()) rows += std::string(message) + "\n";
  rows += "Redo from start\n";
  Check(transcript.substr(0, rows.size()) == rows, "wrong failure rows", transcript);
  transcript.remove_prefix(rows.size());
}

bool OnlyPrintable(std::string_view text) {
  for (const char c : text)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// The transcript of one ask operation that returned `got`.
void CheckAnswered(std::string_view transcript, const Setup& setup, Operation operation,
                   const Outcome& got) {
  for (;;) {
    const Attempt attempt = TakeAttempt(transcript, setup);
    Check(attempt.complete, "a value returned for an unfinished answer", attempt.answer);
    Check(OnlyPrintable(attempt.answer), "a control byte in an answer line", attempt.answer);
    const Outcome read = Read(operation, attempt.answer);
    if (read.failure == ReadFailure::kNone) {
      Check(transcript.empty(), "more asked after an answer that gave the items", transcript);
      Check(got.failure == ReadFailure::kNone, "failure returned");
      Check(got.text == read.text && got.first == read.first && got.second == read.second,
            "the value returned is not the reading of the answer", attempt.answer);
      return;
    }
    TakeFailureRows(transcript, read.failure);
  }
}

// The transcript of one ask operation that was interrupted.
void CheckInterrupted(std::string_view transcript, const Setup& setup, Operation operation,
                      const Interruption& interruption) {
  for (;;) {
    const Attempt attempt = TakeAttempt(transcript, setup);
    if (!attempt.complete) {
      Check(transcript.empty(), "text after an interruption");
      if (interruption.cause == Interruption::Cause::kBreak) {
        const std::string_view answer = attempt.answer;
        Check(answer.size() >= 7 && answer.substr(answer.size() - 7) == "*Break*",
              "a break without *Break*", answer);
        Check(answer.size() - 7 <= kMaxAnswerLength, "answer line longer than 255", answer);
        Check(OnlyPrintable(answer), "a control byte in an answer line", answer);
      } else {
        Check(interruption.cause == Interruption::Cause::kEndOfInput, "an unexpected interruption");
        Check(attempt.answer.empty(), "typed text lost at the end of the input", attempt.answer);
      }
      return;
    }
    Check(OnlyPrintable(attempt.answer), "a control byte in an answer line", attempt.answer);
    const Outcome read = Read(operation, attempt.answer);
    Check(read.failure != ReadFailure::kNone, "asked again after an answer that gave the items",
          attempt.answer);
    TakeFailureRows(transcript, read.failure);
  }
}

Outcome Ask(Operation operation, const Setup& setup) {
  switch (operation) {
    case Operation::kText:
      return {ReadFailure::kNone, AskText(setup.prompt, setup.question_mark)};
    case Operation::kInteger:
      return {ReadFailure::kNone, {}, AskInteger(setup.prompt, setup.question_mark)};
    case Operation::kPair: {
      const auto [first, second] = AskIntegerPair(setup.prompt, setup.question_mark);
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
  setup.question_mark = (byte(4) & 0x80) != 0;
  for (int i = 0; i < (byte(4) & 0x7F) % 100; ++i) setup.prompt += static_cast<char>('A' + i % 26);
  bytes.remove_prefix(5);
  return setup;
}

void RunAsks(std::string_view bytes) {
  const Setup setup = ChooseSetup(bytes);
  const int keys = MemoryFile("keys", bytes);
  const int transcript = MemoryFile("transcript", {});
  AttachConsole(keys, transcript);
  SetPromptWindow(setup.top, setup.bottom);
  MoveCursor(setup.row, setup.column);
  off_t seen = static_cast<off_t>(ReadFrom(transcript, 0).size());
  for (int ask = 0; ask < kMaxAsks; ++ask) {
    const auto operation = static_cast<Operation>(ask % 3);
    try {
      const Outcome got = Ask(operation, setup);
      // The line end after the answer is still in the output buffer.
      Flush(TheConsole().terminal, TheConsole().screen);
      const std::string text = ReadFrom(transcript, seen);
      seen += static_cast<off_t>(text.size());
      CheckAnswered(text, setup, operation, got);
      CheckScreen(true);
    } catch (const Interruption& interruption) {
      CheckInterrupted(ReadFrom(transcript, seen), setup, operation, interruption);
      CheckScreen(false);
      break;
    }
  }
  DetachConsole();
  close(keys);
  close(transcript);
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skedwiz::RunAsks(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
