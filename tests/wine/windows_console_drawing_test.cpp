// The drawing into the console's buffer, tested on a console: the Windows
// build's tests of it (tests/windows/console_drawing_windows.cpp) need one,
// and a program under Wine gets a console only on a terminal, so they run
// here in a tmux pane, their report written to a file.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

constexpr char kDrawingTests[] = "tests/windows/console_drawing_tests.exe";

TEST(WindowsConsoleDrawing, PassesOnTheConsoleOfATerminal) {
  const std::optional<WineSetup> setup = FindWineSetup();
  if (const std::string why = WhyNoWindowsProgram(setup, kDrawingTests); !why.empty())
    GTEST_SKIP() << why;
  ProgramInPane tests(80, 25, WineCommand(*setup, kDrawingTests) + " > report.txt");
  WaitForWineStart(tests, [&] { return HasWrittenTo(tests.path() + "/report.txt"); });
  const int status = tests.WaitForEnd();
  const std::string report = ReadFileBytes(tests.path() + "/report.txt");
  EXPECT_EQ(status, 0) << report << tests.Screen();
  // Every test ran: none skipped for want of a console.
  EXPECT_NE(report.find("[  PASSED  ]"), std::string::npos) << report;
  EXPECT_EQ(report.find("SKIPPED"), std::string::npos) << report;
}

}  // namespace
}  // namespace skedwiz::testing
