// F1 and Tab in a real terminal, read with libvterm: F1 at every question
// shows that question's help and asks again with the typed text kept; at the
// write question it tells the line in plain words. Tab brings the answer the
// same question got in the event before; where there is none, or the line
// holds text, it beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/answer_notes.h"
#include "questionnaire/help_texts.h"
#include "questionnaire/question_table.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;
using testing::Question;
using testing::TerminalProgram;

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr std::string_view kF1Sequences[] = {"\x1bOP", "\x1b[11~"};

// The table's row of the question with this prompt.
const QuestionRow& RowWithPrompt(std::string_view asked) {
  for (const QuestionRow& row : kQuestionTable)
    if (testing::Prompt(row.id) == asked) return row;
  ADD_FAILURE() << "no row asks " << asked;
  return kQuestionTable.front();
}

// The rows right above the cursor's row, as many as `lines` has, without
// their trailing blanks.
std::vector<std::string> RowsAboveTheCursor(TerminalProgram& program, std::size_t count) {
  std::vector<std::string> rows;
  const int cursor = program.watch.oracle().CursorRow();
  for (int row = cursor - static_cast<int>(count); row < cursor; ++row)
    rows.push_back(row >= 1 ? testing::AsRow(program.watch.oracle().Row(row)) : "");
  return rows;
}

std::vector<std::string> AsRows(const std::vector<std::string>& lines) {
  std::vector<std::string> rows;
  for (const std::string& line : lines) rows.push_back(testing::AsRow(line));
  return rows;
}

// Waits until `lines` stand right above the cursor and the cursor stands
// after `text`: the question asked again under its help.
bool WaitForAskedAgainUnder(TerminalProgram& program, const std::vector<std::string>& lines,
                            std::string_view text) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  for (;;) {
    if (program.watch.BeforeCursor().ends_with(text) &&
        RowsAboveTheCursor(program, lines.size()) == AsRows(lines))
      return true;
    if (std::chrono::steady_clock::now() > deadline || program.pid <= 0) return false;
    testing::Pump(program, 50);
  }
}

bool WaitForBells(TerminalProgram& program, int count) {
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (program.watch.oracle().bells() < count) {
    if (std::chrono::steady_clock::now() > deadline || program.pid <= 0) return false;
    testing::Pump(program, 50);
  }
  return true;
}

struct Started {
  testing::TempFolder folder;
  TerminalProgram program;
};

void Start(Started& run) {
  testing::StartInTerminal(run.program, run.folder.path());
  ASSERT_TRUE(testing::WaitForCursorAfter(run.program, prompt::kFolder))
      << run.program.watch.Text();
  run.program.pty.Type(run.folder.Answer() + "\r");
}

// At every question of the event: a text typed, F1 (by one sequence or the
// other), the question's help above the question asked again with the text
// still in the answer line; the text erased and the scripted answer given.
// The line written is the scripted one.
class HelpAtEveryQuestion : public ::testing::TestWithParam<testing::EventScript> {};

TEST_P(HelpAtEveryQuestion, ShowsItsHelpAndAsksAgainWithTheTypedText) {
  const testing::EventScript& event = GetParam();
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TerminalProgram& program = run.program;
  int tag = 0;
  for (std::size_t i = 0; i < event.questions.size(); ++i) {
    const Question& question = event.questions[i];
    const QuestionRow& row = RowWithPrompt(question.prompt);
    if (row.id == QuestionId::kLevel) ++tag;
    SCOPED_TRACE(std::string(question.prompt) + " of tag " + std::to_string(tag));
    const std::vector<std::string> help = HelpLines(
        row.help,
        row.id == QuestionId::kLevel || row.id == QuestionId::kExtension ? std::min(tag, 9) : 0,
        MailerKind::kClassic);
    ASSERT_FALSE(help.empty());
    for (const std::string& line : help) EXPECT_LE(line.size(), 80u) << line;
    ASSERT_TRUE(testing::WaitForCursorAfter(program, question.prompt)) << program.watch.Text();
    program.pty.Type("7" + std::string(kF1Sequences[i % 2]));
    // A question whose row begins with words and its tag is asked again whole.
    std::string asked_again(row.text_before);
    if (!row.text_before.empty()) asked_again += "E" + std::to_string(tag) + "=";
    asked_again += std::string(question.prompt) + "7";
    ASSERT_TRUE(WaitForAskedAgainUnder(program, help, asked_again)) << program.watch.Text();
    program.pty.Type("\x15" + question.answer + "\r");
  }
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kWrite)) << program.watch.Text();
  program.pty.Type("y\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("n\r");
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(program.exit_status, 0);
  EXPECT_EQ(testing::ReadFileBytes(run.folder.EventFilePath()), event.line);
}

