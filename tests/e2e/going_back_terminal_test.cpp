// Going back with the Up arrow in a real terminal: each question of an event
// after the days question returns to the one before with its answer ready to
// edit; going on, every later question that still comes brings the answer it
// had (one that no longer comes has dropped it, a new one starts empty), and
// the line written is the one the final answers give. Up at the add-another
// question returns to the write question while nothing was written. Where
// there is nothing to go back to, Up beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;
using testing::ProgramInPane;
using testing::Question;

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr auto kPollEvery = std::chrono::milliseconds(20);

// The text of the cursor's row up to the cursor, once the cursor stands right
// after `text` (the question asked and the answer line as it is).
bool WaitForAnswerLine(testing::TmuxPane& pane, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  const std::string wanted = testing::AsRow(text);
  for (;;) {
    const std::vector<std::string> rows = pane.Rows();
    const int row = pane.CursorRow();
    const int column = pane.CursorColumn();
    if (row >= 1 && row <= static_cast<int>(rows.size()) &&
        testing::AsRow(rows[row - 1]) == wanted && column == static_cast<int>(text.size()) + 1)
      return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPollEvery);
  }
}

// How a question's row reads in the prompt window: the level and extension
// questions have their text printed before the prompt.
std::string RowOf(const Question& question, int tag) {
  if (question.prompt == prompt::kLevel)
    return "Enter the errorlevel for E" + std::to_string(tag) + "=" + std::string(question.prompt);
  if (question.prompt == prompt::kExtension)
    return "Enter the extension that will triggerE" + std::to_string(tag) + "=" +
           std::string(question.prompt);
  return std::string(question.prompt);
}

// The rows of the questions in order, each with the tag number it belongs to.
std::vector<std::string> QuestionRows(const std::vector<Question>& questions) {
  std::vector<std::string> rows;
  int tag = 0;
  for (const Question& question : questions) {
    if (question.prompt == prompt::kLevel) ++tag;
    rows.push_back(RowOf(question, tag));
  }
  return rows;
}

// Takes what the program sends until the terminal has rung `count` times.
bool WaitForBells(testing::TerminalProgram& program, int count) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (program.watch.oracle().bells() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    testing::Pump(program, 50);
  }
  return true;
}

void AnswerAll(ProgramInPane& program, const std::vector<Question>& questions, std::size_t from,
               std::size_t to) {
  for (std::size_t i = from; i < to; ++i) program.Answer(questions[i].answer);
}

// From the question at `from` back to the one at `to`, one Up at a time:
// each question shows the answer given there, ready to edit.
void WalkBackTo(ProgramInPane& program, const std::vector<Question>& questions,
                const std::vector<std::string>& rows, std::size_t from, std::size_t to) {
  for (std::size_t back = from; back-- > to;) {
    program.pane().Press("Up");
    ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[back] + questions[back].answer))
        << "back to question " << back << "\n"
        << program.Screen();
  }
}

void WalkBackToTheDays(ProgramInPane& program, const std::vector<Question>& questions,
                       const std::vector<std::string>& rows, std::size_t from) {
  WalkBackTo(program, questions, rows, from, 0);
}

// Enter at each question from `from` on (up to `to`): each comes with the
// answer it had.
void KeepAnswersFrom(ProgramInPane& program, const std::vector<Question>& questions,
                     const std::vector<std::string>& rows, std::size_t from,
                     std::size_t to = std::string::npos) {
  for (std::size_t i = from; i < std::min(to, questions.size()); ++i) {
    ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[i] + questions[i].answer))
        << i << "\n"
        << program.Screen();
    program.pane().Press("Enter");
  }
}

void WriteAndEnd(ProgramInPane& program) {
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  program.Answer("y");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kAddAnother)))
      << program.Screen();
  program.Answer("n");
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
}

// At the days question: Up changes nothing there (nothing comes before it),
// Enter keeps its answer, and so does Enter at every later question, each
// standing with its answer; the line is written and the run ends.
void AnswerAgainFromTheDaysAndWrite(ProgramInPane& program, const std::vector<Question>& questions,
                                    const std::vector<std::string>& rows) {
  program.pane().Press("Up");
  program.pane().Press("Enter");
  ASSERT_NO_FATAL_FAILURE(KeepAnswersFrom(program, questions, rows, 1));
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
}

const std::vector<Question> kCalling = testing::CallingEvent().questions;

