// A transcript the device refuses to take (a full device, a terminal that has
// gone away under a plain transcript): said once on standard error, and the
// questions are asked and answered as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/pty.h"

namespace skedwiz {
namespace {

using testing::PseudoTerminal;
using testing::TypedConsole;

// Standard error into a pipe while the object lives; what came, once restored.
class CapturedStandardError {
 public:
  CapturedStandardError() {
    int fds[2];
    EXPECT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
    read_fd_ = fds[0];
    saved_ = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
  }
  ~CapturedStandardError() { Restore(); }
  CapturedStandardError(const CapturedStandardError&) = delete;
  CapturedStandardError& operator=(const CapturedStandardError&) = delete;

  std::string Restore() {
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    char bytes[512];
    for (ssize_t n; (n = read(read_fd_, bytes, sizeof bytes)) > 0;)
      text_.append(bytes, static_cast<std::size_t>(n));
    return text_;
  }

 private:
  int read_fd_ = -1;
  int saved_ = -1;
  std::string text_;
};

struct FailingOutput {
  std::string name;
  // Opens the device the transcript goes to; returns its descriptor.
  std::function<int(PseudoTerminal&)> open;
  std::string reason;
};

constexpr TerminalSetup kTranscript{InputMode::kStream, OutputMode::kTranscript, 0, 0,
                                    CharacterSet::kAscii};

TEST(TranscriptFailure, SaidOnceAndTheAnswersStillRead) {
  const std::vector<FailingOutput> cases = {
      {"a full device", [](PseudoTerminal&) { return open("/dev/full", O_WRONLY | O_CLOEXEC); },
       "No space left on device"},
      // The terminal's other side closed: every write gives EIO.
      {"a terminal hung up",
       [](PseudoTerminal& pty) {
         pty.HangUp();
         return dup(pty.program_fd());
       },
       "Input/output error"},
  };
  for (const FailingOutput& row : cases) {
    SCOPED_TRACE(row.name);
    PseudoTerminal pty(25, 80);
    const int output_fd = row.open(pty);
    ASSERT_GE(output_fd, 0);
    CapturedStandardError error;
    std::string first;
    std::string second;
    {
      TypedConsole console("Tue\nThu\n", kTranscript, output_fd);
      first = AskText(console, "First", QuestionMark::kShown);
      second = AskText(console, "Second", QuestionMark::kShown);
      EXPECT_TRUE(ConsoleOutputFailed(console));
    }
    close(output_fd);
    EXPECT_EQ(first, "Tue");
    EXPECT_EQ(second, "Thu");
    EXPECT_EQ(error.Restore(), "skedwiz: standard output: " + row.reason + "\n");
  }
}

// A transcript that is taken whole is no failure.
TEST(TranscriptFailure, NoneWhileTheDeviceTakesIt) {
  testing::TranscriptFile file;
  CapturedStandardError error;
  {
    TypedConsole console("Tue\n", kTranscript, file.fd());
    EXPECT_EQ(AskText(console, "First", QuestionMark::kShown), "Tue");
    EXPECT_FALSE(ConsoleOutputFailed(console));
  }
  EXPECT_EQ(error.Restore(), "");
  EXPECT_EQ(file.Text(), "First? Tue\n");
}

}  // namespace
}  // namespace skedwiz
