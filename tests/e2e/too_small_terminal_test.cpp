// The whole program in a terminal too small for its screen, from the start:
// the question being asked, and after Ctrl+C "*Break*" and the key wait, are
// shown under the message, laid out by the program (the emulator's autowrap is
// off), and a key ends the run with the terminal given back.
#include <gtest/gtest.h>

#include <string>

#include "support/program_run.h"

namespace skedwiz {
namespace {

TEST(TooSmallTerminal, CtrlCShowsBreakAndTheKeyWaitUnderTheMessage) {
  testing::TempFolder folder;
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  program.pty.Resize(12, 40);
  program.watch.Resize(12, 40);
  program.watch.oracle().Feed("\x1b[?7l");
  testing::StartInTerminal(program, folder.path());
  ASSERT_TRUE(testing::WaitForShown(program, "(Drive:\\directory\\):")) << program.watch.Text();
  program.pty.Type("\x03");
  ASSERT_TRUE(testing::WaitForShown(program, "Hit any key to return to system"))
      << program.watch.Text();
  EXPECT_EQ(program.watch.oracle().Row(1).substr(0, 36), "SKEDWIZ needs a terminal of at least");
  EXPECT_NE(program.watch.Text().find("(Drive:\\directory\\):*Break*"), std::string::npos)
      << program.watch.Text();
  ASSERT_TRUE(testing::WaitForTerminalExit(program, "x"));
  EXPECT_EQ(program.exit_status, 130);
  EXPECT_EQ(testing::NotGivenBack(program), "");
}

}  // namespace
}  // namespace skedwiz