// From the tries question back to the days question, one question at a time,
// each with its answer ready; the days question beeps and stays; then every
// question answered before comes with its answer, the tries question and
// those after it empty, and the line is the one of the answers given.
TEST(GoingBack, WalksBackToTheDaysQuestionThroughTheCallingBranch) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(kCalling);
  const std::size_t attempts = testing::IndexOf(kCalling, prompt::kAttempts);
  ASSERT_LT(attempts, kCalling.size());
  AnswerAll(program, kCalling, 0, attempts);
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[attempts])) << program.Screen();
  ASSERT_NO_FATAL_FAILURE(WalkBackToTheDays(program, kCalling, rows, attempts));
  program.pane().Press("Up");
  program.pane().Press("Enter");
  ASSERT_NO_FATAL_FAILURE(KeepAnswersFrom(program, kCalling, rows, 1, attempts));
  for (std::size_t i = attempts; i < kCalling.size(); ++i) {
    ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[i])) << i << "\n" << program.Screen();
    program.Answer(kCalling[i].answer);
  }
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
  EXPECT_EQ(program.EventFile(), testing::CallingEvent().line);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

// From the write question back over every question of the event, in either
// branch: each shows the answer given there; the days question beeps and
// stays. Kept with Enter, the answers give the same line.
class GoingBackOverEveryQuestion : public ::testing::TestWithParam<testing::EventScript> {};

TEST_P(GoingBackOverEveryQuestion, ShowsEachAnswerAndEndsWithTheSameLine) {
  const testing::EventScript& event = GetParam();
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(event.questions);
  AnswerAll(program, event.questions, 0, event.questions.size());
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  ASSERT_NO_FATAL_FAILURE(
      WalkBackToTheDays(program, event.questions, rows, event.questions.size()));
  ASSERT_NO_FATAL_FAILURE(AnswerAgainFromTheDaysAndWrite(program, event.questions, rows));
  EXPECT_EQ(program.EventFile(), event.line);
}

std::string EventName(const ::testing::TestParamInfo<testing::EventScript>& info) {
  return testing::TestName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Branches, GoingBackOverEveryQuestion,
                         ::testing::Values(testing::CallingEvent(), testing::ReceiveOnlyEvent()),
                         EventName);

// Back from the write question to the days question, the days changed, then
// Enter through the rest: the line is the one first typed with the new days.
TEST(GoingBack, ChangedDaysThenEnterThroughTheRestGiveTheLineWithTheNewDays) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(kCalling);
  AnswerAll(program, kCalling, 0, kCalling.size());
  ASSERT_NO_FATAL_FAILURE(WalkBackToTheDays(program, kCalling, rows, kCalling.size()));
  program.pane().Press("Escape");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[0])) << program.Screen();
  program.Answer("Week");
  ASSERT_NO_FATAL_FAILURE(KeepAnswersFrom(program, kCalling, rows, 1));
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
  EXPECT_EQ(program.EventFile(),
            testing::Replaced(testing::CallingEvent().line, "Tue|Thu", "Week"));
}

// Back across the crash-mail question with the answer changed: the
// receive-only question comes, empty; back again to a yes, the calling
// questions come empty (their answers went with the no).
TEST(GoingBack, AChangedCrashMailAnswerLeadsToTheOtherBranch) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(kCalling);
  const std::size_t long_distance = testing::IndexOf(kCalling, prompt::kLongDistance);
  ASSERT_LT(long_distance, kCalling.size());
  AnswerAll(program, kCalling, 0, long_distance);
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kLongDistance)))
      << program.Screen();
  program.pane().Press("Up");
  program.pane().Press("Up");
  const std::string crash_mail = std::string(prompt::kCrashMail);
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), crash_mail + "y")) << program.Screen();
  // The page is drawn again down to the question gone back to: rows 3 on.
  const std::vector<std::string> shown = program.pane().Rows();
  EXPECT_EQ(testing::AsRow(shown[2]), testing::AsRow(crash_mail + "y")) << program.Screen();
  for (int row = 4; row <= 18; ++row) EXPECT_EQ(shown[row - 1], "") << row;
  program.pane().Press("BSpace");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), crash_mail)) << program.Screen();
  program.Answer("n");
  const std::string receive_only = std::string(prompt::kReceiveOnly);
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), receive_only)) << program.Screen();
  program.pane().Press("Up");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), crash_mail + "n")) << program.Screen();
  program.pane().Press("BSpace");
  program.Answer("y");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kIgnoreCm)))
      << program.Screen();
  program.pane().Press("Up");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), crash_mail + "y")) << program.Screen();
  program.pane().Press("BSpace");
  program.Answer("n");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), receive_only)) << program.Screen();
  program.Answer("y");
  const std::size_t inbound = testing::IndexOf(kCalling, prompt::kInbound);
  for (std::size_t i = inbound; i < kCalling.size(); ++i) {
    ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[i])) << i << "\n" << program.Screen();
    program.Answer(kCalling[i].answer);
  }
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
  EXPECT_EQ(program.EventFile(),
            "Event Tue|Thu 22:00 23:30     R B        E1=50 E2=60 E3=70 E4=80,TIC\r\n");
}

