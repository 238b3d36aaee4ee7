// The whole program with its answers piped in and its transcript captured.
#include <gtest/gtest.h>
#include <signal.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::EventScript;
using testing::FileExists;
using testing::PipedProgram;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::SessionEvent;
using testing::TempFolder;
using testing::WriteFileBytes;

// One whole event: Tue|Thu from 22:00 to 23:30, the calling branch, four
// errorlevels with one extension.
const EventScript kRoad = testing::CallingEvent();
// Copied from kRoad, so it has to stay below it: objects at namespace scope in one file are
// initialised in the order they are defined.
const std::string kRoadLine = kRoad.line;

// A short event: every day, receive-only with every flag off, no errorlevels.
const EventScript kShort = testing::ShortEvent();
// Holds the answers to the event's own questions only. Tests that build their input by hand add
// the folder answer before it and the two closing answers after it.
const std::string kShortEvent = testing::Typed(kShort.questions);
const std::string kShortLine = kShort.line;

// The keys of a whole session: the folder answer, then each event with its
// two closing answers.
std::string Session(const std::string& folder_answer, const std::vector<SessionEvent>& passes) {
  // The two flags of a pass are the write answer, then the add-another answer: {kShort, false,
  // true} declines the line and asks for another event. A last pass that ends in true leaves the
  // program asking for an event the keys don't cover.
  return testing::Typed(testing::SessionQuestions(folder_answer, passes));
}

TEST(MainFlowPiped, RoadOfOneEventReachesTheFileAndTheTranscript) {
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, Session(folder.Answer(), {{kRoad, true, false}}));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kRoadLine);
  EXPECT_NE(run.output.find(testing::PreviewText(testing::CallingEvent())), std::string::npos)
      << run.output;
  // The answers come through a pipe, where no terminal echoes them, so this matches only if the
  // program itself writes the y and the n behind their questions.
  EXPECT_NE(run.output.find(std::string(testing::prompt::kWrite) + "y\n\n\n" +
                            std::string(testing::prompt::kAddAnother) + "n\n"),
            std::string::npos)
      << run.output;
}

TEST(MainFlowPiped, TranscriptStartsWithTheBannerAndTheFolderQuestion) {
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, Session(folder.Answer(), {{kShort, false, false}}));
  const std::string start =
      std::string(79, '*') + "\nThis program automates the creation of the BINKLEY.EVT file.\n";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  EXPECT_NE(run.output.find("Enter the complete path to BINKLEY.EVT including the trailing \\\n"
                            " (Drive:\\directory\\):" +
                            folder.Answer() + "\n"),
            std::string::npos);
  // A pipe gets plain text: one ESC byte anywhere would mean that screen control leaked into the
  // transcript.
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << "escape sequence in a transcript";
}

TEST(MainFlowPiped, EmptyFolderAnswerUsesTheCurrentFolder) {
  TempFolder folder;
  const ProgramRun run = RunToEnd({.folder = folder.path()}, Session("", {{kShort, true, false}}));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
}

TEST(MainFlowPiped, FolderWithoutItsClosingSeparatorIsJoinedAsTyped) {
  TempFolder folder;
  // The answer and the file name are joined with nothing between them: ".../BINK" gives
  // ".../BINKbinkley.evt", a file beside the usual one and not inside a folder BINK.
  const ProgramRun run = RunToEnd({.folder = folder.path()},
                                  Session(folder.path() + "/BINK", {{kShort, true, false}}));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFileBytes(folder.path() + "/BINKbinkley.evt"), kShortLine);
}

TEST(MainFlowPiped, MissingFolderEndsTheRunWithTheReportBeforeAnyQuestion) {
  TempFolder folder;
  // The event's answers follow the bad folder on purpose. Without them, a run that wrongly went on
  // asking would hit the end of its input and exit with 1 as well.
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, folder.path() + "/missing/\n" + kShortEvent);
  EXPECT_EQ(run.exit_status, 1);
  const std::size_t report = run.output.find("\nPath not found in module SKEDWIZ  at address ");
  ASSERT_NE(report, std::string::npos) << run.output;
  // 46 is the length of the text searched for, its leading line feed included. The ten characters
  // after it are four, a colon, four and a line feed, as in "1F3A:02C4\n".
  const std::string location = run.output.substr(report + 46, 10);
  EXPECT_EQ(location.size(), 10u);
  EXPECT_EQ(location[4], ':');
  EXPECT_EQ(location[9], '\n');
  EXPECT_EQ(run.output.find("Choose what days"), std::string::npos);
  EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
  EXPECT_FALSE(FileExists(folder.path() + "/missing"));
}

// One typed answer and whether the program must take it as yes. Both yes/no questions are run
// through the same cases.
struct AnswerCase {
  const char* answer;
  bool yes;
};

// GoogleTest prints a parameter through this. The quotes keep the empty answer and the one padded
// with blanks readable.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << '"' << c.answer << '"';
}

class WriteAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(WriteAnswer, AppendsOnlyForYes) {
  TempFolder folder;
  // Built by hand because Session only takes flags, while the answer here must arrive exactly as
  // spelled. The closing n then ends the run.
  const ProgramRun run = RunToEnd({.folder = folder.path()}, folder.Answer() + "\n" + kShortEvent +
                                                                 GetParam().answer + "\nn\n");
  EXPECT_EQ(run.exit_status, 0);
  if (GetParam().yes) {
    EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
  } else {
    EXPECT_FALSE(testing::FileExists(folder.EventFilePath()));
  }
  // The question follows in both cases: declining the line doesn't end the run.
  EXPECT_NE(run.output.find("Add another event"), std::string::npos);
}

class AddAnotherAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AddAnotherAnswer, StartsANewPassOnlyForYes) {
  TempFolder folder;
  // A second whole event is typed whatever the answer is. A yes uses it up and gives two lines;
  // otherwise it stays unread and the run still ends with 0.
  const std::string answers = folder.Answer() + "\n" + kShortEvent + "y\n" + GetParam().answer +
                              "\n" + kShortEvent + "y\nn\n";
  const ProgramRun run = RunToEnd({.folder = folder.path()}, answers);
  if (GetParam().yes) {
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine + kShortLine);
  } else {
    // The answers left over are never read.
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
  }
}

// Case and surrounding blanks don't matter, but what remains must be the single letter: "  y "
// counts as yes, while "yes" and an empty answer count as no.
const AnswerCase kYesNoCases[] = {{"y", true},    {"Y", true},  {"  y ", true},
                                  {"yes", false}, {"n", false}, {"", false}};
INSTANTIATE_TEST_SUITE_P(Answers, WriteAnswer, ::testing::ValuesIn(kYesNoCases));
INSTANTIATE_TEST_SUITE_P(Answers, AddAnotherAnswer, ::testing::ValuesIn(kYesNoCases));

TEST(MainFlowPiped, DecliningEveryWriteLeavesAnExistingFileAsItWas) {
  TempFolder folder;
  // Ends with byte 0x1A, the DOS end-of-file mark. The comparison is byte for byte, so a run that
  // writes no line must leave the mark in place too.
  const std::string old = "Event All 0:00 01:00 \r\n\x1a";
  WriteFileBytes(folder.EventFilePath(), old);
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               Session(folder.Answer(), {{kShort, false, true}, {kShort, false, false}}));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), old);
}

// The file the open created goes again at the end when no line went into it;
// an empty one that was there before stays.
TEST(MainFlowPiped, DecliningEveryWriteLeavesNoFileWhereNoneWas) {
  for (const bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "an empty file" : "no file");
    TempFolder folder;
    if (existed) WriteFileBytes(folder.EventFilePath(), "");
    const ProgramRun run =
        RunToEnd({.folder = folder.path()}, Session(folder.Answer(), {{kShort, false, false}}));
    EXPECT_EQ(run.exit_status, 0);
    // The file's presence must be the same after the run as before it, so the loop value is also
    // the expected result.
    EXPECT_EQ(testing::FileExists(folder.EventFilePath()), existed);
  }
}

TEST(MainFlowPiped, TwoEventsGiveTwoLinesAfterTheOldText) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "old\r\n\x1a");
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               Session(folder.Answer(), {{kRoad, true, true}, {kShort, true, false}}));
  EXPECT_EQ(run.exit_status, 0);
  // The 0x1A that closed the old text is gone and the new lines stand in its place. Left in front
  // of them, it would hide them from a reader that stops at the mark.
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), "old\r\n" + kRoadLine + kShortLine);
}

TEST(MainFlowPiped, EndOfInputKeepsTheConfirmedLinesAndReportsIt) {
  TempFolder folder;
  // The second event gets its days and starting time only, so the input ends in the middle of its
  // questions. That event must leave nothing in the file.
  const ProgramRun run = RunToEnd(
      {.folder = folder.path()}, Session(folder.Answer(), {{kShort, true, true}}) + "Mon\n22:00\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
  EXPECT_NE(run.output.find("\nInput past end of file in module SKEDWIZ  at address "),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Hit any key"), std::string::npos);
}

// A signal, the exit status it must lead to, and whether the transcript shows *Break*.
struct SignalCase {
  int signal_number;
  int exit_status;
  bool shows_break;
};

void PrintTo(const SignalCase& c, std::ostream* os) {
  *os << "signal " << c.signal_number;
}

class SignalWhileAsking : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileAsking, KeepsTheConfirmedLineAndEndsWithItsStatus) {
  TempFolder folder;
  PipedProgram program;
  testing::ProgramGuard guard{program};
  testing::StartProgram(program, {.folder = folder.path()});
  // The second event is answered up to its days, which leaves the program waiting at the time
  // question. That prompt has already appeared once for the first event, hence the wait for its
  // second appearance before the signal is sent.
  ASSERT_TRUE(testing::Type(program, Session(folder.Answer(), {{kShort, true, true}}) + "Wed\n"));
  // The second event's time question: the first event's line is confirmed by then.
  ASSERT_TRUE(testing::WaitForOutput(program, "Enter the starting time", 2)) << program.output;
  kill(program.pid, GetParam().signal_number);
  const ProgramRun run = testing::Finish(program);
  EXPECT_EQ(run.exit_status, GetParam().exit_status) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
  EXPECT_EQ(run.output.find("*Break*") != std::string::npos, GetParam().shows_break) << run.output;
}

// The statuses follow the shell's rule of 128 plus the signal number: SIGINT is 2, which gives
// 130. Only the interrupt is shown as *Break*; the other two end the run without it.
INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileAsking,
                         ::testing::Values(SignalCase{SIGINT, 130, true},
                                           SignalCase{SIGHUP, 128 + SIGHUP, false},
                                           SignalCase{SIGTERM, 128 + SIGTERM, false}));

}  // namespace
}  // namespace skedwiz
