// Every question of a whole event, answered in a real terminal (a
// pseudo-terminal that is the program's controlling terminal), and the run
// ended there: by Ctrl+C, SIGINT, SIGHUP and SIGTERM. Whatever the question,
// every confirmed line is in the event file byte for byte, the exit status
// tells how the run ended, and the terminal is given back as it was: the same
// settings, the scroll region the whole terminal, the cursor visible.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "reliability/sweep.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using reliability::ExpectedFile;
using reliability::InterruptionPoint;
using reliability::Note;
using testing::Question;
using testing::Shown;
using testing::TempFolder;
using testing::TerminalProgram;
using testing::WriteFileBytes;

namespace prompt = testing::prompt;

// What stands before the cursor while the program waits for the answer. The
// errorlevel questions share their prompt; the tag name in front tells them apart.
std::string ShownBeforeAnswer(const std::vector<Question>& questions, std::size_t index) {
  const std::string asked(questions[index].prompt);
  if (asked != prompt::kLevel && asked != prompt::kExtension) return asked;
  int tag = 0;
  for (std::size_t i = 0; i <= index; ++i) {
    if (questions[i].prompt == prompt::kTagCount) tag = 0;
    if (questions[i].prompt == prompt::kLevel) ++tag;
  }
  return "E" + std::to_string(tag) + "=" + asked;
}

enum class Ending { kCtrlC, kSigint, kSighup, kSigterm };

struct Way {
  Ending ending;
  int exit_status;
  bool breaks;  // "*Break*" after the typed text, then the key wait
};

void End(TerminalProgram& program, const Way& way) {
  switch (way.ending) {
    case Ending::kCtrlC:
      program.pty.Type("\x03");
      return;
    case Ending::kSigint:
      kill(program.pid, SIGINT);
      return;
    case Ending::kSighup:
      kill(program.pid, SIGHUP);
      return;
    case Ending::kSigterm:
      kill(program.pid, SIGTERM);
      return;
  }
}

// Answers question by question, each once the program shows it; at the point,
// types a key of an answer it does not end, and ends the run.
std::string EndInTerminalAt(const InterruptionPoint& point, const Way& way) {
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  WriteFileBytes(path, reliability::kOldFile);
  std::vector<Question> questions = point.questions;
  questions.front().answer = folder.Answer();
  TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, folder.path());
  for (std::size_t i = 0; i < point.index; ++i) {
    if (!testing::WaitForCursorAfter(program, ShownBeforeAnswer(questions, i)))
      return "question " + std::to_string(i) + " never asked; the cursor row holds " +
             Shown(program.watch.BeforeCursor());
    program.pty.Type(questions[i].answer + "\r");
  }
  const std::string at_point = ShownBeforeAnswer(questions, point.index);
  if (!testing::WaitForCursorAfter(program, at_point))
    return "the question was never asked; the cursor row holds " +
           Shown(program.watch.BeforeCursor());
  program.pty.Type("y");
  if (!testing::WaitForCursorAfter(program, at_point + "y")) return "the key was not shown";
  End(program, way);
  std::string problems;
  if (way.breaks) {
    if (!testing::WaitForShown(program, at_point + "y*Break*"))
      Note(problems, "no *Break* after the typed key");
    if (!testing::WaitForShown(program, "Hit any key to return to system"))
      Note(problems, "no key wait");
  }
  if (!testing::WaitForTerminalExit(program, way.breaks ? "x" : ""))
    return problems + " the program did not end";
  if (program.exit_status != way.exit_status)
    Note(problems, "exit status " + std::to_string(program.exit_status.value_or(-1)));
  if (!way.breaks && program.watch.sent().find("Hit any key") != std::string::npos)
    Note(problems, "a key wait after a hang-up or termination");
  reliability::CheckFileHolds(problems, path, ExpectedFile(point));
  Note(problems, testing::NotGivenBack(program));
  return problems;
}

void Sweep(const Way& way) {
  const std::vector<InterruptionPoint> points = reliability::InterruptionPoints();
  const std::vector<std::string> problems = reliability::RunSweep(
      points, [&](const InterruptionPoint& point) { return EndInTerminalAt(point, way); });
  for (std::size_t i = 0; i < points.size(); ++i)
    EXPECT_TRUE(problems[i].empty()) << points[i].name << ": " << problems[i];
}

TEST(TerminalInterruptionSweep, CtrlCAtEveryQuestion) {
  Sweep({Ending::kCtrlC, 130, true});
}

TEST(TerminalInterruptionSweep, SigintAtEveryQuestion) {
  Sweep({Ending::kSigint, 130, true});
}

TEST(TerminalInterruptionSweep, SighupAtEveryQuestion) {
  Sweep({Ending::kSighup, 128 + SIGHUP, false});
}

TEST(TerminalInterruptionSweep, SigtermAtEveryQuestion) {
  Sweep({Ending::kSigterm, 128 + SIGTERM, false});
}

// The parser of the modes that the checks above rely on.
TEST(TerminalModesAfter, FollowsTheLastRegionAndCursorSequences) {
  struct Case {
    const char* bytes;
    bool whole_region;
    bool cursor_visible;
  };
  const Case cases[] = {
      {"", true, true},
      {"\x1b[3;18r", false, true},
      {"\x1b[3;18rabc\x1b[r", true, true},
      {"\x1b[3;18r\x1b[1;25r", true, true},
      {"\x1b[?25l", true, false},
      {"\x1b[?25l\x1b[5;1H\x1b[?25h", true, true},
      {"\x1b[?25l\x1b[3;18r\x1b"
       "c",
       true, true},
      {"\x1b[2J\x1b[3;18r\x1b[?25l\x1b[?25h", false, true},
      // Left-out and zero parameters are the region's defaults.
      {"\x1b[3;18r\x1b[;r", true, true},
      {"\x1b[3;18r\x1b[1r", true, true},
      {"\x1b[3;18r\x1b[0;0r", true, true},
      {"\x1b[3;18r\x1b[;25r", true, true},
      {"\x1b[1;24r", false, true},
      {"\x1b[2;25r", false, true},
      // A private mode ending in r is not the region.
      {"\x1b[3;18r\x1b[?1r", false, true},
  };
  for (const Case& c : cases) {
    const testing::TerminalModes modes = testing::ModesAfter(c.bytes, 25);
    EXPECT_EQ(modes.whole_region, c.whole_region) << Shown(c.bytes);
    EXPECT_EQ(modes.cursor_visible, c.cursor_visible) << Shown(c.bytes);
  }
}

}  // namespace
}  // namespace skedwiz
