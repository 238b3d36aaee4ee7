// A transcript that cannot be written (a full device, a reader that went away)
// costs the operator the transcript, never a confirmed line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "reliability/sweep.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::PipedProgram;
using testing::ProgramGuard;
using testing::ProgramOptions;
using testing::Question;
using testing::ReadFileBytes;
using testing::SessionEvent;
using testing::Shown;
using testing::TempFolder;

std::vector<SessionEvent> TwoEvents() {
  return {{testing::CallingEvent()}, {testing::ReceiveOnlyEvent(), true, false}};
}

std::string BothLines() {
  return testing::CallingEvent().line + testing::ReceiveOnlyEvent().line;
}

// The questions go on and every line is written, but the run says once why
// its transcript is lost and ends as a failure.
TEST(BrokenOutput, TranscriptToAFullDeviceStillAppendsEveryLine) {
  TempFolder folder;
  const std::string input = testing::AnswersBefore(
      testing::SessionQuestions(folder.Answer(), TwoEvents()), std::string::npos);
  const testing::ProgramRun run =
      testing::RunToEnd(ProgramOptions{folder.path(), {}, "/dev/full"}, input);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 1) << run.output;
  // Standard error, the only output left, holds that one line.
  EXPECT_EQ(run.output, "skedwiz: standard output: No space left on device\n");
  EXPECT_EQ(Shown(ReadFileBytes(folder.EventFilePath())), Shown(BothLines()));
}

// The reader of the transcript goes away (a pipe into a pager that was quit)
// after the first line was confirmed; the rest of the answers still come.
TEST(BrokenOutput, TranscriptReaderGoneKeepsTheConfirmedLines) {
  TempFolder folder;
  const std::vector<Question> questions = testing::SessionQuestions(folder.Answer(), TwoEvents());
  const std::size_t second_days = 1 + testing::EventQuestions(TwoEvents().front()).size();
  PipedProgram program;
  ProgramGuard guard{program};
  testing::StartProgram(program, ProgramOptions{folder.path(), {}, {}});
  testing::Type(program, testing::AnswersBefore(questions, second_days));
  ASSERT_TRUE(testing::WaitForOutput(program, testing::prompt::kDays, 2)) << program.output;
  close(program.output_fd);
  program.output_fd = -1;
  testing::Type(program, testing::AnswersBefore(questions, std::string::npos)
                             .substr(testing::AnswersBefore(questions, second_days).size()));
  ASSERT_TRUE(testing::WaitForExit(program));
  const std::string file = ReadFileBytes(folder.EventFilePath());
  const std::string first_line = testing::CallingEvent().line;
  // Ending the run there (as a hang-up would) or carrying on are both fine; a
  // confirmed line lost is not.
  EXPECT_EQ(Shown(file.substr(0, first_line.size())), Shown(first_line))
      << "exit status " << program.exit_status.value_or(-1);
  EXPECT_TRUE(file == first_line || file == BothLines()) << Shown(file);
  if (program.exit_status == 0) {
    EXPECT_EQ(Shown(file), Shown(BothLines()));
  }
}

}  // namespace
}  // namespace skedwiz
