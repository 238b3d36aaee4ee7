// Keys a person types right after Esc (or after an Alt key whose bytes begin a
// sequence) are never swallowed: a string sequence or the old mouse report is
// one only when its first bytes come together, as a terminal sends them. Read
// from a real pseudo-terminal, the screen checked against the emulator.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/session_script.h"
#include "support/watched_terminal.h"

namespace skedwiz {
namespace {

using testing::AttachedConsole;
using testing::kUtf8Screen;
using testing::WatchedTerminal;

// Waits (up to a deadline) until the console has read every byte typed so far.
bool WaitUntilRead(int fd) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    int waiting = 0;
    if (ioctl(fd, FIONREAD, &waiting) != 0) return false;
    if (waiting == 0) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
}

// The folder question's prompt.
const std::string kPrompt(testing::prompt::kFolder);

struct TypedCase {
  std::string name;
  std::string first;  // typed at once, as one key sends it
  std::string then;   // typed by hand a moment later
  std::string answer;
  int bells;
};

TEST(KeysAfterEsc, AreTheAnswerAsTyped) {
  const std::vector<TypedCase> cases = {
      // Esc erases what was typed; the keys after it are an answer.
      {"esc then a device control's introducer", "\x1b", "Pdir/\r", "Pdir/", 0},
      {"esc then an operating system command's", "\x1b", "]x\r", "]x", 0},
      {"esc then a privacy message's", "\x1b", "^y\r", "^y", 0},
      {"esc then an application command's", "\x1b", "_z\r", "_z", 0},
      {"esc then a start of string's", "\x1b", "XYZ\r", "XYZ", 0},
      {"esc then a packet's extension", "\x1b", "PKT\r", "PKT", 0},
      {"esc then a letter", "\x1b", "abc\r", "abc", 0},
      // Alt with a key whose bytes begin a sequence: refused with a beep, the
      // answer kept and the name typed after it.
      {"alt bracket then a name", "\x1b[", "Mon\r", "oldMon", 1},
      {"alt p then a name", "\x1bP", "KT\r", "oldKT", 1},
      {"alt closing bracket then a name", "\x1b]", "Tue\r", "oldTue", 1},
  };
  for (const TypedCase& row : cases) {
    SCOPED_TRACE(row.name);
    WatchedTerminal terminal(25, 80);
    // The console on the terminal in a UTF-8 locale, given back at the end.
    AttachedConsole console(terminal.fd(), terminal.fd(), kUtf8Screen);
    SetPromptWindow(console, testing::kPromptTop, testing::kPromptBottom);
    std::thread typist([&] {
      if (!terminal.WaitForRow(3, kPrompt)) return;
      terminal.pty().Type("old");
      if (!terminal.WaitForRow(3, kPrompt + "old")) return;
      terminal.pty().Type(row.first);
      if (!WaitUntilRead(terminal.fd())) return;
      // The pause is what is tested: a quick typist's gap between two keys,
      // shorter than the wait for the rest of a sequence.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSequenceTimeoutMs / 2));
      terminal.pty().Type(row.then);
      // Keys swallowed would leave the question waiting: whatever swallowed
      // them is ended, so that the test fails instead of waiting on.
      if (!terminal.WaitForRow(3, kPrompt + row.answer)) terminal.pty().Type("\a\r\r\r\r");
    });
    const std::string answer = AskText(console, kPrompt, QuestionMark::kNone);
    typist.join();
    EXPECT_EQ(answer, row.answer);
    ASSERT_TRUE(terminal.WaitForAllOutput(console));
    EXPECT_EQ(terminal.Bells(), row.bells);
    EXPECT_EQ(terminal.Difference(console), "");
  }
}

// The bytes of one piece after another, each a fixed time after the one before
// (kept to a clock, so the gaps do not grow with the typist's own delays).
struct PacedCase {
  std::string name;
  int gap_ms;
  std::vector<std::string> pieces;  // typed after "Tue"
  std::string answer;
  int bells;
};

TEST(KeysAfterEsc, ApartByHandAreKeysAndApartOverASlowLineASequence) {
  const std::vector<PacedCase> cases = {
      // Typed by hand, 150 ms apart: Esc erases, and the keys after it are typed.
      {"esc o and letters by hand", 150, {"\x1b", "O", "n", "e"}, "One", 0},
      {"esc bracket and a letter by hand", 150, {"\x1b", "[", "x"}, "[x", 0},
      {"esc and an upper-case letter by hand", 150, {"\x1b", "A", "B"}, "AB", 0},
      // A byte at a time at 300 baud: each sequence stays whole.
      {"left arrow at 300 baud", 33, {"\x1b", "[", "D", "s"}, "Tues", 0},
      {"application-mode up arrow at 300 baud", 33, {"\x1b", "O", "A"}, "Tue", 1},
      {"modified arrow at 300 baud", 33, {"\x1b", "[", "1", ";", "5", "C", "!"}, "Tue!", 0},
      {"function key at 300 baud", 33, {"\x1b", "[", "1", "5", "~", "s"}, "Tues", 0},
      {"two-byte character at 300 baud", 33, {"\xc3", "\xa9"}, "Tue\xc3\xa9", 0},
  };
  for (const PacedCase& row : cases) {
    SCOPED_TRACE(row.name);
    WatchedTerminal terminal(25, 80);
    AttachedConsole console(terminal.fd(), terminal.fd(), kUtf8Screen);
    SetPromptWindow(console, testing::kPromptTop, testing::kPromptBottom);
    std::thread typist([&] {
      if (!terminal.WaitForRow(3, kPrompt)) return;
      terminal.pty().Type("Tue");
      if (!terminal.WaitForRow(3, kPrompt + "Tue")) return;
      const auto start = std::chrono::steady_clock::now();
      const std::chrono::milliseconds gap(row.gap_ms);
      for (std::size_t i = 0; i < row.pieces.size(); ++i) {
        std::this_thread::sleep_until(start + gap * static_cast<int>(i));
        terminal.pty().Type(row.pieces[i]);
      }
      // Whatever swallowed keys is ended, so that the test fails instead of
      // waiting on.
      if (!terminal.WaitForRow(3, kPrompt + row.answer + " ")) terminal.pty().Type("\a\r\r\r");
      terminal.pty().Type("\r");
    });
    const std::string answer = AskText(console, kPrompt, QuestionMark::kNone);
    typist.join();
    EXPECT_EQ(answer, row.answer);
    ASSERT_TRUE(terminal.WaitForAllOutput(console));
    EXPECT_EQ(terminal.Bells(), row.bells);
    EXPECT_EQ(terminal.Difference(console), "");
  }
}

}  // namespace
}  // namespace skedwiz
