// A storm of window changes while characters of several bytes are typed a
// byte at a time, then a termination: the screen (read by the emulator) shows
// the answer whole, and the terminal's settings and the event file are as they
// must be.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "support/vterm_oracle.h"

namespace skedwiz {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// The locale the started program finds in its environment.
struct Utf8Locale {
  Utf8Locale() { setenv("LC_ALL", "C.UTF-8", 1); }
  ~Utf8Locale() { unsetenv("LC_ALL"); }
};

// A run in a terminal with one event confirmed, the days of the next asked.
struct ConfirmedRun {
  TempFolder folder;
  std::string event_file = folder.EventFilePath();
  std::string expected_file = reliability::kOldLines + testing::CallingEvent().line;
  testing::TerminalProgram program;
  std::string settings;

  void Start() {
    WriteFileBytes(event_file, reliability::kOldFile);
    settings = testing::TerminalSettings(program.pty.program_fd());
    testing::StartInTerminal(program, folder.path());
    ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kFolder));
    const std::vector<testing::Question> questions =
        testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent(), true, true}});
    program.pty.Type(testing::Typed(questions, "\r"));
    ASSERT_TRUE(WaitForConfirmedLine());
    ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kDays));
  }

  // Watches the screen until the file holds the line; false at the deadline.
  bool WaitForConfirmedLine() {
    const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
    while (ReadFileBytes(event_file) != expected_file) {
      if (testing::MillisecondsUntil(deadline) == 0) return false;
      testing::Pump(program, 5);
    }
    return true;
  }

  // The end after SIGTERM: status, file, settings and screen modes.
  void ExpectEndedByTermination() {
    ASSERT_TRUE(testing::WaitForTerminalExit(program, ""));
    EXPECT_EQ(program.exit_status, 128 + SIGTERM);
    EXPECT_EQ(ReadFileBytes(event_file), expected_file);
    EXPECT_EQ(testing::TerminalSettings(program.pty.program_fd()), settings);
    const testing::TerminalModes modes = program.watch.Modes();
    EXPECT_TRUE(modes.whole_region);
    EXPECT_TRUE(modes.cursor_visible);
  }
};

TEST(ResizeStorm, AResizeStormWhileACharacterIsTypedByteByByteKeepsTheAnswer) {
  const Utf8Locale locale;
  ConfirmedRun run;
  testing::TerminalProgramGuard guard{run.program};
  ASSERT_NO_FATAL_FAILURE(run.Start());
  // "Sé€" typed a byte at a time, the window changing size between the bytes.
  const std::string typed = "S\xc3\xa9\xe2\x82\xac";
  const std::vector<std::pair<int, int>> sizes = {{30, 100}, {25, 80}, {40, 120}, {25, 80}};
  for (std::size_t i = 0; i < typed.size(); ++i) {
    for (const auto& [rows, columns] : sizes) {
      run.program.pty.Resize(rows, columns);
      run.program.watch.Resize(rows, columns);
    }
    run.program.pty.Type(typed.substr(i, 1));
  }
  ASSERT_TRUE(testing::WaitForShown(run.program,
                                    std::string(testing::prompt::kDays) + "S\xc3\xa9\xe2\x82\xac"))
      << run.program.watch.Text();
  kill(run.program.pid, SIGTERM);
  run.ExpectEndedByTermination();
}

}  // namespace
}  // namespace skedwiz
