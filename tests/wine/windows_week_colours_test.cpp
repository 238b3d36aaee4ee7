// The --week chart on a console: the Windows program under Wine shows its
// colours with the console's text attributes, and a tmux pane shows the same
// colours, cell for cell, as the Linux program's chart in a pane of its own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

// The command run in `folder`, so both programs name the file alike.
std::string InFolder(const std::string& folder, const std::string& command) {
  return "sh -c " + ShellQuoted("cd " + ShellQuoted(folder) + " && exec " + command);
}

TEST(WindowsWeekChart, ShowsTheLinuxProgramsColoursOnTheConsole) {
  const std::optional<WineSetup> setup = FindWineSetup();
  if (const std::string why = WhyNoWindowsProgram(setup); !why.empty()) GTEST_SKIP() << why;
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(),
                 CallingEvent().line + ReceiveOnlyEvent().line + ShortEvent().line);
  const std::string arguments = " --week binkley.evt";
  ProgramInPane linux_chart(100, 40,
                            InFolder(folder.path(), ShellQuoted(SKEDWIZ_PROGRAM) + arguments));
  ProgramInPane windows_chart(100, 40, InFolder(folder.path(), WineCommand(*setup) + arguments));
  WaitForWineStart(windows_chart, [&] { return ShowsAnything(windows_chart); });
  ASSERT_EQ(linux_chart.WaitForEnd(), 0) << linux_chart.Screen();
  ASSERT_EQ(windows_chart.WaitForEnd(), 0) << windows_chart.Screen();
  const std::vector<std::string> expected = linux_chart.pane().ColouredRows();
  // The chart is coloured at all: tmux writes a colour's sequence for its cells.
  std::string all;
  for (const std::string& row : expected) all += row;
  ASSERT_NE(all.find("\x1b[3"), std::string::npos) << linux_chart.Screen();
  EXPECT_EQ(windows_chart.pane().ColouredRows(), expected) << windows_chart.Screen();
}

}  // namespace
}  // namespace skedwiz::testing