std::string EventName(const ::testing::TestParamInfo<testing::EventScript>& info) {
  return testing::TestName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Branches, HelpAtEveryQuestion,
                         ::testing::Values(testing::CallingEvent(), testing::ReceiveOnlyEvent()),
                         EventName);

// The calling event with every flag and all nine levels: read with a line
// for each level, the line in plain words is longer than the prompt window.
testing::EventScript EventOfNineLevels() {
  testing::EventScript event;
  event.name = "nine levels";
  event.questions = testing::QuestionsOf({{{QuestionId::kDays, "Tue|Thu"},
                                           {QuestionId::kStartTime, "22:00"},
                                           {QuestionId::kEndTime, "23:30"},
                                           {QuestionId::kCrashMail, "y"},
                                           {QuestionId::kIgnoreCmFlag, "y"},
                                           {QuestionId::kLongDistance, "y"},
                                           {QuestionId::kWait, "60"},
                                           {QuestionId::kAttempts, "2,10"},
                                           {QuestionId::kDynamic, "y"},
                                           {QuestionId::kForceCall, "n"},
                                           {QuestionId::kInboundRequests, "y"},
                                           {QuestionId::kHumanCallers, "y"},
                                           {QuestionId::kForced, "y"}},
                                          {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
                                          {"tic", "pkt", "arc", "mo1", "zip", "fax"}});
  event.line =
      "Event Tue|Thu 22:00 23:30 C M L>0   B F D A=60  T=2,10 X  E1=1 E2=2 E3=3 E4=4,TIC "
      "E5=5,PKT E6=6,ARC E7=7,MO1 E8=8,ZIP E9=9,FAX\r\n";
  return event;
}

// The rows of the prompt window that the reading may take: all of its 16 but
// the question's own.
constexpr std::size_t kReadingRows = 15;

// F1 at the write question: the whole line in plain words, from its days and
// times on, above the question asked again; the answer typed stays, and the
// line is written on its yes.
class HelpAtTheWriteQuestion : public ::testing::TestWithParam<testing::EventScript> {};

TEST_P(HelpAtTheWriteQuestion, TellsTheLineInPlainWords) {
  const testing::EventScript& event = GetParam();
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TerminalProgram& program = run.program;
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type(testing::Typed(event.questions, "\r"));
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kWrite)) << program.watch.Text();
  const std::string line = event.line.substr(0, event.line.size() - 2);
  const std::vector<std::string> reading = PlainReading(line, MailerKind::kClassic, kReadingRows);
  ASSERT_FALSE(reading.empty());
  EXPECT_LE(reading.size(), kReadingRows);
  for (const std::string& text : reading) EXPECT_LE(text.size(), 80u) << text;
  program.pty.Type("y\x1b[11~");
  ASSERT_TRUE(WaitForAskedAgainUnder(program, reading, std::string(prompt::kWrite) + "y"))
      << program.watch.Text();
  program.pty.Type("\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("n\r");
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(testing::ReadFileBytes(run.folder.EventFilePath()), event.line);
}

INSTANTIATE_TEST_SUITE_P(Events, HelpAtTheWriteQuestion,
                         ::testing::Values(testing::ShortEvent(), EventOfNineLevels()), EventName);

// F1 at the folder question and at the add-another question: their help
// above the question asked again, the text typed kept.
TEST(HelpOutsideTheEvent, AtTheFolderAndTheAddAnotherQuestions) {
  const testing::EventScript event = testing::ShortEvent();
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  TerminalProgram& program = run.program;
  testing::StartInTerminal(program, run.folder.path());
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kFolder)) << program.watch.Text();
  const std::string folder = run.folder.Answer();
  program.pty.Type(folder + "\x1bOP");
  const std::vector<std::string> folder_help =
      HelpLines(HelpTopic::kFolder, 0, MailerKind::kClassic);
  ASSERT_FALSE(folder_help.empty());
  ASSERT_TRUE(WaitForAskedAgainUnder(program, folder_help, std::string(prompt::kFolder) + folder))
      << program.watch.Text();
  program.pty.Type("\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type(testing::Typed(event.questions, "\r") + "y\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("n\x1b[11~");
  const std::vector<std::string> another_help =
      HelpLines(HelpTopic::kAddAnother, 0, MailerKind::kClassic);
  ASSERT_FALSE(another_help.empty());
  ASSERT_TRUE(WaitForAskedAgainUnder(program, another_help, std::string(prompt::kAddAnother) + "n"))
      << program.watch.Text();
  program.pty.Type("\r");
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(program.exit_status, 0);
  EXPECT_EQ(testing::ReadFileBytes(run.folder.EventFilePath()), event.line);
}

