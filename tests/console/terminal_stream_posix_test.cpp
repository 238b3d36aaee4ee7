// The console with its input or output redirected, through real pipes: which
// modes the descriptors give, the plain transcript, the end of the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/pty.h"

namespace skedwiz {
namespace {

using testing::Pipe;
using testing::PipedConsole;
using testing::PseudoTerminal;
using testing::StartPromptWindow;
using testing::TerminalSettings;

// Checks what the console makes of the descriptors it is given and what a dialogue leaves in a
// redirected transcript. The parameterized test attaches a console to each pairing of pipe,
// terminal and missing descriptor and compares the modes chosen. The later tests queue the whole
// input first, then open the prompt window and ask, so AskText finds its bytes waiting. Where a
// test attaches the console itself, it also detaches it, and two of them then check that the
// process or the terminal is as it should be afterwards.
enum class Device { kPipe, kTerminal, kNothing };

struct ModeCase {
  const char* what;
  Device input;
  Device output;
  InputMode input_mode;
  OutputMode output_mode;
  // Among the cases below this is true only for two terminals; one redirected side is enough to
  // make it false.
  bool interactive;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its text instead
// of dumping the bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.what;
}

class ModesFromDescriptors : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModesFromDescriptors, FollowWhatTheyAre) {
  PseudoTerminal pty(25, 80);
  Pipe pipe;
  auto fd = [&](Device device, int pipe_fd) {
    if (device == Device::kTerminal) return pty.program_fd();
    // A missing device becomes -1, which is never a valid descriptor.
    return device == Device::kPipe ? pipe_fd : -1;
  };
  Console console;
  AttachConsole(console, fd(GetParam().input, pipe.read_fd), fd(GetParam().output, pipe.write_fd));
  EXPECT_EQ(console.terminal.input_mode, GetParam().input_mode);
  EXPECT_EQ(console.terminal.output_mode, GetParam().output_mode);
  EXPECT_EQ(IsInteractive(console.terminal), GetParam().interactive);
  DetachConsole(console);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModesFromDescriptors,
    ::testing::Values(ModeCase{"both terminals", Device::kTerminal, Device::kTerminal,
                               InputMode::kRaw, OutputMode::kScreen, true},
                      ModeCase{"both pipes", Device::kPipe, Device::kPipe, InputMode::kStream,
                               OutputMode::kTranscript, false},
                      ModeCase{"output redirected", Device::kTerminal, Device::kPipe,
                               InputMode::kCanonical, OutputMode::kTranscript, false},
                      ModeCase{"input redirected", Device::kPipe, Device::kTerminal,
                               InputMode::kStream, OutputMode::kScreen, false},
                      ModeCase{"no output", Device::kPipe, Device::kNothing, InputMode::kStream,
                               OutputMode::kNone, false}));

TEST(ConsoleThroughPipes, TranscriptHoldsPromptsAnswersAndLineEndsOnly) {
  PipedConsole console("  abc \r\n\x01\x1b[Ax\nx\n");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Name", QuestionMark::kShown), "abc");
  EXPECT_EQ(AskText(console, "Again", QuestionMark::kNone), "x");
  // The refused line is shown with '?' for what no answer holds.
  EXPECT_EQ(console.Transcript(), "Name?   abc \nAgain??[Ax\n\nRedo from start\n"
            "Note: the line holds a character that cannot be part of an answer.\nAgainx\n");
}

TEST(ConsoleThroughPipes, CrLfEndsOneAnswerAndALoneCarriageReturnRefusesTheLine) {
  PipedConsole console("one\rtwo\r\nthree\r\n");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "A", QuestionMark::kShown), "three");
  EXPECT_EQ(console.Transcript(), "A? one?two\n\nRedo from start\n"
            "Note: the line holds a character that cannot be part of an answer.\nA? three\n");
}

// The input has no final line feed, yet "last" counts as an answer and the transcript still gets
// its line end.
TEST(ConsoleThroughPipes, EndOfInputEndsEveryLaterQuestionToo) {
  PipedConsole console("last");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "First", QuestionMark::kShown), "last");
  // Two attempts, because the end must be reported again for a repeated question; each leaves its
  // prompt in the transcript with no line end after it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      AskText(console, "Next", QuestionMark::kShown);
      ADD_FAILURE() << "an answer after the end of the input";
    } catch (const Interruption& interruption) {
      EXPECT_EQ(interruption.cause, Interruption::Cause::kEndOfInput);
    }
  }
  EXPECT_EQ(console.Transcript(), "First? last\nNext? Next? ");
}

// The refused line leads to a second prompt, and it is this one that meets the end of the input
// and throws.
TEST(ConsoleThroughPipes, EscInTheLastLineRefusesItBeforeTheEndOfInput) {
  PipedConsole console("typed\x1b");
  StartPromptWindow(console);
  EXPECT_THROW(AskText(console, "Name", QuestionMark::kShown), Interruption);
  EXPECT_EQ(console.Transcript(), "Name? typed?\n\nRedo from start\n"
            "Note: the line holds a character that cannot be part of an answer.\nName? ");
}

TEST(ConsoleThroughPipes, TranscriptReaderGoneEndsTheRunInsteadOfTheProgram) {
  Pipe keys;
  Pipe transcript;
  // Two full answers are queued, so neither question can run into the end of the input and hide
  // the cause expected here.
  keys.Write("first\nsecond\n");
  Console console;
  AttachConsole(console, keys.read_fd, transcript.write_fd);
  transcript.CloseRead();
  StartPromptWindow(console);
  try {
    AskText(console, "Name", QuestionMark::kShown);
    AskText(console, "Name", QuestionMark::kShown);
    ADD_FAILURE() << "the run went on without a reader";
  } catch (const Interruption& interruption) {
    EXPECT_EQ(interruption.cause, Interruption::Cause::kSignal);
    EXPECT_EQ(interruption.signal_number, SIGPIPE);
  }
  DetachConsole(console);
  struct sigaction action = {};
  // With a null new action this call only reads the disposition, which must be back at the default
  // once the console is detached.
  sigaction(SIGPIPE, nullptr, &action);
  EXPECT_EQ(action.sa_handler, SIG_DFL);
}

// The terminal's line discipline turns "helo", Backspace, "lo" into "hello" before the program
// reads it. The settings are compared both while attached and after detaching, so a change that is
// later undone would fail too.
TEST(ConsoleWithOutputRedirected, UsesTheTerminalsOwnLineEditingUntouched) {
  PseudoTerminal pty(25, 80);
  const std::string before = TerminalSettings(pty.program_fd());
  Pipe transcript;
  Console console;
  AttachConsole(console, pty.program_fd(), transcript.write_fd);
  EXPECT_EQ(TerminalSettings(pty.program_fd()), before);
  // The terminal edits the line itself: the Backspace never reaches the program.
  pty.Type("helo\x7flo\n");
  StartPromptWindow(console);
  EXPECT_EQ(AskText(console, "Greeting", QuestionMark::kShown), "hello");
  DetachConsole(console);
  EXPECT_EQ(transcript.ReadAll(), "Greeting? hello\n");
  EXPECT_EQ(TerminalSettings(pty.program_fd()), before);
}

}  // namespace
}  // namespace skedwiz
