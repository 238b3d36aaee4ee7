// Fuzzes the console drawn on a terminal: arbitrary sequences of console
// operations and keys, on UTF-8 terminals of several sizes that may change size.
//
// After each operation the console's output so far goes to a terminal emulator
// (libvterm), which must show exactly the screen model: every cell, and the
// cursor where the model has it. The model's cursor stays on the screen and
// its region in order. When the console is given back, the terminal's scroll
// region is the whole terminal again and its cursor visible.
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console.h"
#include "fuzz_console.h"
#include "memory_file.h"
#include "support/vterm_oracle.h"

namespace skedwiz {
namespace {

constexpr int kMaxSteps = 60;
// The fuzzer's own handlers: crashes, its timeout alarm, its ways to stop.
constexpr std::array kFuzzerSignals = {SIGSEGV, SIGBUS,  SIGFPE,  SIGILL,  SIGABRT, SIGSYS,
                                       SIGTRAP, SIGALRM, SIGUSR1, SIGUSR2, SIGINT,  SIGTERM};

struct Size {
  int rows;
  int columns;
};
// The classic size, the model's, a larger one, and two the screen does not fit.
constexpr std::array<Size, 6> kSizes = {Size{24, 80}, Size{25, 80}, Size{30, 100},
                                        Size{25, 81}, Size{23, 80}, Size{25, 79}};

// Characters of one column beyond ASCII, of two and three bytes.
constexpr std::array<std::string_view, 4> kNarrowCharacters = {"\xc3\xa9", "\xc3\x9f", "\xd0\x96",
                                                               "\xe2\x82\xac"};

[[noreturn]] void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "screen: %s\n%s\n", what, detail.c_str());
  std::abort();
}

// The bytes a fuzz input is made of, taken from the front.
struct Input {
  std::string_view bytes;
  bool Empty() const { return bytes.empty(); }
  int Take() {
    if (bytes.empty()) return 0;
    const auto byte = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
    return byte;
  }
  // A printable text: the program prints only its own texts and answers, so
  // printable ASCII and characters of one column.
  std::string Text() {
    const int length = Take() % 120;
    std::string text;
    for (int i = 0; i < length && !bytes.empty(); ++i) {
      const int byte = Take();
      if (byte >= 0xF0) {
        text += kNarrowCharacters[static_cast<std::size_t>(byte) % kNarrowCharacters.size()];
      } else {
        text += static_cast<char>(0x20 + byte % 95);
      }
    }
    return text;
  }
};

// Keys: ASCII as it is; a byte above it stands for a character of several bytes
// (one the emulator and the C library agree takes one column, a wide one, a
// combining one) or for bytes no UTF-8 text holds.
std::string Keys(std::string_view bytes) {
  static constexpr std::array<std::string_view, 8> kOtherKeys = {
      "\xe4\xb8\xad", "\xcc\x81",         "\xff",    "\xc3", "\x80",
      "\xed\xa0\x80", "\xf0\x9f\x98\x80", "\xe2\x82"};
  std::string keys;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      keys += c;
    } else if (byte < 0xC0) {
      keys += kNarrowCharacters[byte % kNarrowCharacters.size()];
    } else {
      keys += kOtherKeys[byte % kOtherKeys.size()];
    }
  }
  return keys;
}

struct Run {
  Console console;
  int output_fd = -1;
  testing::ScreenWatch* watch = nullptr;
  Size size{25, 80};
};

// Shows the emulator what the console wrote since the last look.
void TakeOutput(Run& run) {
  run.watch->Show(fuzz::ReadFrom(run.output_fd, static_cast<off_t>(run.watch->sent().size())));
}

void CheckShown(Run& run) {
  Flush(run.console.terminal, run.console.screen);
  TakeOutput(run);
  const Screen& screen = run.console.screen;
  if (screen.row < 1 || screen.row > kScreenRows || screen.column < 1 ||
      screen.column > kScreenColumns)
    Fail("cursor off the screen", std::to_string(screen.row) + "," + std::to_string(screen.column));
  if (screen.region_top < 1 || screen.region_top > screen.region_bottom ||
      screen.region_bottom > kScreenRows)
    Fail("scroll region out of order", "");
  if (TooSmall(run.console.terminal.renderer)) return;
  const std::string difference = testing::DifferenceFromModel(run.watch->oracle(), screen);
  if (!difference.empty()) Fail("the terminal does not show the model", difference);
}

