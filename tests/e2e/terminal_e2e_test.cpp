// The whole program in a real terminal (a tmux pane): what the pane shows, and
// the terminal's settings before and after, for every way the program ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::ProgramInPane;
using testing::ReadFileBytes;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::TmuxPane;
using testing::WaitForFile;

const std::string kRule(79, '*');
const std::string kFolderPrompt = " (Drive:\\directory\\):";
// The space at the end belongs to the prompt: typed text follows it directly, as in the expected
// kDaysPrompt + "Mo*Break*".
const std::string kDaysPrompt = "Enter the days you want this function to run: ";
// One short event: every day, receive-only, no errorlevels; written, no other.
const std::vector<std::string> kShortEvent = {"All", "0:00", "06:00", "n", "n", "y",
                                              "n",   "n",    "0",     "y", "n"};

// The indexes count from 0 while WaitForRow counts from 1, so rows[18] is screen row 19. The size
// check guards the indexing, but a failed ASSERT leaves just this helper and the calling test goes
// on.
void ExpectBanner(const std::vector<std::string>& rows) {
  ASSERT_GE(rows.size(), 24u);
  EXPECT_EQ(rows[18], kRule);
  EXPECT_EQ(rows[19], "This program automates the creation of the BINKLEY.EVT file.");
  EXPECT_EQ(rows[23], "");
}

TEST(ProgramInTerminal, NormalEndLeavesTheBannerAndTheTerminalAsItWas) {
  ProgramInPane program(80, 25);
  // A fatal failure inside a helper returns from the helper alone; this wrapper makes it end the
  // test too.
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  for (const std::string& answer : kShortEvent) program.Answer(answer);
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u) << program.Screen();
  for (int row = 0; row < 18; ++row) EXPECT_EQ(rows[row], "") << "row " << row + 1;
  ExpectBanner(rows);
  EXPECT_EQ(rows[24], "");
  EXPECT_EQ(program.pane().CursorRow(), 3);
  EXPECT_EQ(program.pane().CursorColumn(), 1);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
  // Both times stay as typed, 0:00 without a leading zero and 06:00 with one. With the flags off
  // and no errorlevels, 13 blanks are left before the line end.
  EXPECT_EQ(program.EventFile(), "Event All 0:00 06:00" + std::string(13, ' ') + "\r\n");
}

TEST(ProgramInTerminal, CtrlCShowsBreakWaitsForAKeyAndGivesTheTerminalBack) {
  ProgramInPane program(80, 25);
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  program.pane().Type("Mo");
  program.pane().Press("C-c");
  // Enter was not pressed, so the break mark has to follow the half-typed answer on the same row.
  ASSERT_TRUE(program.pane().WaitForText(kDaysPrompt + "Mo*Break*")) << program.Screen();
  ASSERT_TRUE(program.pane().WaitForText("Hit any key to return to system")) << program.Screen();
  EXPECT_EQ(program.PressUntilEnd("x"), 130) << program.Screen();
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
  // No key is pressed after the signal, so a key wait here would keep the program from ending.
  // SIGHUP is 1, which makes the status 129.
  EXPECT_EQ(program.WaitForEnd(), 128 + SIGHUP) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ExpectBanner(rows);
  ASSERT_EQ(rows.size(), 43u);
  for (std::size_t row = 24; row < rows.size(); ++row) EXPECT_EQ(rows[row], "") << row + 1;
  // Unlike a normal end, which blanks the rows above the banner, a hang-up leaves the question on
  // the screen.
  EXPECT_EQ(rows[2], "Choose what days you want this even to run :");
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
  // The pane had 25 rows when the picture was taken and has 24 now, so the last one is dropped
  // before comparing.
  std::vector<std::string> expected(shown.begin(), shown.begin() + 24);
  EXPECT_EQ(program.pane().Rows(), expected) << program.Screen();
  // The answer goes on where it was.
  program.Answer("|Fri");
  // The next question appears only if "Wed" outlived both resizes and was joined with the new text
  // to "Wed|Fri".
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
  // The shell prompt ends in # for root and in $ for other users.
  ASSERT_TRUE(pane.WaitForText("#") || pane.WaitForText("$"));
  // The inner shell writes its process number and then becomes the program through exec, so the
  // file pid names the program itself. The last settings go to after.new and are renamed, so a
  // file called after is complete as soon as it exists.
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
  // Read this late on purpose: the redirection creates the file before stty fills it, but fg runs
  // after stty has ended, so a redrawn screen means the content is complete.
  EXPECT_EQ(ReadFileBytes(work.path() + "/while-stopped"), stopped_settings);
  // Raw mode again: the answer goes on.
  pane.Type("|Sun");
  pane.Press("Enter");
  ASSERT_TRUE(pane.WaitForText("Enter the starting time"));
  kill(std::stoi(ReadFileBytes(work.path() + "/pid")), SIGHUP);
  // The outer shell writes this file once the program has ended, so its appearance also marks the
  // end of the run.
  ASSERT_TRUE(WaitForFile(work.path() + "/after"));
  EXPECT_EQ(ReadFileBytes(work.path() + "/after"), ReadFileBytes(work.path() + "/before"));
}

}  // namespace
}  // namespace skedwiz
