// The whole program's dialogue in a real terminal (a tmux pane): what the
// operator sees, what reaches the event file, and how the run ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_pane.h"

namespace skedwiz {
namespace {

using testing::ProgramInPane;

// Tue|Thu from 22:00 to 23:30, the calling branch, four errorlevels with one extension.
const std::vector<std::string> kRoadOfOneEvent = {
    "Tue|Thu", "22:00", "23:30", "y", "y",  "y",  "60", "2,10", "y",  "n",
    "y",       "y",     "n",     "4", "50", "60", "70", "80",   "tic"};
const std::string kRoadLine =
    "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E2=60 E3=70 E4=80,TIC\r\n";

TEST(MainFlowInTerminal, RoadOfOneEventOnTheScreenAndInTheFile) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  for (const std::string& answer : kRoadOfOneEvent) program.Answer(answer);
  ASSERT_TRUE(program.pane().WaitForRow(18, "Should I write it to the BINKLEY.EVT  file (y,n)?"))
      << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[0], "");
  EXPECT_EQ(rows[1], "");
  EXPECT_EQ(rows[11], "Enter the extension that will triggerE4= (ex. TIC)tic");
  EXPECT_EQ(rows[12], "");
  EXPECT_EQ(rows[13], "This is what the event line looks like:");
  // The preview breaks between fields: the tags did not fit behind the flags.
  EXPECT_EQ(rows[14], "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X");
  EXPECT_EQ(rows[15], " E1=50 E2=60 E3=70 E4=80,TIC");
  EXPECT_EQ(rows[16], "");
  EXPECT_EQ(rows[18], std::string(79, '*'));
  EXPECT_EQ(rows[19], "This program automates the creation of the BINKLEY.EVT file.");
  program.Answer("y");
  ASSERT_TRUE(program.pane().WaitForText("Add another event to your BINKLEY.EVT file ?"))
      << program.Screen();
  program.Answer("n");
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
  EXPECT_EQ(program.EventFile(), kRoadLine);
  const std::vector<std::string> end = program.pane().Rows();
  for (int row = 0; row < 18; ++row) EXPECT_EQ(end[row], "") << "row " << row + 1;
  EXPECT_EQ(end[18], std::string(79, '*'));
  EXPECT_EQ(program.pane().CursorRow(), 3);
  EXPECT_EQ(program.pane().CursorColumn(), 1);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

TEST(MainFlowInTerminal, MissingFolderShowsTheReportAndWaitsForAKey) {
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
  // The key is not shown, nothing is asked after the report, and the screen stays.
  const std::vector<std::string> end = program.pane().Rows();
  EXPECT_EQ(end[7], "Hit any key to return to system");
  EXPECT_EQ(end[8], "");
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

TEST(MainFlowInTerminal, CtrlCAfterAConfirmedEventKeepsItsLine) {
  ProgramInPane program(80, 24);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  for (const std::string& answer : kRoadOfOneEvent) program.Answer(answer);
  program.Answer("y");
  program.Answer("y");
  ASSERT_TRUE(program.pane().WaitForRow(3, "Choose what days you want this even to run :"))
      << program.Screen();
  program.pane().Type("Fri");
  program.pane().Press("C-c");
  ASSERT_TRUE(
      program.pane().WaitForText("Enter the days you want this function to run: Fri*Break*"))
      << program.Screen();
  EXPECT_EQ(program.PressUntilEnd("Enter"), 130) << program.Screen();
  EXPECT_EQ(program.EventFile(), kRoadLine);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

}  // namespace
}  // namespace skedwiz
