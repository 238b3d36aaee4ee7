// Every signal whose default action ends the process, sent after a confirmed
// line while the program waits at the add-another question, in a real terminal
// (a pseudo-terminal that is the program's controlling terminal) and through
// pipes. The confirmed line is in the file byte for byte, the terminal is given
// back as it was (settings, scroll region, cursor), and the exit status is
// 128 + the signal's number (130 for SIGINT, which also shows "*Break*").
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "reliability/interruption_points.h"
#include "reliability/sweep.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using reliability::Note;
using testing::Question;
using testing::ReadFileBytes;
using testing::Shown;
using testing::TempFolder;
using testing::WriteFileBytes;

namespace prompt = testing::prompt;

// The platform's signals whose default action ends the process, but for
// SIGKILL and SIGSTOP (no program can catch them), SIGXFSZ (the event file
// turns a file-size limit into a failed write) and the faults (SIGSEGV and the
// like end the program at once after an emergency restore).
std::vector<int> EndingSignals() {
  std::vector<int> signals = {
      SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
      SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
#ifdef SIGPOLL
      SIGPOLL,
#endif
#ifdef SIGPWR
      SIGPWR,
#endif
#ifdef SIGSTKFLT
      SIGSTKFLT,
#endif
  };
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    signals.push_back(signal_number);
  return signals;
}

int ExpectedStatus(int signal_number) {
  return 128 + signal_number;  // SIGINT is 2: 130, the status of Ctrl+C
}

std::string Name(int signal_number) {
  const char* name = sigabbrev_np(signal_number);
  if (name != nullptr) return std::string("SIG") + name;
  return "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
}

// A folder whose event file holds the old lines, and the answers of a session
// up to the add-another question of one written event, the last one left out.
struct SignalSetup {
  TempFolder folder;
  std::string path = folder.EventFilePath();
  std::string answers;
  SignalSetup() {
    WriteFileBytes(path, reliability::kOldFile);
    const std::vector<Question> questions =
        testing::SessionQuestions(folder.Answer(), {{testing::CallingEvent()}});
    answers = testing::AnswersBefore(questions, questions.size() - 1);
  }
};

std::string ExpectedFile() {
  return reliability::kOldLines + testing::CallingEvent().line;
}

std::string SignalInTerminal(int signal_number) {
  const SignalSetup setup;
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, setup.folder.path());
  // Once the folder is asked the keyboard is raw: the other answers can come at once.
  if (!testing::WaitForCursorAfter(program, prompt::kFolder)) return "no folder question";
  program.pty.Type(setup.answers + "y");
  if (!testing::WaitForCursorAfter(program, std::string(prompt::kAddAnother) + "y"))
    return "the add-another question was never asked; the cursor row holds " +
           Shown(program.watch.BeforeCursor());
  kill(program.pid, signal_number);
  const bool breaks = signal_number == SIGINT;
  std::string problems;
  if (breaks && !testing::WaitForShown(program, "Hit any key to return to system"))
    Note(problems, "no key wait after SIGINT");
  if (!testing::WaitForTerminalExit(program, breaks ? "x" : ""))
    return problems + " the program did not end";
  if (program.exit_status != ExpectedStatus(signal_number))
    Note(problems, "exit status " + std::to_string(program.exit_status.value_or(-1)));
  reliability::CheckFileHolds(problems, setup.path, ExpectedFile());
  Note(problems, testing::NotGivenBack(program));
  return problems;
}

std::string SignalThroughPipes(int signal_number) {
  const SignalSetup setup;
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  testing::StartProgram(program, {.folder = setup.folder.path()});
  testing::Type(program, setup.answers + "y");
  if (!testing::WaitForOutput(program, prompt::kAddAnother))
    return "the add-another question was never asked; output " + Shown(program.output);
  kill(program.pid, signal_number);
  if (!testing::WaitForExit(program)) return "the program did not end after the signal";
  std::string problems;
  if (program.exit_status != ExpectedStatus(signal_number))
    Note(problems, "exit status " + std::to_string(program.exit_status.value_or(-1)));
  const bool breaks = program.output.find("*Break*") != std::string::npos;
  if (breaks != (signal_number == SIGINT)) Note(problems, breaks ? "a *Break*" : "no *Break*");
  reliability::CheckFileHolds(problems, setup.path, ExpectedFile());
  return problems;
}

template <typename Check>
void Sweep(const std::vector<int>& signals, Check check) {
  const std::vector<std::string> problems = reliability::RunSweep(signals, check);
  for (std::size_t i = 0; i < signals.size(); ++i)
    EXPECT_TRUE(problems[i].empty()) << Name(signals[i]) << ": " << problems[i];
}

TEST(EndingSignalSweep, EverySignalInATerminalKeepsTheLineAndGivesTheTerminalBack) {
  Sweep(EndingSignals(), SignalInTerminal);
}

TEST(EndingSignalSweep, EverySignalThroughPipesKeepsTheLine) {
  // With the transcript on a pipe SIGPIPE is ignored: a reader that goes away
  // shows as a failed write (the broken-output tests).
  std::vector<int> signals;
  for (const int signal_number : EndingSignals())
    if (signal_number != SIGPIPE) signals.push_back(signal_number);
  Sweep(signals, SignalThroughPipes);
}

// A signal ignored when the program starts (as nohup does) stays ignored: the
// run goes on to its normal end.
TEST(EndingSignalSweep, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal_number : {SIGUSR1, SIGQUIT, SIGALRM}) {
    SCOPED_TRACE(Name(signal_number));
    const SignalSetup setup;
    testing::PipedProgram program;
    testing::ProgramGuard guard{program};
    // The child inherits the ignoring; the test takes its own action back at once.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction old = {};
    sigaction(signal_number, &ignore, &old);
    testing::StartProgram(program, {.folder = setup.folder.path()});
    sigaction(signal_number, &old, nullptr);
    testing::Type(program, setup.answers);
    ASSERT_TRUE(testing::WaitForOutput(program, prompt::kAddAnother)) << Shown(program.output);
    kill(program.pid, signal_number);
    testing::Type(program, "n\n");
    testing::CloseInput(program);
    ASSERT_TRUE(testing::WaitForExit(program));
    EXPECT_EQ(program.exit_status, 0);
    EXPECT_EQ(ReadFileBytes(setup.path), ExpectedFile());
  }
}

}  // namespace
}  // namespace skedwiz
