// The commands that read event files (--check, --week), of the Windows
// program under Wine and of the Linux program on the same file: the same
// report and chart (Windows ends their lines with CR LF), the same exit
// status.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/program_run.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

// One command line run by both programs; what labels the case in failure messages and, through
// TestName, in the test's name.
struct CommandCase {
  std::string what;
  std::string file;  // the event file's bytes
  std::vector<std::string> arguments;
  // Expected of each program separately, so two runs that agree on a wrong status still fail.
  int exit_status;
};

std::ostream& operator<<(std::ostream& out, const CommandCase& c) {
  return out << c.what;
}

// Drops every CR, not just those before LF. It is applied to the Windows output alone, so a CR in
// the Linux output would show up as a difference.
std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

class WindowsCommands : public ::testing::Test {
 protected:
  // GoogleTest does not run the test body after a skip here. The bodies dereference setup_ without
  // a check and rely on that.
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
  }
  std::optional<WineSetup> setup_;
};

// Adds the parameter to the shared fixture, so that the plain TEST_F below can use WindowsCommands
// without one.
class WindowsCommandOnAFile : public WindowsCommands,
                              public ::testing::WithParamInterface<CommandCase> {};

// Both programs run in turn in the same folder on a file written once, so the Linux run must leave
// it unchanged for the comparison to hold. The usage cases get an empty file there that their
// arguments do not name.
TEST_P(WindowsCommandOnAFile, ReportAsTheLinuxProgramDoes) {
  const CommandCase& c = GetParam();
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), c.file);
  std::vector<std::string> command = {SKEDWIZ_PROGRAM};
  command.insert(command.end(), c.arguments.begin(), c.arguments.end());
  const ProgramRun linux_run = RunToEnd(ProgramOptions{folder.path(), {}, ""}, "", command);
  const ProgramRun windows_run =
      RunUnderWine(*setup_, {.folder = folder.path(), .arguments = c.arguments}, "");
  EXPECT_EQ(linux_run.exit_status, c.exit_status) << linux_run.output;
  EXPECT_EQ(windows_run.exit_status, c.exit_status) << windows_run.output;
  EXPECT_EQ(WithoutCarriageReturns(windows_run.output), linux_run.output);
}

const std::string kGoodLines =
    "Event All 0:00 06:00\r\nEvent Tue|Thu 22:00 23:30 C M L>0 B D A=60 T=2,10 X\r\n";

// Escape sequences, C1 controls and broken UTF-8 in the fields the reports show.
const std::string kHostileLines =
    "Event All 0:00 1:00 L\x1b]2;PWNED\x07 E4=1,\x1b[2J\r\n"
    "Event Mon\x1b" "c 1:00 2:00\r\n"
    "Event Tue 2:00 3:00 \x9b" "31m\r\n"
    "Event Thu 4:00 5:00 B\x1b]52;c;SGk=\x07 E5=2,\xc2\x9b\xff\r\n";

// The status depends on the command as well as the file: the hostile lines give 1 with --check but
// 0 with --week, and a refused command line gives 2. In the case past 32 bits, 4294967297 is 2^32
// + 1, which would turn into 1 if cut to 32 bits. The end marker "\x1a" is a literal of its own
// because the E of "Event" is a hex digit and would be read as part of the escape.
INSTANTIATE_TEST_SUITE_P(
    Files, WindowsCommandOnAFile,
    ::testing::Values(
        CommandCase{"check clean", kGoodLines, {"--check", "binkley.evt"}, 0},
        CommandCase{
            "check finding", kGoodLines + "Event Xyz 1:00 2:00\r\n", {"--check", "binkley.evt"}, 1},
        CommandCase{"check after end marker",
                    kGoodLines + "\x1a" + "Event All 1:00 2:00\r\n",
                    {"--check", "binkley.evt"},
                    1},
        CommandCase{"week", kGoodLines, {"--week", "binkley.evt"}, 0},
        CommandCase{"check hostile", kHostileLines, {"--check", "binkley.evt"}, 1},
        CommandCase{"week hostile", kHostileLines, {"--week", "binkley.evt"}, 0},
        CommandCase{"week numbers past 32 bits",
                    "Event All 1:00 2:00 T=2,99999999999 E1=4294967297\r\n",
                    {"--week", "binkley.evt"}, 0},
        CommandCase{"week forced late", kGoodLines + "Event Mon 1:00 2:00 F\r\n",
                    {"--week", "binkley.evt"}, 0},
        CommandCase{"check with its file after =", kGoodLines, {"--check=binkley.evt"}, 0},
        CommandCase{"usage", "", {"--week", "a", "b"}, 2},
        CommandCase{"unknown option", "", {"--bogus"}, 2},
        CommandCase{"option with a value it does not take", "", {"--help=yes"}, 2},
        CommandCase{"unknown short option among others", "", {"--check", "-xy"}, 2},
        CommandCase{"help", "", {"--help"}, 0}, CommandCase{"version", "", {"--version"}, 0}),
    [](const ::testing::TestParamInfo<CommandCase>& info) {
      // GoogleTest takes only letters, digits and underscores here, while the descriptions have
      // blanks and "=". The resulting names must also differ from one another.
      return testing::TestName(info.param.what);
    });

// An unreadable file gives 2, apart from the 1 of a file with findings. Only the start of the
// message is checked, up to the colon after the file name; the reason that follows is left open.
TEST_F(WindowsCommands, AMissingFileIsUnreadable) {
  TempFolder folder;
  const ProgramRun run =
      RunUnderWine(*setup_, {.folder = folder.path(), .arguments = {"--check", "missing.evt"}}, "");
  EXPECT_EQ(run.exit_status, 2) << run.output;
  EXPECT_NE(run.output.find("skedwiz: missing.evt: "), std::string::npos) << run.output;
}

}  // namespace
}  // namespace skedwiz::testing
