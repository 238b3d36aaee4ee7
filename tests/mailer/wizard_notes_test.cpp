// The wizard's notes under the preview of a line the mailer would skip, misread
// or never run: in the transcript and on a real terminal (tmux).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;

using testing::AnsweredWith;
using testing::ProgramInPane;
using testing::ProgramRun;
using testing::Question;
using testing::RunToEnd;
using testing::TempFolder;
using testing::Typed;
using testing::WriteFileBytes;

// The questions of one event up to the preview: Tue|Thu from 22:00 to 23:30,
// the calling branch with the tries `tries`, four errorlevels with one extension.
std::vector<Question> RoadQuestions(const std::string& tries) {
  // Only the answer about attempts varies: "2,10" becomes T=2,10 in the line, which gets no note,
  // and "0,0" becomes T=0,0, which the mailer skips.
  return AnsweredWith(testing::CallingEvent().questions, prompt::kAttempts, tries);
}

const std::string kPreview =
    "This is what the event line looks like:\n"
    "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X \n"
    " E1=50 E2=60 E3=70 E4=80,TIC\n";
const std::string kWriteQuestion = "Should I write it to the BINKLEY.EVT  file (y,n)? ";

// The folder is the first thing asked, so its answer leads the input and the answers about the
// event follow.
ProgramRun RunWizard(const TempFolder& folder, const std::string& input) {
  return RunToEnd({.folder = folder.path(), .error_apart = true}, folder.Answer() + "\n" + input);
}

// The closing answers y and n write the event and decline another. With no note, one empty line
// stands between the preview and the question.
TEST(WizardNotes, NoNoteForTheRoadOfOneEventInAnEmptyFile) {
  TempFolder folder;
  const ProgramRun run = RunWizard(folder, Typed(RoadQuestions("2,10")) + "y\nn\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("\n\n" + kPreview + "\n" + kWriteQuestion + "y\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output;
}

TEST(WizardNotes, ALineTheMailerSkipsGetsItsNoteBeforeTheWriteQuestion) {
  TempFolder folder;
  const ProgramRun run = RunWizard(folder, Typed(RoadQuestions("0,0")) + "y\nn\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // The note follows the preview at once, and the empty line comes after it.
  const std::string expected =
      "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=0,0 X \n"
      " E1=50 E2=60 E3=70 E4=80,TIC\n"
      "Note: the mailer skips this event: the first number of T= must be 1 to 8.\n"
      "\n" +
      kWriteQuestion + "y\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  // The operator still decides: the line is written as built.
  EXPECT_EQ(testing::ReadFileBytes(folder.path() + "/binkley.evt"),
            "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=0,0 X  E1=50 E2=60 E3=70 "
            "E4=80,TIC\r\n");
}

// Every day, receive-only with every flag off, no errorlevels, from `start` to `end`.
std::string ShortEventAt(const std::string& start, const std::string& end) {
  // The start is replaced first, then the end. The two closing answers are not included, so each
  // caller adds its own.
  const std::vector<Question> questions = testing::ShortEvent().questions;
  return Typed(AnsweredWith(AnsweredWith(questions, prompt::kStart, start), prompt::kEnd, end));
}

const std::string kShadowNote =
    "Note: the mailer never runs this event: line 1 above holds all its times.\n\n";

// The event in the file holds all 24 hours, so no minute between 1:00 and 2:00 is left for the new
// one.
TEST(WizardNotes, AnEventThatTheEventsInTheFileKeepFromRunning) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/binkley.evt", "Event All 0:00 24:00\r\n");
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00") + "n\nn\n");
  EXPECT_NE(run.output.find("Event All 1:00 2:00" + std::string(13, ' ') + "\n" + kShadowNote +
                            kWriteQuestion),
            std::string::npos)
      << run.output;
}

TEST(WizardNotes, AnEventWrittenEarlierInTheRunCountsToo) {
  TempFolder folder;
  const ProgramRun run =
      RunWizard(folder, ShortEventAt("1:00", "2:00") + "y\ny\n" + ShortEventAt("1:30", "2:00") +
                            "n\ny\n" + ShortEventAt("22:60", "23:30") + "n\nn\n");
  EXPECT_NE(run.output.find("Event All 1:30 2:00" + std::string(13, ' ') + "\n" + kShadowNote),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("Event All 22:60 23:30" + std::string(13, ' ') +
                            "\nNote: the mailer misreads this event: the start 22:60 is read as "
                            "23:00.\n\n"),
            std::string::npos)
      << run.output;
  // find gives the first match, so equal positions mean that no note came before the shadow note:
  // the first event got none.
  EXPECT_EQ(run.output.find("Note:"), run.output.find(kShadowNote)) << run.output;
}

TEST(WizardNotes, AFileOverOneMebibyteIsNotReadForTheShadowNote) {
  TempFolder folder;
  std::string big = "Event All 0:00 24:00\r\n";
  // Stops once the file is over 1048576 bytes. Its first line would shadow the new event, as in
  // the test above, so a missing note shows that the file was not taken into account.
  while (big.size() <= (1 << 20))
    big += "; a comment line of the schedule, padding it past 1 MiB\r\n";
  WriteFileBytes(folder.path() + "/binkley.evt", big);
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00") + "n\nn\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output.substr(0, 2000);
}

TEST(WizardNotes, TheNoteOnARealTerminal) {
  ProgramInPane program(80, 25);
  // A fatal failure in the helper ends only the helper. The wrapper ends the test too, before
  // answers go to the wrong question.
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  for (const Question& question : RoadQuestions("0,0")) program.Answer(question.answer);
  // Rows count from 1 here but from 0 in the vector below: the question is rows[17], between the
  // empty rows[16] and the stars of rows[18].
  ASSERT_TRUE(program.pane().WaitForRow(18, "Should I write it to the BINKLEY.EVT  file (y,n)?"))
      << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[12], "This is what the event line looks like:");
  EXPECT_EQ(rows[13], "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=0,0 X");
  EXPECT_EQ(rows[14], " E1=50 E2=60 E3=70 E4=80,TIC");
  EXPECT_EQ(rows[15], "Note: the mailer skips this event: the first number of T= must be 1 to 8.");
  EXPECT_EQ(rows[16], "");
  EXPECT_EQ(rows[18], std::string(79, '*'));
  program.Answer("n");
  ASSERT_TRUE(program.pane().WaitForText("Add another event to your BINKLEY.EVT file ?"))
      << program.Screen();
  program.Answer("n");
  EXPECT_EQ(program.WaitForEnd(), 0) << program.Screen();
}

