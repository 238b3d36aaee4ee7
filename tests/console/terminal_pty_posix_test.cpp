// The console on a real pseudo-terminal: raw mode and its exact restoring, keys
// typed ahead, the lone Esc, Ctrl+C, signals that wake the key wait, resizes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/pty.h"
#include "support/vterm_oracle.h"
#include "support/watched_terminal.h"

namespace skedwiz {
namespace {

using namespace std::chrono_literals;
using testing::AttachedConsole;
using testing::kUtf8Screen;
using testing::PseudoTerminal;
using testing::StartPromptWindow;
using testing::TerminalSettings;
using testing::VtermOracle;

using testing::WatchedTerminal;

TEST(TerminalOnPty, RawWhileRunningAndExactlyAsBeforeAfterwards) {
  WatchedTerminal terminal(25, 80);
  const std::string before = TerminalSettings(terminal.fd());
  Console console;
  AttachConsole(console, terminal.fd(), terminal.fd());
  EXPECT_TRUE(IsInteractive(console.terminal));
  termios raw = {};
  ASSERT_EQ(tcgetattr(terminal.fd(), &raw), 0);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  StartPromptWindow(console);
  Flush(console.terminal, console.screen);
  DetachConsole(console);
  EXPECT_EQ(TerminalSettings(terminal.fd()), before);
  // Given back twice is still given back once.
  DetachConsole(console);
  EXPECT_EQ(TerminalSettings(terminal.fd()), before);
}

TEST(TerminalOnPty, KeysTypedBeforeTheStartAreKept) {
  WatchedTerminal terminal(25, 80);
  terminal.pty().Type("early\r");
  ASSERT_TRUE(terminal.WaitForEcho("early"));
  AttachedConsole console(terminal.fd(), terminal.fd());
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Name", QuestionMark::kShown), "early");
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Difference(console), "");
  EXPECT_EQ(terminal.Row(3).substr(0, 12), "Name? early ");
}

TEST(TerminalOnPty, LoneEscErasesWithoutWaitingForAnotherKey) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd());
  StartPromptWindow(console);
  terminal.pty().Type("abc\x1b");
  std::thread typist([&] {
    // Only once the Esc has erased the answer does the next key come.
    if (terminal.WaitForRow(3, "Name? abc")) terminal.WaitForRow(3, "Name?    ");
    terminal.pty().Type("\x1b[Dok\r");
  });
  const std::string answer = AskText(console, "Name", QuestionMark::kShown);
  typist.join();
  EXPECT_EQ(answer, "ok");
}

// The bytes of keys coming apart, as over a slow link: each piece arrives a
// while after the one before, but well within the wait for a sequence's rest.
struct SplitCase {
  const char* what;
  std::vector<std::string> pieces;
  std::string answer;
};

void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << c.what;
}

class SplitWithinTheTimeout : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitWithinTheTimeout, IsStillOneSequence) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd(), kUtf8Screen);
  StartPromptWindow(console);
  std::thread typist([&] {
    if (!terminal.WaitForRow(3, "Name? ")) return;
    for (const std::string& piece : GetParam().pieces) {
      terminal.pty().Type(piece);
      // The pause is what is tested: a fifth of the wait for the rest.
      std::this_thread::sleep_for(std::chrono::milliseconds(kSequenceTimeoutMs / 5));
    }
  });
  const std::string answer = AskText(console, "Name", QuestionMark::kShown);
  typist.join();
  EXPECT_EQ(answer, GetParam().answer);
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Bells(), 0);
  EXPECT_EQ(terminal.Difference(console), "");
}

