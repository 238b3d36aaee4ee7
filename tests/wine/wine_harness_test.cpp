// The harness for whole-program tests of the Windows build under Wine, proved
// with a small Windows program that takes the console as the program does and
// shows what arrives.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

// Runs one probe program of the Windows build under Wine two ways, through pipes with RunUnderWine
// and in a tmux pane with WineCommand, and checks the exit status, output and terminal settings
// that come back. The pane tests first call WaitForWineStart, which may restart the probe, and
// send no key until its first row is up. The fixture looks up the Wine setup before each test and
// skips the test when there is none.
constexpr char kProbe[] = "tests/windows/console_probe.exe";

class UnderWine : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so the bodies can dereference setup_ without
  // a check.
  void SetUp() override {
    setup_ = FindWineSetup();
    if (!setup_) GTEST_SKIP() << "no Windows build with its Wine prefix (make windows)";
  }
  std::optional<WineSetup> setup_;
};

TEST_F(UnderWine, APipedProgramReadsItsInputToTheEndInItsFolder) {
  TempFolder folder;
  // The first input line ends in CR LF and the second in LF alone; neither may leave a stray CR
  // inside the brackets.
  const ProgramRun run = RunUnderWine(*setup_, {.folder = folder.path(), .arguments = {"status"}},
                                      "abc\r\ndef\n", kProbe);
  EXPECT_EQ(run.exit_status, 3) << run.output;
  EXPECT_EQ(run.output, "plain\r\n[abc]\r\n[def]\r\n");
  EXPECT_EQ(ReadFileBytes(folder.path() + "/status"), "3\r\n");
}

TEST_F(UnderWine, AProgramGetsItsHostPathsOnDriveZ) {
  TempFolder folder;
  // The run's folder is the root, so the file turns up in the temporary folder only if the Z: path
  // leads there.
  const ProgramRun run = RunUnderWine(
      *setup_, {.folder = "/", .arguments = {WindowsPathOf(folder.path() + "/status")}}, "",
      kProbe);
  EXPECT_EQ(run.exit_status, 3) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.path() + "/status"), "3\r\n");
}

// Each key is pressed once the one before it has shown, as an operator types.
TEST_F(UnderWine, AProgramInAPaneGetsAConsoleOfTheTerminal) {
  ProgramInPane probe(80, 25, WineCommand(*setup_, kProbe));
  WaitForWineStart(probe, [&] { return ShowsAnything(probe); });
  ASSERT_TRUE(probe.pane().WaitForRow(1, "probe size 25x80 raw")) << probe.Screen();
  EXPECT_EQ(probe.pane().Rows().front(), "probe size 25x80 raw");
  struct Case {
    std::string key;  // a tmux key name, or text typed as it stands
    bool typed;
    std::string shown;
  };
  // Backspace must arrive as 7f and Ctrl+H as 08, so the two stay distinct.
  const std::vector<Case> cases = {
      {"a", true, "keys 61"},         {"Enter", false, "keys 0d"},
      {"BSpace", false, "keys 7f"},   {"C-h", false, "keys 08"},
      {"C-u", false, "keys 15"},      {"Up", false, "keys 1b 5b 41"},
      {"F1", false, "keys 1b 4f 50"}, {"F5", false, "keys 1b 5b 31 35 7e"},
      {"M-x", false, "keys 1b 78"},   {"\xc3\xa9", true, "keys c3 a9"},
  };
  // Row 1 holds the size line, so the ten keys report on rows 2 to 11.
  int row = 2;
  for (const Case& c : cases) {
    if (c.typed)
      probe.pane().Type(c.key);
    else
      probe.pane().Press(c.key);
    EXPECT_TRUE(probe.pane().WaitForRow(row, c.shown)) << c.key << "\n" << probe.Screen();
    ++row;
  }
  probe.pane().Type("q");
  EXPECT_EQ(probe.WaitForEnd(), 0) << probe.Screen();
  EXPECT_TRUE(probe.pane().WaitForText("modes given back")) << probe.Screen();
  EXPECT_EQ(probe.SettingsAfter(), probe.SettingsBefore());
}

TEST_F(UnderWine, CtrlCInAPaneInterruptsTheProgram) {
  ProgramInPane probe(80, 25, WineCommand(*setup_, kProbe));
  WaitForWineStart(probe, [&] { return ShowsAnything(probe); });
  ASSERT_TRUE(probe.pane().WaitForRow(1, "probe size")) << probe.Screen();
  probe.pane().Press("C-c");
  EXPECT_TRUE(probe.pane().WaitForRow(2, "interrupted")) << probe.Screen();
  EXPECT_EQ(probe.WaitForEnd(), 130) << probe.Screen();
  EXPECT_TRUE(probe.pane().WaitForText("modes given back")) << probe.Screen();
  EXPECT_EQ(probe.SettingsAfter(), probe.SettingsBefore());
}

}  // namespace
}  // namespace skedwiz::testing
