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
    SetPromptWindow(testing::kPromptTop, testing::kPromptBottom);
    std::thread typist([&] {
      if (!terminal.WaitForRow(3, kPrompt)) return;
      terminal.pty().Type("old");
      if (!terminal.WaitForRow(3, kPrompt + "old")) return;
      terminal.pty().Type(row.first);
      if (!WaitUntilRead(terminal.fd())) return;
      // The pause is what is tested: a quick typist's gap between two keys,
      // far shorter than the wait for the rest of a sequence.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSequenceTimeoutMs / 10));
      terminal.pty().Type(row.then);
      // Keys swallowed would leave the question waiting: whatever swallowed
      // them is ended, so that the test fails instead of waiting on.
      if (!terminal.WaitForRow(3, kPrompt + row.answer)) terminal.pty().Type("\a\r\r\r\r");
    });
    const std::string answer = AskText(kPrompt, QuestionMark::kNone);
    typist.join();
    EXPECT_EQ(answer, row.answer);
    ASSERT_TRUE(terminal.WaitForAllOutput());
    EXPECT_EQ(terminal.Bells(), row.bells);
    EXPECT_EQ(terminal.Difference(), "");
  }
}

}  // namespace
}  // namespace skedwiz
