// Output nobody reads any more and a signal that ends the run: the signal
// lands at any moment of a run whose transcript is filling a pipe (before a
// write, inside one, between two), or its handler runs while a blocked write
// to the terminal is about to be restarted. The run always ends through its
// end processing, the confirmed line kept, the terminal's settings given back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "support/vterm_oracle.h"

namespace skedwiz {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr int kRuns = 40;
// Answers refused again and again, so the transcript outgrows any pipe.
constexpr int kRefusedAnswers = 3000;
constexpr int kRefusedTypedAnswers = 2000;

// Waits for the end without reading the program's output; false at the deadline.
template <typename Program>
bool WaitForExitUnread(Program& program) {
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  if (const std::optional<int> status = testing::ReapBy(program.pid, deadline))
    program.exit_status = status;
  return program.pid <= 0;
}

// Spins for the given time: places the signal, it waits for nothing.
void Spin(std::chrono::microseconds time) {
  const auto until = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < until) {
  }
}

TEST(BlockedTranscript, ATerminationSignalAtAnyMomentEndsTheRunAndKeepsTheLine) {
  std::mt19937 random(20261224);
  std::uniform_int_distribution<int> reads(0, 12);
  std::uniform_int_distribution<int> delay_us(0, 3000);
  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TempFolder folder;
    const std::string event_file = folder.EventFilePath();
    WriteFileBytes(event_file, reliability::kOldFile);
    const std::vector<testing::Question> questions =
        testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, true}});
    std::string input = testing::AnswersBefore(questions, questions.size());
    for (int i = 0; i < kRefusedAnswers; ++i) input += "a,b\n";

    testing::PipedProgram program;
    testing::ProgramGuard guard{program};
    testing::StartProgram(program, testing::ProgramOptions{folder.path(), {}, {}});
    ASSERT_TRUE(testing::Type(program, input));
    // The first event confirmed: the days are asked again.
    ASSERT_TRUE(testing::WaitForOutput(program, testing::prompt::kDays, 2));
    // The reader keeps up for a while, then goes away; the signal comes as
    // the pipe fills, or once it is full.
    for (int n = reads(random); n > 0; --n) testing::ReadOutput(program, 1);
    Spin(std::chrono::microseconds(delay_us(random)));
    kill(program.pid, SIGTERM);
    ASSERT_TRUE(WaitForExitUnread(program)) << "the program hung on its blocked transcript";
    EXPECT_EQ(program.exit_status, 128 + SIGTERM);
    EXPECT_EQ(ReadFileBytes(event_file), reliability::kOldLines + testing::CallingEvent().line);
  }
}

// The state of the process ('S' asleep, 'T' stopped ...) and the system call
// it is in (Linux numbers it; -1 when running or unknown).
char ProcessState(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t name_end = stat.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= stat.size() ? '?' : stat[name_end + 2];
}

long SystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  if (!(file >> number)) return -1;
  return number;
}

// Bytes typed on the terminal that the program has not read yet.
int UnreadInput(int terminal_fd) {
  int waiting = 0;
  return ioctl(terminal_fd, FIONREAD, &waiting) == 0 ? waiting : 0;
}

// Waits until the program sleeps on its output: its terminal takes no more.
// It sleeps in a write, or in the poll for room of a non-blocking one (not the
// key wait's poll: keys typed wait unread).
bool WaitUntilBlockedInWrite(pid_t pid, int terminal_fd) {
  constexpr long kWrite = 1;
  constexpr long kPoll = 7;
  constexpr long kPpoll = 271;
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  while (testing::MillisecondsUntil(deadline) > 0) {
    const long call = SystemCall(pid);
    const bool in_poll = (call == kPoll || call == kPpoll) && UnreadInput(terminal_fd) > 0;
    if (ProcessState(pid) == 'S' && (call == kWrite || in_poll)) return true;
    poll(nullptr, 0, 2);
  }
  return false;
}

bool StopAndWait(pid_t pid) {
  kill(pid, SIGSTOP);
  int status = 0;
  return waitpid(pid, &status, WUNTRACED) == pid && WIFSTOPPED(status);
}

bool WaitForFileBytes(const std::string& path, const std::string& bytes) {
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  while (ReadFileBytes(path) != bytes) {
    if (testing::MillisecondsUntil(deadline) == 0) return false;
    poll(nullptr, 0, 5);
  }
  return true;
}

// A blocked write interrupted by SIGCONT, whose handler asks for the call to
// be restarted, and by an ending signal in the same breath: the ending
// signal's handler runs first, and then the write is restarted with no look at
// the flags in between. It must not block again.
TEST(BlockedTranscript, AnEndingSignalBesideARestartingOneStillEndsABlockedTerminal) {
  TempFolder folder;
  const std::string event_file = folder.EventFilePath();
  WriteFileBytes(event_file, reliability::kOldFile);
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  const std::string settings = testing::TerminalSettings(program.pty.program_fd());
  testing::StartInTerminal(program, folder.path());
  ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kFolder));
  const std::vector<testing::Question> questions =
      testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, true}});
  program.pty.Type(testing::Typed(questions, "\r"));
  ASSERT_TRUE(WaitForFileBytes(event_file, reliability::kOldLines + testing::CallingEvent().line));
  // Nobody reads the terminal any more. Refused answers, each shown with its
  // message and the prompt again, fill what it holds many times over; typed,
  // they stay within what a terminal holds typed ahead.
  std::string refused;
  for (int i = 0; i < kRefusedTypedAnswers; ++i) refused += ",\r";
  program.pty.Type(refused);
  ASSERT_TRUE(WaitUntilBlockedInWrite(program.pid, program.pty.program_fd()));
  // A stop and a continuation end the write begun (after what it took) and
  // leave the program in a new one that has taken nothing yet, the kind the
  // system restarts after a handler that asks for it.
  ASSERT_TRUE(StopAndWait(program.pid));
  kill(program.pid, SIGCONT);
  ASSERT_TRUE(WaitUntilBlockedInWrite(program.pid, program.pty.program_fd()));
  ASSERT_TRUE(StopAndWait(program.pid));
  // Both come while it is stopped; SIGCONT, numbered lower, is taken first.
  kill(program.pid, SIGXCPU);
  kill(program.pid, SIGCONT);
  ASSERT_TRUE(WaitForExitUnread(program)) << "the program hung on its blocked terminal";
  EXPECT_EQ(program.exit_status, 128 + SIGXCPU);
  EXPECT_EQ(ReadFileBytes(event_file), reliability::kOldLines + testing::CallingEvent().line);
  EXPECT_EQ(testing::TerminalSettings(program.pty.program_fd()), settings);
  EXPECT_EQ(fcntl(program.pty.program_fd(), F_GETFL) & O_NONBLOCK, 0);
}

}  // namespace
}  // namespace skedwiz
