// The whole program in a real terminal (a tmux pane): what the operator sees,
// what reaches the event file, and the terminal's settings before and after,
// for every way the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::ProgramInPane;
using testing::Question;
using testing::ReadFileBytes;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::TmuxPane;
using testing::WaitForFile;

const std::string kRule(79, '*');
const std::string kFolderPrompt(testing::prompt::kFolder);
const std::string kDaysPrompt(testing::prompt::kDays);
const std::string kWritePrompt = testing::AsRow(testing::prompt::kWrite);
const std::string kAddAnotherPrompt = testing::AsRow(testing::prompt::kAddAnother);

void ExpectBanner(const std::vector<std::string>& rows) {
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[18], kRule);
  EXPECT_EQ(rows[19], "This program automates the creation of the BINKLEY.EVT file.");
  EXPECT_EQ(rows[23], "");
}

// Tue|Thu from 22:00 to 23:30, the calling branch, four errorlevels with one extension.
void AnswerTheCallingEvent(ProgramInPane& program) {
  for (const Question& question : testing::CallingEvent().questions)
    program.Answer(question.answer);
}

TEST(ProgramInTerminal, RoadOfOneEventOnTheScreenAndInTheFile) {
  const testing::EventScript event = testing::CallingEvent();
  ProgramInPane program(80, 25);
  // Into an existing file: a file the run creates gets a note under the preview.
  testing::WriteFileBytes(program.EventFilePath(), "");
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  AnswerTheCallingEvent(program);
  ASSERT_TRUE(program.pane().WaitForRow(18, kWritePrompt)) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[11],
            "Enter the extension that will triggerE4=" + std::string(testing::prompt::kExtension) +
                testing::AnswerTo(event, testing::prompt::kExtension));
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], testing::kPreviewTitle);
  // The preview breaks between fields: the tags did not fit behind the flags.
  const std::vector<std::string> preview = testing::PreviewRows(event);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(rows[14], preview[0]);
  EXPECT_EQ(rows[15], preview[1]);
  EXPECT_EQ(rows[16], "");
  ExpectBanner(rows);
  program.Answer("y");
  ASSERT_TRUE(program.pane().WaitForText(kAddAnotherPrompt)) << program.Screen();
  program.Answer("n");
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
  EXPECT_EQ(program.EventFile(), event.line);
  // The normal end leaves the banner, the rest blank, the cursor at row 3.
  const std::vector<std::string> end = program.pane().Rows();
  ASSERT_EQ(end.size(), 25u) << program.Screen();
  for (int row = 0; row < 18; ++row) EXPECT_EQ(end[row], "") << "row " << row + 1;
  ExpectBanner(end);
  EXPECT_EQ(end[24], "");
  EXPECT_EQ(program.pane().CursorRow(), 3);
  EXPECT_EQ(program.pane().CursorColumn(), 1);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

