// The Windows program under Wine with its answers piped in writes the same
// event file, byte for byte, as the Linux program given the same answers.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

// The answers after the folder question, as the operator's script gives them.
struct PipedCase {
  std::string what;
  std::string answers;
  std::string folder;  // under the run's folder, with no closing separator; "" the folder itself
  int exit_status;
  std::string report;  // a line of the failure report, "" for none
};

std::ostream& operator<<(std::ostream& out, const PipedCase& c) {
  return out << c.what;
}

// The session script's events with their closing answers: the calling one
// (Tue|Thu from 22:00 to 23:30, four errorlevels with one extension) and the
// short one (every day, receive-only with every flag off, no errorlevels).
std::string Answered(const EventScript& event, bool write, bool another) {
  return Typed(EventQuestions({event, write, another}));
}
const std::string kReceiveOnly = Typed(ShortEvent().questions);

std::string Folder(const std::string& base, const std::string& folder, char separator) {
  std::string path = base;
  if (!folder.empty()) path += separator + folder;
  return path + separator;
}

class WindowsProgramPiped : public ::testing::TestWithParam<PipedCase> {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
  }
  std::optional<WineSetup> setup_;
};

TEST_P(WindowsProgramPiped, WritesTheFileTheLinuxProgramWrites) {
  const PipedCase& c = GetParam();
  TempFolder on_linux;
  TempFolder on_windows;
  const ProgramRun linux_run = RunToEnd({.folder = on_linux.path()},
                                        Folder(on_linux.path(), c.folder, '/') + "\n" + c.answers);
  const ProgramRun windows_run =
      RunUnderWine(*setup_, {.folder = on_windows.path()},
                   Folder(WindowsPathOf(on_windows.path()), c.folder, '\\') + "\n" + c.answers);

  EXPECT_EQ(linux_run.exit_status, c.exit_status) << linux_run.output;
  EXPECT_EQ(windows_run.exit_status, c.exit_status) << windows_run.output;
  const std::string linux_file = on_linux.EventFilePath();
  const std::string windows_file = on_windows.EventFilePath();
  ASSERT_EQ(FileExists(windows_file), FileExists(linux_file));
  if (FileExists(linux_file)) {
    EXPECT_EQ(ReadFileBytes(windows_file), ReadFileBytes(linux_file));
  }
  if (c.report.empty()) return;
  EXPECT_NE(linux_run.output.find(c.report), std::string::npos) << linux_run.output;
  EXPECT_NE(windows_run.output.find(c.report), std::string::npos) << windows_run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, WindowsProgramPiped,
    ::testing::Values(
        PipedCase{"road of one event", Answered(CallingEvent(), true, false), "", 0, ""},
        PipedCase{"receive only, twice",
                  Answered(ShortEvent(), true, true) + Answered(ShortEvent(), true, false), "", 0,
                  ""},
        PipedCase{"declined", Answered(ShortEvent(), false, false), "", 0, ""},
        PipedCase{"missing folder", kReceiveOnly, "missing", 1,
                  "Path not found in module SKEDWIZ  at address "},
        PipedCase{"end of input", Answered(CallingEvent(), true, true) + "Tue", "", 1,
                  "Input past end of file in module SKEDWIZ  at address "}),
    [](const ::testing::TestParamInfo<PipedCase>& info) {
      return testing::TestName(info.param.what);
    });

}  // namespace
}  // namespace skedwiz::testing