// Back from the write question to the count, 4 made 1: E1 comes with its
// level, E2 to E4 are gone; made 4 again, E2 comes empty.
TEST(GoingBack, AChangedCountDropsTheTagsThatNoLongerCome) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(kCalling);
  const std::size_t count = testing::IndexOf(kCalling, prompt::kTagCount);
  ASSERT_LT(count, kCalling.size());
  AnswerAll(program, kCalling, 0, kCalling.size());
  ASSERT_NO_FATAL_FAILURE(WalkBackTo(program, kCalling, rows, kCalling.size(), count));
  program.pane().Press("BSpace");
  program.Answer("1");
  ASSERT_NO_FATAL_FAILURE(KeepAnswersFrom(program, kCalling, rows, count + 1, count + 2));
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  program.pane().Press("Up");
  program.pane().Press("Up");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[count] + "1")) << program.Screen();
  program.pane().Press("BSpace");
  program.Answer("4");
  ASSERT_NO_FATAL_FAILURE(KeepAnswersFrom(program, kCalling, rows, count + 1, count + 2));
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[count + 2])) << program.Screen();
  program.Answer("61");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[count + 3])) << program.Screen();
  program.Answer("70");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[count + 4])) << program.Screen();
  program.Answer("80");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows[count + 5])) << program.Screen();
  program.Answer("pkt");
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
  EXPECT_EQ(program.EventFile(),
            testing::Replaced(testing::Replaced(testing::CallingEvent().line, "E2=60", "E2=61"),
                              ",TIC", ",PKT"));
}

// Up at the add-another question after "yes" at the write question (which
// counts as no: nothing was written): back at the write question, its answer
// ready; the page, the preview and its notes as they were. A y there writes
// the line.
TEST(GoingBack, UpAtAddAnotherAfterAnUnwrittenEventReturnsToTheWriteQuestion) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const testing::EventScript event = testing::ShortEvent();
  AnswerAll(program, event.questions, 0, event.questions.size());
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  const std::vector<std::string> at_the_write_question = program.pane().Rows();
  program.Answer("yes");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kAddAnother)))
      << program.Screen();
  program.pane().Press("Up");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite) + "yes"))
      << program.Screen();
  std::vector<std::string> shown = program.pane().Rows();
  const int write_row = program.pane().CursorRow();
  shown[write_row - 1] = testing::AsRow(std::string(prompt::kWrite));
  EXPECT_EQ(shown, at_the_write_question) << program.Screen();
  program.pane().Press("Escape");
  ASSERT_NO_FATAL_FAILURE(WriteAndEnd(program));
  EXPECT_EQ(program.EventFile(), event.line);
}

// From the write question back to the last extension, edited with Esc: the
// preview comes again with the new line, and that line is the one written.
TEST(GoingBack, FromTheWriteQuestionToTheLastAnswerAndOn) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  const std::vector<std::string> rows = QuestionRows(kCalling);
  AnswerAll(program, kCalling, 0, kCalling.size());
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  program.pane().Press("Up");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows.back() + "tic")) << program.Screen();
  // The errorlevel page as typed, the question at the foot of what is shown.
  const std::vector<std::string> shown = program.pane().Rows();
  EXPECT_EQ(shown[2], "SKEDWIZ will now create the errorlevel tags for this event. The tags are");
  program.pane().Press("Escape");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), rows.back())) << program.Screen();
  program.Answer("pkt");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kWrite))) << program.Screen();
  ASSERT_TRUE(program.pane().WaitForText(
      testing::Replaced(testing::PreviewRows(testing::CallingEvent()).back(), ",TIC", ",PKT")))
      << program.Screen();
  program.Answer("y");
  ASSERT_TRUE(WaitForAnswerLine(program.pane(), std::string(prompt::kAddAnother)))
      << program.Screen();
  program.Answer("n");
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
  EXPECT_EQ(program.EventFile(), testing::Replaced(testing::CallingEvent().line, ",TIC", ",PKT"));
}

// Up beeps at the folder question, at the days question and at the
// add-another question (a written line is never gone back over): the screen
// and the file stay as they were.
TEST(GoingBack, UpBeepsWhereThereIsNothingToGoBackTo) {
  testing::TempFolder folder;
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, folder.path());
  const std::string up = "\x1b[A";
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kFolder)) << program.watch.Text();
  program.pty.Type(up);
  ASSERT_TRUE(WaitForBells(program, 1)) << program.watch.Text();
  program.pty.Type(folder.Answer() + "\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type(up);
  ASSERT_TRUE(WaitForBells(program, 2)) << program.watch.Text();
  program.pty.Type(testing::Typed(testing::ShortEvent().questions, "\r") + "y\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type(up);
  ASSERT_TRUE(WaitForBells(program, 3)) << program.watch.Text();
  program.pty.Type("n\r");
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(program.exit_status, 0);
  EXPECT_EQ(testing::ReadFileBytes(folder.EventFilePath()), testing::ShortEvent().line);
}

}  // namespace
}  // namespace skedwiz
