// The Windows program under Wine appends to an existing event file exactly as
// the Linux program does: after a line without its end, over an end-of-file
// marker and its padding, past a marker followed by text, and into a file
// whose name differs in letter case.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

using namespace std::string_literals;

struct ExistingCase {
  std::string what;
  std::string name;  // the file's name in the folder
  std::string bytes;
};

std::ostream& operator<<(std::ostream& out, const ExistingCase& c) {
  return out << c.what;
}

class WindowsProgramOnAnExistingFile : public ::testing::TestWithParam<ExistingCase> {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
  }
  std::optional<WineSetup> setup_;
};

// One short event, written, no other.
std::string Answers() {
  return Typed(EventQuestions({ShortEvent(), true, false}));
}

TEST_P(WindowsProgramOnAnExistingFile, EndsAsTheLinuxProgramsFile) {
  const ExistingCase& c = GetParam();
  TempFolder on_linux;
  TempFolder on_windows;
  WriteFileBytes(on_linux.path() + "/" + c.name, c.bytes);
  WriteFileBytes(on_windows.path() + "/" + c.name, c.bytes);
  const ProgramRun linux_run =
      RunToEnd({.folder = on_linux.path()}, on_linux.path() + "/\n" + Answers());
  const ProgramRun windows_run =
      RunUnderWine(*setup_, {.folder = on_windows.path()},
                   WindowsPathOf(on_windows.path()) + "\\\n" + Answers());
  EXPECT_EQ(linux_run.exit_status, 0) << linux_run.output;
  EXPECT_EQ(windows_run.exit_status, 0) << windows_run.output;
  EXPECT_EQ(ReadFileBytes(on_windows.path() + "/" + c.name),
            ReadFileBytes(on_linux.path() + "/" + c.name));
  EXPECT_NE(ReadFileBytes(on_windows.path() + "/" + c.name).find(ShortEvent().line),
            std::string::npos);
  EXPECT_FALSE(c.name != "binkley.evt" && FileExists(on_windows.EventFilePath()));
}

INSTANTIATE_TEST_SUITE_P(
    Files, WindowsProgramOnAnExistingFile,
    ::testing::Values(
        ExistingCase{"whole lines", "binkley.evt", "Event All 0:00 06:00\r\n"},
        ExistingCase{"last line without its end", "binkley.evt", "Event All 0:00 06:00"},
        ExistingCase{"end marker with padding", "binkley.evt",
                     "Event All 0:00 06:00\r\n\x1a\x1a\0\0   \r\n"s + std::string(600, '\x1a')},
        ExistingCase{"end marker before text", "binkley.evt",
                     "Event All 0:00 06:00\r\n\x1aold text\r\n"},
        ExistingCase{"name in capitals", "BINKLEY.EVT", "Event Sun 1:00 2:00\r\n"}),
    [](const ::testing::TestParamInfo<ExistingCase>& info) {
      return testing::TestName(info.param.what);
    });

}  // namespace
}  // namespace skedwiz::testing