// Tab: at the first event it beeps; at the second every question brings the
// answer of the first (days, times, yes/no answers, a number, a pair, the
// tags), so Tab and Enter alone write the same line again; on a line that
// holds text, and at a question the event before did not ask, it beeps.
TEST(Recall, TabBringsTheAnswersOfTheEventBefore) {
  const testing::EventScript event = testing::CallingEvent();
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TerminalProgram& program = run.program;
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type("\t");
  ASSERT_TRUE(WaitForBells(program, 1)) << program.watch.Text();
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type(testing::Typed(event.questions, "\r") + "y\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("y\r");
  for (const Question& question : event.questions) {
    SCOPED_TRACE(question.prompt);
    ASSERT_TRUE(testing::WaitForCursorAfter(program, question.prompt)) << program.watch.Text();
    program.pty.Type("\t");
    ASSERT_TRUE(
        testing::WaitForCursorAfter(program, std::string(question.prompt) + question.answer))
        << program.watch.Text();
    program.pty.Type("\r");
  }
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kWrite)) << program.watch.Text();
  program.pty.Type("\t\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("y\r");
  // The third event: Tab on a line that holds text, and at the receive-only
  // question, which the calling event before did not ask.
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type("Sun\t");
  ASSERT_TRUE(WaitForBells(program, 2)) << program.watch.Text();
  ASSERT_TRUE(testing::WaitForCursorAfter(program, std::string(prompt::kDays) + "Sun"))
      << program.watch.Text();
  program.pty.Type("\r\t\r\t\rn\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kReceiveOnly)) << program.watch.Text();
  program.pty.Type("\t");
  ASSERT_TRUE(WaitForBells(program, 3)) << program.watch.Text();
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kReceiveOnly)) << program.watch.Text();
  program.pty.Type("y\r\t\r\t\r\t\r0\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kWrite)) << program.watch.Text();
  program.pty.Type("y\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kAddAnother)) << program.watch.Text();
  program.pty.Type("n\r");
  ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
  EXPECT_EQ(program.exit_status, 0);
  EXPECT_EQ(testing::ReadFileBytes(run.folder.EventFilePath()),
            event.line + event.line + "Event Sun 22:00 23:30     R B       \r\n");
}

// The first note shown at a question in a run is followed by the line that
// names F1; later notes stand alone.
TEST(HelpNamed, AfterTheFirstNoteAtAQuestionOnly) {
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TerminalProgram& program = run.program;
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type("All\r0:00\r1:00\ryes\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kReceiveOnly)) << program.watch.Text();
  program.pty.Type("yes\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kInbound)) << program.watch.Text();
  const Notes first = YesNoNotes(YesNoQuestion::kFlag, "yes");
  ASSERT_EQ(first.size(), 1u);
  auto& oracle = program.watch.oracle();
  const std::vector<std::string> expected = {
      testing::AsRow(std::string(prompt::kCrashMail) + "yes"),
      first.front(),
      "F1 explains this question.",
      "",
      "Do you want this event to be a 'Receive Only' event, no calling out to send",
      testing::AsRow(std::string(prompt::kReceiveOnly) + "yes"),
      first.front(),
      "",
      testing::AsRow(prompt::kInbound)};
  std::vector<std::string> shown;
  for (int row = 3; row < 3 + static_cast<int>(expected.size()); ++row)
    shown.push_back(testing::AsRow(oracle.Row(row)));
  EXPECT_EQ(shown, expected) << program.watch.Text();
}

// A reason under "Redo from start" is a note too: when it is the run's first,
// the line that names F1 follows it, and the notes after it stand alone.
TEST(HelpNamed, AfterARedoReasonWhenItIsTheFirstNote) {
  Started run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(Start(run));
  TerminalProgram& program = run.program;
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  program.pty.Type("sat,sun\r");
  ASSERT_TRUE(testing::WaitForShown(program, "F1 explains this question.")) << program.watch.Text();
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kDays)) << program.watch.Text();
  auto& oracle = program.watch.oracle();
  const int row = oracle.CursorRow();
  const std::vector<std::string> expected = {"Redo from start", std::string(kDaysCommaReason),
                                             "F1 explains this question."};
  std::vector<std::string> shown;
  for (int above = 3; above >= 1; --above) shown.push_back(testing::AsRow(oracle.Row(row - above)));
  EXPECT_EQ(shown, expected) << program.watch.Text();
  program.pty.Type("Sat|Sun\r0:00\r1:00\ryes\r");
  ASSERT_TRUE(testing::WaitForCursorAfter(program, prompt::kReceiveOnly)) << program.watch.Text();
  const Notes later = YesNoNotes(YesNoQuestion::kFlag, "yes");
  ASSERT_EQ(later.size(), 1u);
  EXPECT_EQ(testing::AsRow(oracle.Row(4)), later.front()) << program.watch.Text();
  EXPECT_EQ(testing::AsRow(oracle.Row(5)), "") << program.watch.Text();
}

}  // namespace
}  // namespace skedwiz
