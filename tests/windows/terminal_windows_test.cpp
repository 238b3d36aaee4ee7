// The terminal on Windows where it is not a console: answers read from a pipe
// and a transcript written to one, with the console's control events and a
// reader that goes away ending the run as the POSIX signals do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>
#include <windows.h>

#include <string>
#include <thread>

#include "console/console.h"
#include "console/console_device_windows.h"
#include "console/terminal_capability.h"
#include "console/terminal_device.h"
#include "support/console_fixture.h"

namespace skedwiz {
namespace {

using testing::Pipe;

constexpr TerminalSetup kTextToTranscript{InputMode::kStream, OutputMode::kTranscript, 0, 0,
                                          CharacterSet::kAscii};

// Asks one question; the interruption that ended it, if one did.
struct Asked {
  bool interrupted = false;
  Interruption interruption;
  std::string answer;
};

Asked AskOne(Console& console) {
  Asked asked;
  try {
    asked.answer = AskText(console, "Days", QuestionMark::kShown);
  } catch (const Interruption& interruption) {
    asked.interrupted = true;
    asked.interruption = interruption;
  }
  return asked;
}

TEST(TerminalWindows, APipeIsNeitherAConsoleNorAScreen) {
  Pipe pipe;
  ASSERT_GE(pipe.read_fd, 0);
  EXPECT_FALSE(IsTerminalDevice(pipe.read_fd));
  EXPECT_FALSE(IsTerminalDevice(pipe.write_fd));
  EXPECT_FALSE(TerminalCanDrawScreen(pipe.write_fd));
  EXPECT_FALSE(TerminalShowsColour(pipe.write_fd));
}

TEST(TerminalWindows, AnswersFromAPipeAndTheTranscriptToAnother) {
  Pipe keys;
  Pipe transcript;
  ASSERT_EQ(_write(keys.write_fd, "Tue|Thu\r\n", 9), 9);
  keys.CloseWrite();
  Console console;
  AttachConsoleAs(console, keys.read_fd, transcript.write_fd, kTextToTranscript);
  const Asked asked = AskOne(console);
  DetachConsole(console);
  EXPECT_FALSE(asked.interrupted);
  EXPECT_EQ(asked.answer, "Tue|Thu");
  transcript.CloseWrite();
  char text[64] = {};
  const int n = _read(transcript.read_fd, text, sizeof text);
  // Byte for byte: no CR put before the line end.
  EXPECT_EQ(std::string(text, n > 0 ? n : 0), "Days? Tue|Thu\n");
}

TEST(TerminalWindows, TheEndOfThePipeIsTheEndOfInput) {
  Pipe keys;
  keys.CloseWrite();
  Console console;
  AttachConsoleAs(console, keys.read_fd, -1, kTextToTranscript);
  const Asked asked = AskOne(console);
  DetachConsole(console);
  ASSERT_TRUE(asked.interrupted);
  EXPECT_EQ(asked.interruption.cause, Interruption::Cause::kEndOfInput);
}

TEST(TerminalWindows, ATranscriptNobodyReadsEndsTheRunAsABrokenPipe) {
  Pipe keys;
  Pipe transcript;
  ASSERT_EQ(_write(keys.write_fd, "Tue\n", 4), 4);
  transcript.CloseRead();
  Console console;
  AttachConsoleAs(console, keys.read_fd, transcript.write_fd, kTextToTranscript);
  const Asked asked = AskOne(console);
  DetachConsole(console);
  ASSERT_TRUE(asked.interrupted);
  EXPECT_EQ(asked.interruption.cause, Interruption::Cause::kSignal);
  EXPECT_EQ(asked.interruption.signal_number, 13);
}

// A read of a pipe that nothing is written to ends at one control event,
// whenever it comes: also one that comes just before the read begins.
void ExpectControlEventEndsTheRead(DWORD event, Interruption::Cause cause, int signal_number) {
  Pipe keys;
  Console console;
  AttachConsoleAs(console, keys.read_fd, -1, kTextToTranscript);
  std::thread handler([event] { OnConsoleControl(event); });
  const Asked asked = AskOne(console);
  handler.join();
  DetachConsole(console);
  TakeConsoleInterruption();
  ASSERT_TRUE(asked.interrupted) << event;
  EXPECT_EQ(asked.interruption.cause, cause) << event;
  EXPECT_EQ(asked.interruption.signal_number, signal_number) << event;
}

TEST(TerminalWindows, ControlEventsEndAReadOfAPipe) {
  // A close would wait for the end processing: it is over as far as this
  // test is concerned.
  ConsoleRunEnded();
  ExpectControlEventEndsTheRead(CTRL_BREAK_EVENT, Interruption::Cause::kBreak, 0);
  ExpectControlEventEndsTheRead(CTRL_C_EVENT, Interruption::Cause::kBreak, 0);
  ExpectControlEventEndsTheRead(CTRL_CLOSE_EVENT, Interruption::Cause::kSignal, 1);
}

}  // namespace
}  // namespace skedwiz
