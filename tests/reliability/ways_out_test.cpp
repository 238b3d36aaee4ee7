// The ways a run ends that are not a question answered: a termination signal
// while the transcript is blocked on a pipe nobody reads, memory running out,
// standard descriptors closed at start. Every confirmed line stays in the file
// and the exit status tells what happened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "reliability/sweep.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::FileExists;
using testing::Question;
using testing::ReadFileBytes;
using testing::Shown;
using testing::TempFolder;
using testing::WriteFileBytes;

// The answers of one written event, then yes to another one.
std::string FirstEventAndAnother(const TempFolder& folder) {
  const std::vector<Question> questions =
      testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, true}});
  return testing::AnswersBefore(questions, questions.size());
}

// Waits until the pipe the program writes to is all but full: the program's
// next steps (a few dozen bytes each) block.
bool WaitForFullPipe(const testing::PipedProgram& program) {
  const int capacity = fcntl(program.output_fd, F_GETPIPE_SZ) - 1024;
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  while (testing::MillisecondsUntil(deadline) > 0) {
    int queued = 0;
    if (ioctl(program.output_fd, FIONREAD, &queued) == 0 && queued >= capacity) return true;
    poll(nullptr, 0, 5);
  }
  return false;
}

TEST(WaysOut, TerminationWhileTheTranscriptIsBlockedEndsTheRunAndKeepsTheLine) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), reliability::kOldFile);
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  testing::StartProgram(program, testing::ProgramOptions{folder.path(), {}, {}});
  // After the confirmed line, answers that are refused again and again: the
  // transcript grows past what the pipe holds, and nobody reads it.
  std::string input = FirstEventAndAnother(folder);
  for (int i = 0; i < 2000; ++i) input += "a,b\n";
  ASSERT_TRUE(testing::Type(program, input));
  ASSERT_TRUE(WaitForFullPipe(program)) << "the transcript never filled its pipe";
  kill(program.pid, SIGTERM);
  program.exit_status =
      testing::ReapBy(program.pid, std::chrono::steady_clock::now() + testing::kProgramDeadline);
  ASSERT_TRUE(program.exit_status) << "the program did not end while its output blocked";
  EXPECT_EQ(program.exit_status, 128 + SIGTERM);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()),
            reliability::kOldLines + testing::CallingEvent().line);
}

TEST(WaysOut, OutOfMemoryIsReportedAndKeepsTheConfirmedLine) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), reliability::kOldFile);
  const std::string transcript = folder.path() + "/transcript";
  WriteFileBytes(transcript, "");
  // The second event asks for the largest number of errorlevel tags, each
  // with the longest extension: its field outgrows the address space left.
  std::string input = FirstEventAndAnother(folder);
  input += testing::Typed(
      testing::QuestionsBefore(testing::CallingEvent().questions, testing::prompt::kTagCount));
  input += "32767\n";
  const std::string extension(255, 'x');
  for (int tag = 1; tag <= 20000; ++tag) input += tag <= 3 ? "1\n" : "1\n" + extension + "\n";
  testing::ProgramOptions options{folder.path(), {}, transcript};
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  // The limit is inherited through the exec; the test takes its own back at once.
  rlimit old_limit{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &old_limit), 0);
  rlimit low = old_limit;
  low.rlim_cur = 8u << 20;
  ASSERT_EQ(setrlimit(RLIMIT_AS, &low), 0);
  testing::StartProgram(program, options);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &old_limit), 0);
  // The program stops reading when memory runs out; the rest of the input is not taken.
  testing::Type(program, input);
  testing::CloseInput(program);
  ASSERT_TRUE(testing::WaitForExit(program));
  EXPECT_EQ(program.exit_status, 1);
  const std::string shown = ReadFileBytes(transcript);
  EXPECT_NE(shown.find("\nOut of memory in module SKEDWIZ  at address 1F3A:0935\n"),
            std::string::npos)
      << Shown(shown.substr(shown.size() > 300 ? shown.size() - 300 : 0));
  EXPECT_EQ(shown.find("Input past end of file"), std::string::npos);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()),
            reliability::kOldLines + testing::CallingEvent().line);
#endif
}

