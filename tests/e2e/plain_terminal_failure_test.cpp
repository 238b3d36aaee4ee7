// A failure on a terminal that can't draw the screen (TERM=dumb, the plain
// mode with the terminal's own line editing): the report is the transcript's,
// and there is no key wait, since the terminal's line editing gives no single
// key and nothing clears the report away. The key wait comes only with the
// full screen (the manual says so).
#include <gtest/gtest.h>

#include <string>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::ProgramInPane;
using testing::ShellQuoted;

TEST(PlainTerminalFailure, ReportsAndEndsWithoutAKeyWait) {
  ProgramInPane program(80, 25, "env TERM=dumb " + ShellQuoted(SKEDWIZ_PROGRAM));
  ASSERT_TRUE(program.pane().WaitForText(" (Drive:\\directory\\):")) << program.Screen();
  program.Answer(program.path() + "/missing/");
  // No key is pressed: the run ends by itself.
  EXPECT_EQ(program.WaitForEnd(), 1) << program.Screen();
  EXPECT_TRUE(program.pane().WaitForText("Path not found in module SKEDWIZ  at address 1F3A:02C4"))
      << program.Screen();
  EXPECT_EQ(program.Screen().find("Hit any key"), std::string::npos) << program.Screen();
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

}  // namespace
}  // namespace skedwiz
