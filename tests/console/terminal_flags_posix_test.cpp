// The terminal's open file description is the shell's too: whatever ends the
// program, even a SIGKILL right behind the signal that began its end, leaves
// the description's flags as they were (a shell whose terminal turned
// non-blocking fails its next read).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::TempFolder;

bool IsNonBlocking(int fd) {
  return (fcntl(fd, F_GETFL) & O_NONBLOCK) != 0;
}

struct EndCase {
  const char* what;
  int signal_number;
  // What the program shows once it has acted on the signal and waits (or
  // nothing, when it ends on its own).
  std::string waits_at;
};

TEST(TerminalFlags, StayAsFoundWhenAKillFollowsTheEndingSignal) {
  const std::vector<EndCase> cases = {
      {"termination", SIGTERM, ""},
      {"hang-up", SIGHUP, ""},
      // The key wait after an interruption: the kill finds the program there.
      {"interrupt", SIGINT, "Hit any key to return to system"},
  };
  for (const EndCase& row : cases) {
    SCOPED_TRACE(row.what);
    TempFolder folder;
    testing::TerminalProgram program;
    testing::TerminalProgramGuard guard{program};
    const int shared = program.pty.program_fd();
    ASSERT_FALSE(IsNonBlocking(shared));
    testing::StartInTerminal(program, folder.path());
    ASSERT_TRUE(testing::WaitForCursorAfter(program, testing::prompt::kFolder));
    kill(program.pid, row.signal_number);
    // The flags are looked at as often as possible from the signal on, until
    // the program has ended or waits, or they changed; then it is killed.
    bool changed = false;
    const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
    while (!changed && testing::MillisecondsUntil(deadline) > 0) {
      changed = IsNonBlocking(shared);
      if (testing::Reap(program.pid, false)) break;
      testing::ReadTerminal(program, 0);
      if (!row.waits_at.empty() && program.output.find(row.waits_at) != std::string::npos) break;
    }
    testing::Kill(program.pid);
    EXPECT_FALSE(changed) << "the terminal was made non-blocking while the program ended";
    EXPECT_FALSE(IsNonBlocking(shared)) << "the killed program left the terminal non-blocking";
  }
}

}  // namespace
}  // namespace skedwiz