TEST(ProgramInTerminal, MissingFolderShowsTheReportAndWaitsForAKey) {
  ProgramInPane program(80, 25);
  ASSERT_TRUE(program.pane().WaitForRow(4, " (Drive:\\directory\\):")) << program.Screen();
  program.Answer(program.path() + "/missing/");
  ASSERT_TRUE(program.pane().WaitForRow(8, "Hit any key to return to system")) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  EXPECT_EQ(rows[4], "");
  EXPECT_EQ(rows[5], "Path not found in module SKEDWIZ  at address 1F3A:02C4");
  EXPECT_EQ(rows[6], "");
  EXPECT_EQ(rows[18], std::string(79, '*'));
  EXPECT_EQ(program.PressUntilEnd("q"), 1) << program.Screen();
  // The key is not shown, nothing is asked after the report, and the screen
  // stays; once it is given back, standard error says what failed and why.
  const std::vector<std::string> end = program.pane().Rows();
  EXPECT_EQ(end[7], "Hit any key to return to system");
  std::string said;
  for (std::size_t row = 8; row < end.size() && !end[row].empty(); ++row) said += end[row];
  EXPECT_EQ(said, "skedwiz: Path not found: " + program.path() +
                      "/missing/binkley.evt: No such file or directory");
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

// On the classic 80x24 terminal: Ctrl+C in the second event keeps the first
// one's line, shows *Break* after what was typed, waits for a key and gives
// the terminal back.
TEST(ProgramInTerminal, CtrlCAfterAConfirmedEventKeepsItsLineAndWaitsForAKey) {
  ProgramInPane program(80, 24);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  AnswerTheCallingEvent(program);
  program.Answer("y");
  program.Answer("y");
  ASSERT_TRUE(program.pane().WaitForRow(3, "Choose what days you want this even to run :"))
      << program.Screen();
  program.pane().Type("Fri");
  program.pane().Press("C-c");
  ASSERT_TRUE(program.pane().WaitForText(kDaysPrompt + "Fri*Break*")) << program.Screen();
  ASSERT_TRUE(program.pane().WaitForText("Hit any key to return to system")) << program.Screen();
  EXPECT_EQ(program.PressUntilEnd("x"), 130) << program.Screen();
  EXPECT_EQ(program.EventFile(), testing::CallingEvent().line);
  ExpectBanner(program.pane().Rows());
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

TEST(ProgramInTerminal, HangUpEndsWithoutAKeyWaitAndGivesTheTerminalBack) {
  // A larger terminal shows the screen at its top-left, the rest blank.
  ProgramInPane program(132, 43);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  program.pane().Type("Tue|Th");
  ASSERT_TRUE(program.pane().WaitForText(kDaysPrompt + "Tue|Th")) << program.Screen();
  ASSERT_TRUE(program.WaitForPid());
  kill(program.Pid(), SIGHUP);
  EXPECT_EQ(program.WaitForEnd(), 128 + SIGHUP) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ExpectBanner(rows);
  ASSERT_EQ(rows.size(), 43u);
  for (std::size_t row = 24; row < rows.size(); ++row) EXPECT_EQ(rows[row], "") << row + 1;
  // The run created the file: its note heads the days page.
  EXPECT_EQ(rows[2], "Note: " + program.EventFilePath() + " is a new file.");
  EXPECT_EQ(rows[3], "Choose what days you want this even to run :");
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

TEST(ProgramInTerminal, TooSmallWindowShowsItsSizeAndGrowingShowsTheScreenAgain) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  program.pane().Type("Wed");
  ASSERT_TRUE(program.pane().WaitForText(kDaysPrompt + "Wed")) << program.Screen();
  const std::vector<std::string> shown = program.pane().Rows();
  program.pane().Resize(70, 20);
  ASSERT_TRUE(program.pane().WaitForRow(
      1, "SKEDWIZ needs a terminal of at least 80x24; this one is 70x20."))
      << program.Screen();
  program.pane().Resize(80, 24);
  ASSERT_TRUE(program.pane().WaitForRow(19, kRule)) << program.Screen();
  std::vector<std::string> expected(shown.begin(), shown.begin() + 24);
  EXPECT_EQ(program.pane().Rows(), expected) << program.Screen();
  // The answer goes on where it was.
  program.Answer("|Fri");
  ASSERT_TRUE(program.pane().WaitForText("Enter the starting time")) << program.Screen();
  ASSERT_TRUE(program.WaitForPid());
  kill(program.Pid(), SIGTERM);
  EXPECT_EQ(program.WaitForEnd(), 128 + SIGTERM) << program.Screen();
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

// Ctrl+Z under a shell with job control: the terminal is given back while the
// program is stopped, and taken again (and the screen drawn again) by fg.
TEST(ProgramInTerminal, CtrlZStopsAndFgRedrawsTheScreen) {
  TempFolder work;
  TmuxPane pane(80, 25, "bash --norc --noprofile -i");
  const std::string dir = ShellQuoted(work.path());
  ASSERT_TRUE(pane.WaitForText("#") || pane.WaitForText("$"));
  pane.Type("cd " + dir + "; stty -g > before; sh -c 'echo $$ > pid; exec " +
            std::string(SKEDWIZ_PROGRAM) + "'; stty -g > after.new; mv after.new after");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitForRow(4, kFolderPrompt));
  pane.Type(work.Answer());
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitForText("Enter the days you want this function to run:"));
  pane.Type("Sat");
  ASSERT_TRUE(pane.WaitForText(kDaysPrompt + "Sat"));
  const std::vector<std::string> shown = pane.Rows();
  pane.Press("C-z");
  ASSERT_TRUE(pane.WaitForText("Stopped"));
  const std::string stopped_settings = ReadFileBytes(work.path() + "/before");
  pane.Type("stty -g > while-stopped; fg");
  pane.Press("Enter");
  ASSERT_TRUE(WaitForFile(work.path() + "/while-stopped"));
  ASSERT_TRUE(pane.WaitForRow(19, kRule));
  ASSERT_TRUE(pane.WaitForText(kDaysPrompt + "Sat"));
  EXPECT_EQ(pane.Rows(), shown);
  EXPECT_EQ(ReadFileBytes(work.path() + "/while-stopped"), stopped_settings);
  // Raw mode again: the answer goes on.
  pane.Type("|Sun");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitForText("Enter the starting time"));
  kill(std::stoi(ReadFileBytes(work.path() + "/pid")), SIGHUP);
  ASSERT_TRUE(WaitForFile(work.path() + "/after"));
  EXPECT_EQ(ReadFileBytes(work.path() + "/after"), ReadFileBytes(work.path() + "/before"));
}

}  // namespace
}  // namespace skedwiz