INSTANTIATE_TEST_SUITE_P(
    Pieces, SplitWithinTheTimeout,
    ::testing::Values(
        SplitCase{"arrow after its esc", {"ab", "\x1b", "[D", "c\r"}, "abc"},
        SplitCase{"modified arrow inside", {"ab\x1b[", "1;5", "D", "c\r"}, "abc"},
        SplitCase{"ss3 after its o", {"ab\x1bO", "P", "c\r"}, "abc"},
        SplitCase{"colour reply", {"\x1b]11;rgb:0", "000/0000/0000\x1b", "\\x\r"}, "x"},
        SplitCase{"device control reply", {"\x1bP1$r", "0m\x1b\\", "y\r"}, "y"},
        SplitCase{"old mouse report", {"\x1b[M", " !", "!z\r"}, "z"},
        SplitCase{"two-byte character", {"\xc3", "\xa9\r"}, "\xc3\xa9"},
        SplitCase{"four-byte character", {"\xf0\x90", "\x8c", "\x80\r"}, "\xf0\x90\x8c\x80"}));

TEST(TerminalOnPty, RestOfASequenceAfterTheTimeoutIsTypedAsKeys) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd());
  StartPromptWindow(console);
  std::thread typist([&] {
    if (!terminal.WaitForRow(3, "Name? ")) return;
    // Begun and not finished in time: refused with a beep, and what comes
    // after is typed.
    terminal.pty().Type("ab\x1b[1;");
    if (terminal.WaitForBells(1)) terminal.pty().Type("5Dc\r");
  });
  const std::string answer = AskText(console, "Name", QuestionMark::kShown);
  typist.join();
  EXPECT_EQ(answer, "ab5Dc");
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Bells(), 1);
  EXPECT_EQ(terminal.Difference(console), "");
}

TEST(TerminalOnPty, EscWhoseSequenceComesTooLateErasesAndTheRestIsTyped) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd());
  StartPromptWindow(console);
  std::thread typist([&] {
    if (!terminal.WaitForRow(3, "Name? ")) return;
    terminal.pty().Type("abc");
    if (!terminal.WaitForRow(3, "Name? abc")) return;
    terminal.pty().Type("\x1b");
    if (terminal.WaitForRow(3, "Name?    ")) terminal.pty().Type("[Bd\r");
  });
  const std::string answer = AskText(console, "Name", QuestionMark::kShown);
  typist.join();
  EXPECT_EQ(answer, "[Bd");
}

TEST(TerminalOnPty, TypedUtf8IsShownAsTheModelHasItAndBackspaceTakesAWholeCharacter) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd(), kUtf8Screen);
  StartPromptWindow(console);
  terminal.pty().Type("r\xc3\xa9s\xc3\xa9\x7f\xe2\x82\xac\xe4\xb8\xad\r");
  EXPECT_EQ(AskText(console, "Name", QuestionMark::kShown), "r\xc3\xa9s\xe2\x82\xac");
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Row(3).substr(0, 14), "Name? r\xc3\xa9s\xe2\x82\xac ");
  // The wide character was refused.
  EXPECT_EQ(terminal.Bells(), 1);
  EXPECT_EQ(terminal.Difference(console), "");
}

TEST(TerminalOnPty, OneBeepForARefusedCharacterOfSeveralBytes) {
  WatchedTerminal terminal(25, 80);
  AttachedConsole console(terminal.fd(), terminal.fd());
  // Typed once the keyboard is raw: the terminal's own echo would count as output.
  // A wide character: no locale lets it into an answer.
  terminal.pty().Type("\xe4\xb8\xad\t\x1bOPx\r");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Name", QuestionMark::kShown), "x");
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Bells(), 2);
  EXPECT_EQ(terminal.Difference(console), "");
}

TEST(TerminalOnPty, CtrlCBreaksAndTheTerminalIsGivenBack) {
  WatchedTerminal terminal(25, 80);
  const std::string before = TerminalSettings(terminal.fd());
  {
    AttachedConsole console(terminal.fd(), terminal.fd());
    // Typed once the keyboard is raw: Ctrl+C is then a key, not the terminal's interrupt.
    terminal.pty().Type(std::string("half\x03") + "after\r");
    StartPromptWindow(console);
    try {
      AskText(console, "Folder", QuestionMark::kShown);
      ADD_FAILURE() << "Ctrl+C did not end the question";
    } catch (const Interruption& interruption) {
      EXPECT_EQ(interruption.cause, Interruption::Cause::kBreak);
    }
    ASSERT_TRUE(terminal.WaitForAllOutput(console));
    EXPECT_EQ(terminal.Row(3).substr(0, 20), "Folder? half*Break* ");
  }
  EXPECT_EQ(TerminalSettings(terminal.fd()), before);
}