struct DiagnosticCase {
  std::string name;
  std::string input;  // after the folder answer
  std::string folder_answer;
  std::string report;      // the transcript's report line
  std::string diagnostic;  // the line on standard error
};

TEST(WizardDiagnostics, AFailureIsOneLineOnStandardErrorWhenTheOutputIsNoTerminal) {
  TempFolder folder;
  // This subfolder is never created, so the run fails on the folder answer and needs no more
  // input. In the other case one answer follows the folder's, and then the input ends.
  const std::string missing = folder.path() + "/missing/";
  const std::vector<DiagnosticCase> cases = {
      {"a missing folder", "", missing, "Path not found in module SKEDWIZ  at address ",
       "skedwiz: Path not found: " + missing + "binkley.evt: No such file or directory\n"},
      {"the answers run out", "All\n", folder.Answer(), "Input past end of file in module SKEDWIZ ",
       "skedwiz: Input past end of file\n"},
  };
  for (const DiagnosticCase& row : cases) {
    SCOPED_TRACE(row.name);
    const ProgramRun run = RunToEnd({.folder = folder.path(), .error_apart = true},
                                    row.folder_answer + "\n" + row.input);
    EXPECT_EQ(run.exit_status, 1);
    // Only the start of the report is compared, as the first case's goes on with an address. The
    // diagnostic below has to match to the last byte.
    EXPECT_NE(run.output.find("\n" + row.report), std::string::npos) << run.output;
    EXPECT_EQ(run.error, row.diagnostic);
  }
}

}  // namespace
}  // namespace skedwiz