QuestionMark ChooseQuestionMark(Input& input) {
  return input.Take() % 2 == 0 ? QuestionMark::kShown : QuestionMark::kNone;
}

// An asking whose line opens with a text, where Tab recalls another and Up
// and F1 leave the line.
void AskWithKeys(Console& console, Input& input) {
  const std::string prompt = input.Text();
  const QuestionMark question_mark = ChooseQuestionMark(input);
  AnswerLineKeys keys;
  keys.in_line = input.Text();
  keys.recalled = input.Text();
  keys.up = UpKey::kLeaves;
  keys.help = HelpKey::kLeaves;
  AskAnswer(console, prompt, question_mark, static_cast<Wanted>(input.Take() % 3), keys);
}

void Ask(Console& console, Input& input) {
  switch (input.Take() % 5) {
    case 3:
      AskWithKeys(console, input);
      return;
    case 4: {
      const std::string prompt = input.Text();
      const QuestionMark question_mark = ChooseQuestionMark(input);
      PrintAnswered(console, prompt, question_mark, input.Text());
      return;
    }
    case 0:
      AskText(console, input.Text(), ChooseQuestionMark(input));
      return;
    case 1:
      AskInteger(console, input.Text(), ChooseQuestionMark(input));
      return;
    default:
      AskIntegerPair(console, input.Text(), ChooseQuestionMark(input));
      return;
  }
}

void Resize(Run& run, Input& input) {
  run.size = kSizes[input.Take() % kSizes.size()];
  run.watch->Resize(run.size.rows, run.size.columns);
  ResizeTerminal(run.console.terminal, run.size.rows, run.size.columns);
}

// One console operation; false when the keys ran out (the run ends there).
bool Step(Run& run, Input& input) {
  Console& console = run.console;
  Screen& screen = console.screen;
  switch (input.Take() % 9) {
    case 0:
      ClearScreen(console);
      break;
    case 1: {
      const int top = 1 + input.Take() % kScreenRows;
      SetPromptWindow(console, top, top + input.Take() % (kScreenRows - top + 1));
      break;
    }
    case 2:
      ClearPromptArea(console);
      break;
    case 3: {
      const int height = screen.region_bottom - screen.region_top + 1;
      MoveCursor(console, screen.region_top + input.Take() % height,
                 1 + input.Take() % kScreenColumns);
      break;
    }
    case 4:
      PrintText(console, input.Text());
      break;
    case 5:
      PrintLine(console, input.Text());
      break;
    case 6:
      WidenScrollRegion(console);
      break;
    case 7:
      Resize(run, input);
      break;
    default:
      try {
        Ask(console, input);
      } catch (const Interruption&) {
        return false;
      }
  }
  return true;
}

void CheckGivenBack(const Run& run) {
  const testing::TerminalModes modes = run.watch->Modes();
  if (!modes.whole_region) Fail("the scroll region was not given back", "");
  if (!modes.cursor_visible) Fail("the cursor was left hidden", "");
}

void RunScreen(std::string_view bytes) {
  Input input{bytes};
  // The first bytes: the terminal's size and how many of the rest are keys.
  Run run;
  run.size = kSizes[input.Take() % kSizes.size()];
  const std::size_t key_count = std::min<std::size_t>(input.Take() * 4, input.bytes.size());
  const std::string_view keys = input.bytes.substr(input.bytes.size() - key_count);
  input.bytes.remove_suffix(key_count);
  testing::ScreenWatch watch(run.size.rows, run.size.columns);
  run.watch = &watch;
  const int keys_fd = fuzz::MemoryFile("keys", Keys(keys));
  run.output_fd = fuzz::MemoryFile("screen", {});
  // Ctrl+Z would stop the fuzzer itself; ignored, the console refuses it.
  signal(SIGTSTP, SIG_IGN);
  // The console's handlers would hide a crash or the fuzzer's timeout from it.
  fuzz::AttachConsoleKeepingSignals(
      run.console, kFuzzerSignals, keys_fd, run.output_fd,
      TerminalSetup{InputMode::kRaw, OutputMode::kScreen, run.size.rows, run.size.columns,
                    CharacterSet::kUtf8});
  CheckShown(run);
  for (int step = 0; step < kMaxSteps && !input.Empty(); ++step) {
    const bool going_on = Step(run, input);
    CheckShown(run);
    if (!going_on) break;
  }
  DetachConsole(run.console);
  TakeOutput(run);
  CheckGivenBack(run);
  close(keys_fd);
  close(run.output_fd);
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  skedwiz::RunScreen(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