// A termination signal promises with 128 + n that the confirmed lines are in
// the file; when the close that keeps them fails, the run ends with 1.
TEST(WaysOut, AFailedCloseAfterATerminationSignalExitsWithOne) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), reliability::kOldFile);
  const std::vector<Question> questions =
      testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent()}});
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  // Not one byte more fits in the file.
  testing::StartProgram(program,
                        testing::ProgramOptions{folder.path(), reliability::kOldFile.size(), {}});
  testing::Type(program, testing::AnswersBefore(questions, questions.size() - 1));
  // A file written through fails at the write already, and the run ends by itself.
  if (testing::WaitForOutput(program, testing::prompt::kAddAnother)) kill(program.pid, SIGTERM);
  ASSERT_TRUE(testing::WaitForExit(program));
  EXPECT_EQ(program.exit_status, 1);
  EXPECT_NE(program.output.find("Disk full in module SKEDWIZ  at address"), std::string::npos)
      << Shown(program.output);
}

bool IsRaw(int fd) {
  termios settings{};
  return tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
}

// Stopped from outside (SIGSTOP, no Ctrl+Z) while something else sets the
// terminal back to line editing, then continued: the program takes the
// terminal back (raw again, the screen drawn anew) and the answer goes on.
TEST(WaysOut, ContinuedAfterAStopFromOutsideTakesTheTerminalBack) {
  TempFolder folder;
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  termios cooked{};
  ASSERT_EQ(tcgetattr(program.pty.program_fd(), &cooked), 0);
  testing::StartInTerminal(program, folder.path());
  ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kFolder));
  program.pty.Type(folder.Answer() + "\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kDays));
  program.pty.Type("Sat");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, std::string(testing::prompt::kDays) + "Sat"));
  kill(program.pid, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(program.pid, &status, WUNTRACED), program.pid);
  ASSERT_TRUE(WIFSTOPPED(status));
  // What a shell does while the job is stopped: its own modes, its own screen.
  ASSERT_EQ(tcsetattr(program.pty.program_fd(), TCSANOW, &cooked), 0);
  program.watch.oracle().Feed("\x1b[H\x1b[2J$ ");
  kill(program.pid, SIGCONT);
  ASSERT_TRUE(testing::WaitForCursorAfter(program, std::string(testing::prompt::kDays) + "Sat"))
      << program.watch.Text();
  EXPECT_TRUE(IsRaw(program.pty.program_fd()));
  EXPECT_TRUE(testing::WaitForShown(program, "*******************"));
  program.pty.Type("|Sun\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kStart))
      << program.watch.Text();
  kill(program.pid, SIGTERM);
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(program.exit_status, 128 + SIGTERM);
  EXPECT_EQ(testing::NotGivenBack(program), "");
}

// The program with standard descriptors closed (`<&-`, `>&-`), its standard
// error (and output, when open) on a pipe, `input` its input when open.
testing::ProgramRun RunWithClosed(const TempFolder& folder, std::vector<int> closed,
                                  const std::string& input) {
  return testing::RunToEnd({.folder = folder.path(), .closed_descriptors = closed}, input);
}

TEST(WaysOut, ClosedStandardInputEndsAsInputPastEndOfFile) {
  TempFolder folder;
  const testing::ProgramRun run = RunWithClosed(folder, {STDIN_FILENO}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_NE(run.output.find("Input past end of file in module SKEDWIZ  at address 1F3A:07D2"),
            std::string::npos)
      << Shown(run.output);
  EXPECT_FALSE(FileExists(folder.EventFilePath()));
}

TEST(WaysOut, ClosedStandardOutputRunsWithoutATranscript) {
  TempFolder folder;
  const std::vector<Question> questions =
      testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, false}});
  const testing::ProgramRun run =
      RunWithClosed(folder, {STDOUT_FILENO}, testing::AnswersBefore(questions, questions.size()));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), testing::CallingEvent().line);
}

TEST(WaysOut, ClosedStandardInputAndOutputEndWithoutReadingTheirOwnOutput) {
  TempFolder folder;
  const testing::ProgramRun run = RunWithClosed(folder, {STDIN_FILENO, STDOUT_FILENO}, "");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output.find("Enter the complete path"), std::string::npos) << Shown(run.output);
  EXPECT_FALSE(FileExists(folder.EventFilePath()));
}

}  // namespace
}  // namespace skedwiz