struct SignalCase {
  int signal_number;
  Interruption::Cause cause;
};

class SignalDuringKeyWait : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalDuringKeyWait, WakesTheWaitAndEndsTheQuestion) {
  WatchedTerminal terminal(25, 80);
  const std::string before = TerminalSettings(terminal.fd());
  {
    AttachedConsole console(terminal.fd(), terminal.fd());
    StartPromptWindow(console);
    std::thread sender([&] {
      if (terminal.WaitForRow(3, "Days?")) kill(getpid(), GetParam().signal_number);
    });
    try {
      AskText(console, "Days", QuestionMark::kShown);
      ADD_FAILURE() << "the signal did not end the question";
    } catch (const Interruption& interruption) {
      EXPECT_EQ(interruption.cause, GetParam().cause);
      if (GetParam().cause == Interruption::Cause::kSignal) {
        EXPECT_EQ(interruption.signal_number, GetParam().signal_number);
      }
    }
    sender.join();
  }
  EXPECT_EQ(TerminalSettings(terminal.fd()), before);
  // The program's own handlers are gone with the console.
  struct sigaction action = {};
  sigaction(GetParam().signal_number, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringKeyWait,
                         ::testing::Values(SignalCase{SIGINT, Interruption::Cause::kBreak},
                                           SignalCase{SIGHUP, Interruption::Cause::kSignal},
                                           SignalCase{SIGTERM, Interruption::Cause::kSignal}));

TEST(TerminalOnPty, TooSmallTerminalShowsItsSizeAndIsRedrawnWhenItGrows) {
  WatchedTerminal terminal(20, 70);
  AttachedConsole console(terminal.fd(), terminal.fd());
  StartPromptWindow(console);
  std::thread operator_([&] {
    if (!terminal.WaitForRow(1, "SKEDWIZ needs a terminal of at least 80x24; this one is 70x20."))
      return;
    // A key while the screen cannot be seen is refused.
    terminal.pty().Type("z");
    if (!terminal.WaitForBells(1)) return;
    terminal.Resize(24, 80);
    kill(getpid(), SIGWINCH);
    if (terminal.WaitForRow(3, "Days? ")) terminal.pty().Type("Mon\r");
  });
  const std::string answer = AskText(console, "Days", QuestionMark::kShown);
  operator_.join();
  EXPECT_EQ(answer, "Mon");
  ASSERT_TRUE(terminal.WaitForAllOutput(console));
  EXPECT_EQ(terminal.Difference(console), "");
}

class FatalSignal : public ::testing::TestWithParam<int> {};

// A crash while the terminal is raw: the terminal is given back in the signal
// handler, then the signal ends the program as it would have.
TEST_P(FatalSignal, GivesTheTerminalBackAndStillEndsTheProgram) {
  // No reader thread here: the child of a fork should find no lock taken.
  PseudoTerminal pty(25, 80);
  const std::string before = TerminalSettings(pty.program_fd());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    Console console;
    AttachConsole(console, pty.program_fd(), pty.program_fd());
    StartPromptWindow(console);
    Flush(console.terminal, console.screen);
    raise(GetParam());
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), GetParam());
  EXPECT_EQ(TerminalSettings(pty.program_fd()), before);
  const std::string restore = "\x1b[r\x1b[3H\x1b[?25h\r\n";
  std::string shown;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!shown.ends_with(restore) && std::chrono::steady_clock::now() < deadline)
    shown += pty.ReadBytes(1, 100ms);
  EXPECT_TRUE(shown.ends_with(restore)) << shown;
}

INSTANTIATE_TEST_SUITE_P(Crashes, FatalSignal,
                         ::testing::Values(SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS,
                                           SIGTRAP));

}  // namespace
}  // namespace skedwiz
