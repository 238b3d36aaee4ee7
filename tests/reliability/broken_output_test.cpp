// A transcript that cannot be written (a full device, a reader that went away)
// costs the operator the transcript, never a confirmed line.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "reliability/piped_program.h"
#include "reliability/session_script.h"
#include "reliability/sweep.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using reliability::PipedProgram;
using reliability::ProgramGuard;
using reliability::ProgramOptions;
using reliability::Question;
using reliability::SessionEvent;
using reliability::Shown;
using testing::ReadFileBytes;
using testing::TempFolder;

std::vector<SessionEvent> TwoEvents() {
  return {{reliability::CallingEvent()}, {reliability::ReceiveOnlyEvent(), true, false}};
}

std::string BothLines() {
  return reliability::CallingEvent().line + reliability::ReceiveOnlyEvent().line;
}

TEST(BrokenOutput, TranscriptToAFullDeviceStillAppendsEveryLine) {
  TempFolder folder;
  const std::string input = reliability::AnswersBefore(
      reliability::SessionQuestions(folder.Answer(), TwoEvents()), std::string::npos);
  const reliability::FinishedRun run =
      reliability::RunToEnd(ProgramOptions{folder.path(), {}, "/dev/full"}, input);
  ASSERT_TRUE(run.ended);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(Shown(ReadFileBytes(folder.path() + "/binkley.evt")), Shown(BothLines()));
}

// The reader of the transcript goes away (a pipe into a pager that was quit)
// after the first line was confirmed; the rest of the answers still come.
TEST(BrokenOutput, TranscriptReaderGoneKeepsTheConfirmedLines) {
  TempFolder folder;
  const std::vector<Question> questions =
      reliability::SessionQuestions(folder.Answer(), TwoEvents());
  const std::size_t second_days = 1 + reliability::EventQuestions(TwoEvents().front()).size();
  PipedProgram program;
  ProgramGuard guard{program};
  reliability::StartProgram(program, ProgramOptions{folder.path(), {}, {}});
  reliability::Type(program, reliability::AnswersBefore(questions, second_days));
  ASSERT_TRUE(reliability::WaitForOutput(program, reliability::prompt::kDays, 2)) << program.output;
  close(program.output_fd);
  program.output_fd = -1;
  reliability::Type(program,
                    reliability::AnswersBefore(questions, std::string::npos)
                        .substr(reliability::AnswersBefore(questions, second_days).size()));
  ASSERT_TRUE(reliability::WaitForExit(program));
  const std::string file = ReadFileBytes(folder.path() + "/binkley.evt");
  const std::string first_line = reliability::CallingEvent().line;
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
