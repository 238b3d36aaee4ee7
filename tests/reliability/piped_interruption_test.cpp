// Every question of a whole event, answered through a pipe, and the run ended
// there: by the end of the input, by SIGINT, SIGHUP and SIGTERM. Whatever the
// question, every line confirmed before it is in the event file byte for byte,
// the file ends with a whole line, and the exit status tells how the run ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "reliability/sweep.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using reliability::ExpectedFile;
using reliability::InterruptionPoint;
using reliability::InterruptionPoints;
using reliability::Note;
using testing::CountOf;
using testing::PipedProgram;
using testing::ProgramGuard;
using testing::ProgramOptions;
using testing::Question;
using testing::Shown;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr std::string_view kInputPastEnd =
    "\nInput past end of file in module SKEDWIZ  at address ";

// The whole session's questions with the folder answer naming `folder`.
std::vector<Question> QuestionsIn(const InterruptionPoint& point, const TempFolder& folder) {
  std::vector<Question> questions = point.questions;
  questions.front().answer = folder.Answer();
  return questions;
}

// The run stopped at the question of the point, not before and not after it.
void CheckStoppedAt(std::string& problems, const InterruptionPoint& point,
                    const std::string& output) {
  const std::string_view asked = point.questions[point.index].prompt;
  const int expected = testing::PromptOccurrence(point.questions, point.index);
  if (CountOf(output, asked) != expected)
    Note(problems, "the prompt was shown " + std::to_string(CountOf(output, asked)) +
                       " times, not " + std::to_string(expected));
  if (output.find("Hit any key") != std::string::npos)
    Note(problems, "a key wait with redirected input and output");
}

std::string EndOfInputAt(const InterruptionPoint& point) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), reliability::kOldFile);
  const std::vector<Question> questions = QuestionsIn(point, folder);
  const testing::ProgramRun run = testing::RunToEnd(ProgramOptions{folder.path(), {}, {}},
                                                    testing::AnswersBefore(questions, point.index));
  std::string problems;
  if (!run.ended) return "the program did not end after its input did";
  if (run.exit_status != 1) Note(problems, reliability::ExitStatusNote(run));
  if (run.output.find(kInputPastEnd) == std::string::npos)
    Note(problems, "no \"Input past end of file\" report");
  CheckStoppedAt(problems, point, run.output);
  reliability::CheckFileHolds(problems, folder.EventFilePath(), ExpectedFile(point));
  return problems;
}

struct SignalWay {
  int signal_number;
  int exit_status;
  bool shows_break;
};

// The answers up to the question, a key of the next answer typed but not ended
// (it is not an answer), then the signal, with the input still open.
std::string SignalAt(const InterruptionPoint& point, const SignalWay& way) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), reliability::kOldFile);
  const std::vector<Question> questions = QuestionsIn(point, folder);
  PipedProgram program;
  ProgramGuard guard{program};
  testing::StartProgram(program, ProgramOptions{folder.path(), {}, {}});
  testing::Type(program, testing::AnswersBefore(questions, point.index) + "y");
  const std::string_view asked = questions[point.index].prompt;
  if (!testing::WaitForOutput(program, asked, testing::PromptOccurrence(questions, point.index)))
    return "the question was never asked; output " + Shown(program.output);
  kill(program.pid, way.signal_number);
  if (!testing::WaitForExit(program)) return "the program did not end after the signal";
  std::string problems;
  if (program.exit_status != way.exit_status)
    Note(problems, "exit status " + std::to_string(program.exit_status.value_or(-1)));
  if ((program.output.find("*Break*") != std::string::npos) != way.shows_break)
    Note(problems, way.shows_break ? "no *Break*" : "a *Break* after a hang-up or termination");
  CheckStoppedAt(problems, point, program.output);
  reliability::CheckFileHolds(problems, folder.EventFilePath(), ExpectedFile(point));
  return problems;
}

template <typename Check>
void Sweep(Check check) {
  const std::vector<InterruptionPoint> points = InterruptionPoints();
  const std::vector<std::string> problems = reliability::RunSweep(points, check);
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_TRUE(problems[i].empty()) << points[i].name << ": " << problems[i];
}

TEST(PipedInterruptionSweep, EndOfInputAtEveryQuestion) {
  Sweep(EndOfInputAt);
}

TEST(PipedInterruptionSweep, SigintAtEveryQuestion) {
  Sweep([](const InterruptionPoint& point) { return SignalAt(point, {SIGINT, 130, true}); });
}

TEST(PipedInterruptionSweep, SighupAtEveryQuestion) {
  Sweep([](const InterruptionPoint& point) {
    return SignalAt(point, {SIGHUP, 128 + SIGHUP, false});
  });
}

TEST(PipedInterruptionSweep, SigtermAtEveryQuestion) {
  Sweep([](const InterruptionPoint& point) {
    return SignalAt(point, {SIGTERM, 128 + SIGTERM, false});
  });
}

}  // namespace
}  // namespace skedwiz
