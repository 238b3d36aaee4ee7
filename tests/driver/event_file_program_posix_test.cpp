// The event file while the real program runs, with other processes touching
// the file between two confirmed lines: each case compares the file byte for
// byte with what it must hold.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "driver/run_error.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::AnswersBefore;
using testing::EventScript;
namespace prompt = testing::prompt;
using testing::FolderContents;
using testing::LockKind;
using testing::PipedProgram;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::TakeLock;
using testing::TempFolder;
using testing::WriteFileBytes;

const EventScript kFirst = testing::CallingEvent();
const EventScript kSecond = testing::ReceiveOnlyEvent();

// The answers of one event up to and including the yes to writing it.
std::string WrittenEvent(const EventScript& event) {
  return AnswersBefore(event.questions, event.questions.size()) + "y\n";
}

// The program with the event file open, waiting for the days of the first event.
class OpenRun {
 public:
  explicit OpenRun(const TempFolder& folder) {
    testing::StartProgram(program_, {.folder = folder.path()});
    asking_ = testing::Type(program_, folder.Answer() + "\n") &&
              testing::WaitForOutput(program_, prompt::kDays);
  }
  bool asking() const { return asking_; }
  PipedProgram& program() { return program_; }

  // Confirms an event; true once the program asks whether to add another, by
  // which time the line must be in the file.
  bool Confirm(const EventScript& event, int confirmed_before) {
    return testing::Type(program_, WrittenEvent(event)) &&
           testing::WaitForOutput(program_, prompt::kAddAnother, confirmed_before + 1);
  }
  bool ConfirmAnother(const EventScript& event, int confirmed_before) {
    return testing::Type(program_, "y\n") && Confirm(event, confirmed_before);
  }
  ProgramRun End() {
    testing::Type(program_, "n\n");
    return testing::Finish(program_);
  }

 private:
  PipedProgram program_;
  testing::ProgramGuard guard_{program_};
  bool asking_ = false;
};

std::string ReportLine(std::string_view message, FailurePlace place) {
  return std::string(message) + " in module SKEDWIZ  at address " + FailureLocation(place);
}

// Another program does something to the file between the two confirmed lines.
struct MeddlingCase {
  const char* name;
  void (*meddle)(const std::string& path);
  // What the file holds before the second line, given the first.
  std::string (*before_second)(const std::string& first);
};

void PrintTo(const MeddlingCase& param, std::ostream* out) {
  *out << param.name;
}

void AppendBytes(const std::string& path, const std::string& bytes) {
  WriteFileBytes(path, ReadFileBytes(path) + bytes);
}

// As an editor saves: a new file renamed over the old name.
void ReplaceByRename(const std::string& path, const std::string& bytes) {
  const std::string saved = path + ".new";
  WriteFileBytes(saved, bytes);
  std::rename(saved.c_str(), path.c_str());
}

const std::string kOtherLine = "Event Sun 01:00 02:00\n";
const std::string kEditedLine = "Event Mon 03:00 04:00\r\n";

class MeddlingTest : public ::testing::TestWithParam<MeddlingCase> {};

TEST_P(MeddlingTest, EveryLineIsKeptInTheFileTheMailerReads) {
  const MeddlingCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  OpenRun run(folder);
  ASSERT_TRUE(run.asking());
  ASSERT_TRUE(run.Confirm(kFirst, 0));
  ASSERT_EQ(ReadFileBytes(path), kFirst.line);
  param.meddle(path);
  const std::string before_second = param.before_second(kFirst.line);
  ASSERT_TRUE(run.ConfirmAnother(kSecond, 1));
  EXPECT_EQ(ReadFileBytes(path), before_second + kSecond.line);
  const ProgramRun ended = run.End();
  EXPECT_EQ(ended.exit_status, 0) << ended.output;
  EXPECT_EQ(ReadFileBytes(path), before_second + kSecond.line);
  EXPECT_EQ(FolderContents(folder.path()).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Meddling, MeddlingTest,
    ::testing::Values(
        MeddlingCase{"AppendsALine",
                     +[](const std::string& path) { AppendBytes(path, kOtherLine); },
                     +[](const std::string& first) { return first + kOtherLine; }},
        MeddlingCase{"AppendsTextWithoutALineEnd",
                     +[](const std::string& path) { AppendBytes(path, "; a note"); },
                     +[](const std::string& first) { return first + "; a note\r\n"; }},
        MeddlingCase{"CutsTheFileToNothing",
                     +[](const std::string& path) { truncate(path.c_str(), 0); },
                     +[](const std::string&) { return std::string(); }},
        MeddlingCase{"CutsTheFileInsideTheLine",
                     +[](const std::string& path) { truncate(path.c_str(), 10); },
                     +[](const std::string& first) { return first.substr(0, 10) + "\r\n"; }},
        MeddlingCase{"ReplacesTheFileByRename",
                     +[](const std::string& path) { ReplaceByRename(path, kEditedLine); },
                     +[](const std::string&) { return kEditedLine; }},
        MeddlingCase{"ReplacesTheFileWithOneEndedByAMarker",
                     +[](const std::string& path) { ReplaceByRename(path, kEditedLine + "\x1a"); },
                     +[](const std::string&) { return kEditedLine + "\n"; }},
        MeddlingCase{"RemovesTheFile", +[](const std::string& path) { unlink(path.c_str()); },
                     +[](const std::string&) { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A kill right after the operator confirmed a line cannot take the line away.
TEST(EventFileProgram, LineSurvivesAKillRightAfterItsConfirmation) {
  TempFolder folder;
  const std::string old = "Event All 00:00 01:00\r\n";
  WriteFileBytes(folder.EventFilePath(), old);
  OpenRun run(folder);
  ASSERT_TRUE(run.asking());
  ASSERT_TRUE(run.Confirm(kFirst, 0));
  kill(run.program().pid, SIGKILL);
  const ProgramRun ended = testing::Finish(run.program());
  EXPECT_EQ(ended.exit_status, 128 + SIGKILL);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), old + kFirst.line);
}

// While one run has the file open, a second one is refused and writes nothing;
// once the first has ended, the file is free again.
TEST(EventFileProgram, SecondRunOnTheSameFileIsRefused) {
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  const std::string second_input = folder.Answer() + "\n" + WrittenEvent(kSecond) + "n\n";
  OpenRun first(folder);
  ASSERT_TRUE(first.asking());

  const ProgramRun refused = testing::RunToEnd({.folder = folder.path()}, second_input);
  EXPECT_EQ(refused.exit_status, 1);
  EXPECT_NE(refused.output.find(ReportLine("Permission denied", FailurePlace::kOpen)),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(refused.output.find(prompt::kDays), std::string::npos);
  EXPECT_EQ(ReadFileBytes(path), "");

  ASSERT_TRUE(first.Confirm(kFirst, 0));
  const ProgramRun ended = first.End();
  EXPECT_EQ(ended.exit_status, 0) << ended.output;
  EXPECT_EQ(ReadFileBytes(path), kFirst.line);

  const ProgramRun after = testing::RunToEnd({.folder = folder.path()}, second_input);
  EXPECT_EQ(after.exit_status, 0) << after.output;
  EXPECT_EQ(ReadFileBytes(path), kFirst.line + kSecond.line);
}

// Tools that lock with fcntl and tools that lock with flock both see that the
// open file is taken, until the run ends.
TEST(EventFileProgram, OpenFileIsLockedForEveryKindOfLock) {
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  OpenRun run(folder);
  ASSERT_TRUE(run.asking());
  for (const LockKind kind : testing::kLockKinds) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(TakeLock(fd, kind)) << testing::LockKindName(kind);
    close(fd);
  }
  ASSERT_TRUE(run.Confirm(kFirst, 0));
  EXPECT_EQ(run.End().exit_status, 0);
  for (const LockKind kind : {LockKind::kRecordWrite, LockKind::kWholeFileExclusive}) {
    const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(TakeLock(fd, kind)) << testing::LockKindName(kind);
    close(fd);
  }
  EXPECT_EQ(ReadFileBytes(path), kFirst.line);
}

// A FIFO of the event file's name is refused at the open, before any question
// about an event, and stays as it was.
TEST(EventFileProgram, FifoIsRefusedBeforeAnyEventQuestion) {
  TempFolder folder;
  ASSERT_EQ(mkfifo(folder.EventFilePath().c_str(), 0644), 0);
  const ProgramRun run = testing::RunToEnd({.folder = folder.path(), .error_apart = true},
                                           folder.Answer() + "\n" + WrittenEvent(kFirst) + "n\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.error,
            "skedwiz: Path/File access error: " + folder.EventFilePath() + ": a named pipe\n");
  EXPECT_NE(run.output.find(ReportLine("Path/File access error", FailurePlace::kOpen)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(prompt::kDays), std::string::npos);
  EXPECT_EQ(FolderContents(folder.path()),
            (std::map<std::string, std::string>{{"binkley.evt", "<other>"}}));
}

// Standard input or output that is the event file itself: the transcript would
// go over the lines, or the answers would be read from them. The open refuses
// it before any question about an event, and no line is written.
struct OwnStreamCase {
  const char* name;
  bool output;  // standard output appended to the event file, else input read from it
  const char* stream;
};

void PrintTo(const OwnStreamCase& param, std::ostream* out) {
  *out << param.name;
}

class OwnStreamTest : public ::testing::TestWithParam<OwnStreamCase> {};

TEST_P(OwnStreamTest, IsRefusedAtTheOpen) {
  const OwnStreamCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  const std::string answers = folder.Answer() + "\n" + WrittenEvent(kFirst) + "n\n";
  const std::string old = "Event All 00:00 01:00\r\n";
  WriteFileBytes(path, param.output ? old : answers);
  testing::ProgramOptions options{.folder = folder.path(), .error_apart = true};
  std::vector<std::string> command;
  if (param.output) {
    command = {"/bin/sh", "-c", "exec \"$0\" >> \"$1\"", SKEDWIZ_PROGRAM, path};
  } else {
    options.input_path = path;
  }
  const ProgramRun run = testing::RunToEnd(options, param.output ? answers : "", command);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.error, "skedwiz: Path/File access error: " + folder.Answer() +
                           "binkley.evt: " + param.stream + " is the event file\n");
  const std::string after = ReadFileBytes(path);
  const std::string shown = param.output ? after.substr(std::min(old.size(), after.size()))
                                         : run.output;
  EXPECT_NE(shown.find(ReportLine("Path/File access error", FailurePlace::kOpen)),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find(prompt::kDays), std::string::npos);
  if (param.output) {
    // The old lines, then only what the shell sent there: the transcript.
    EXPECT_EQ(after.substr(0, old.size()), old);
    EXPECT_EQ(shown.find('\r'), std::string::npos) << "a line of the event file's own";
  } else {
    EXPECT_EQ(after, answers);
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, OwnStreamTest,
                         ::testing::Values(OwnStreamCase{"Output", true, "standard output"},
                                           OwnStreamCase{"Input", false, "standard input"}),
                         [](const auto& info) { return std::string(info.param.name); });

// On a terminal too, a failure is said on standard error, once the screen is
// given back (after the key wait): what failed, the file and why.
struct TerminalFailureCase {
  const char* name;
  bool locked;  // another process holds the file; else its folder is missing
};

void PrintTo(const TerminalFailureCase& param, std::ostream* out) {
  *out << param.name;
}

class TerminalFailureTest : public ::testing::TestWithParam<TerminalFailureCase> {};

TEST_P(TerminalFailureTest, IsSaidOnStandardErrorAfterTheKeyWait) {
  const TerminalFailureCase& param = GetParam();
  TempFolder folder;
  TempFolder error_folder;
  const std::string error_path = error_folder.path() + "/error";
  WriteFileBytes(error_path, "");
  const std::string path = param.locked ? folder.EventFilePath() : folder.path() + "/missing/binkley.evt";
  if (param.locked) WriteFileBytes(path, "");
  testing::LockHolder holder(path, LockKind::kRecordWrite);
  ASSERT_EQ(holder.locked(), param.locked);
  const std::string expected =
      param.locked ? "skedwiz: Permission denied: " + path + ": in use by process " +
                         std::to_string(holder.pid()) + "\n"
                   : "skedwiz: Path not found: " + path + ": No such file or directory\n";
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(program, folder.path(),
                           {"/bin/sh", "-c", "exec \"$0\" 2>>\"$1\"", SKEDWIZ_PROGRAM, error_path});
  ASSERT_TRUE(testing::WaitForShown(program, prompt::kFolder));
  program.pty.Type(path.substr(0, path.size() - std::string("binkley.evt").size()) + "\r");
  ASSERT_TRUE(testing::WaitForShown(program, "Hit any key to return to system"));
  EXPECT_EQ(ReadFileBytes(error_path), "") << "said while the screen is the program's";
  ASSERT_TRUE(testing::WaitForTerminalExit(program, "x"));
  EXPECT_EQ(program.exit_status, 1);
  EXPECT_EQ(ReadFileBytes(error_path), expected);
}

// The run's own terminal as the event file, by a link to its device or to
// /dev/tty: the lines would go into the screen it draws. It is refused at the
// open, as standard output that is the event file is.
struct OwnTerminalCase {
  const char* name;
  bool by_its_device;  // a link to the terminal's own device, else to /dev/tty
  const char* reason;
};

void PrintTo(const OwnTerminalCase& param, std::ostream* out) {
  *out << param.name;
}

class OwnTerminalTest : public ::testing::TestWithParam<OwnTerminalCase> {};

TEST_P(OwnTerminalTest, IsRefusedAtTheOpen) {
  const OwnTerminalCase& param = GetParam();
  TempFolder folder;
  TempFolder error_folder;
  const std::string error_path = error_folder.path() + "/error";
  WriteFileBytes(error_path, "");
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  const char* device = param.by_its_device ? ttyname(program.pty.program_fd()) : "/dev/tty";
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(symlink(device, folder.EventFilePath().c_str()), 0);
  testing::StartInTerminal(program, folder.path(),
                           {"/bin/sh", "-c", "exec \"$0\" 2>>\"$1\"", SKEDWIZ_PROGRAM, error_path});
  ASSERT_TRUE(testing::WaitForShown(program, prompt::kFolder));
  program.pty.Type(folder.Answer() + "\r");
  ASSERT_TRUE(
      testing::WaitForShown(program, ReportLine("Path/File access error", FailurePlace::kOpen)));
  ASSERT_TRUE(testing::WaitForTerminalExit(program, "x"));
  EXPECT_EQ(program.exit_status, 1);
  EXPECT_EQ(program.output.find(prompt::kDays), std::string::npos);
  EXPECT_EQ(ReadFileBytes(error_path), "skedwiz: Path/File access error: " +
                                           folder.EventFilePath() + ": " + param.reason + "\n");
}

INSTANTIATE_TEST_SUITE_P(Links, OwnTerminalTest,
                         ::testing::Values(OwnTerminalCase{"ToItsDevice", true,
                                                           "standard output is the event file"},
                                           OwnTerminalCase{"ToTheControllingTerminal", false,
                                                           "the terminal is the event file"}),
                         [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Failures, TerminalFailureTest,
                         ::testing::Values(TerminalFailureCase{"MissingFolder", false},
                                           TerminalFailureCase{"HeldLock", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Another program changes the file after the open, before the preview: the
// notes describe the file the path names when they are shown, the one the
// line goes into, and the line goes there.
struct ChangedFileCase {
  const char* name;
  const char* before;
  void (*change)(const std::string& path);
  std::vector<std::string> notes;
  const char* kept;  // what stands before the new line at the path afterwards
};

void PrintTo(const ChangedFileCase& param, std::ostream* out) {
  *out << param.name;
}

const char* const kAllDay = "Event All 0:00 24:00\r\n";

// The notes between the preview and the write question.
std::vector<std::string> NotesBeforeTheWriteQuestion(const std::string& transcript) {
  std::vector<std::string> notes;
  const std::size_t question = transcript.find(prompt::kWrite);
  const std::size_t preview = transcript.rfind("This is what the event line looks like:", question);
  if (question == std::string::npos || preview == std::string::npos) return notes;
  std::size_t start = preview;
  for (std::size_t end = transcript.find('\n', start); end < question;
       start = end + 1, end = transcript.find('\n', start)) {
    const std::string row = transcript.substr(start, end - start);
    if (row.starts_with("Note: ")) notes.push_back(row);
  }
  return notes;
}

// Rewrites the file at its length until its change time differs from the one
// it had, however coarse the file system's clock.
void RewriteAtTheSameLength(const std::string& path) {
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  const std::string text = "; Evt All 0:00 24:00\r\n";
  ASSERT_EQ(text.size(), static_cast<std::size_t>(before.st_size));
  const auto deadline = std::chrono::steady_clock::now() + testing::kProgramDeadline;
  for (struct stat after = before; after.st_ctim.tv_sec == before.st_ctim.tv_sec &&
                                   after.st_ctim.tv_nsec == before.st_ctim.tv_nsec;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    close(fd);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
  }
}

class ChangedFileTest : public ::testing::TestWithParam<ChangedFileCase> {};

TEST_P(ChangedFileTest, NotesDescribeTheFileAtThePath) {
  const ChangedFileCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  WriteFileBytes(path, param.before);
  OpenRun run(folder);
  ASSERT_TRUE(run.asking());
  param.change(path);
  const EventScript event = testing::ShortEventAt("1:30", "2:00");
  ASSERT_TRUE(testing::Type(run.program(), WrittenEvent(event)));
  const ProgramRun ended = run.End();
  EXPECT_EQ(ended.exit_status, 0) << ended.output;
  EXPECT_EQ(NotesBeforeTheWriteQuestion(ended.output), param.notes) << ended.output;
  EXPECT_EQ(ReadFileBytes(path), param.kept + event.line);
}

const std::string kShadowedBy1 =
    "Note: the mailer never runs this event: line 1 above holds all its times.";

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFileTest,
    ::testing::Values(
        ChangedFileCase{"Unchanged", kAllDay, +[](const std::string&) {}, {kShadowedBy1}, kAllDay},
        ChangedFileCase{"RenamedOver",
                        kAllDay,
                        +[](const std::string& path) {
                          WriteFileBytes(path + ".new", "; saved by an editor\r\n");
                          ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
                        },
                        {},
                        "; saved by an editor\r\n"},
        ChangedFileCase{"Removed",
                        kAllDay,
                        +[](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); },
                        {},
                        ""},
        ChangedFileCase{"RewrittenAtTheSameLength",
                        kAllDay,
                        RewriteAtTheSameLength,
                        {},
                        "; Evt All 0:00 24:00\r\n"},
        ChangedFileCase{"Appended",
                        "; first\r\n",
                        +[](const std::string& path) {
                          const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
                          ASSERT_EQ(write(fd, kAllDay, std::strlen(kAllDay)),
                                    static_cast<ssize_t>(std::strlen(kAllDay)));
                          close(fd);
                        },
                        {"Note: the mailer never runs this event: line 2 above holds all its "
                         "times."},
                        "; first\r\nEvent All 0:00 24:00\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder answer as the operator types it: the file lands where meant.
struct FolderAnswerCase {
  const char* name;
  std::string (*answer)(const std::string& folder);
  const char* file;  // where the line lands, below the temporary folder
};

void PrintTo(const FolderAnswerCase& param, std::ostream* out) {
  *out << param.name;
}

std::string WithBackslashes(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

class FolderAnswerTest : public ::testing::TestWithParam<FolderAnswerCase> {};

TEST_P(FolderAnswerTest, LineLandsInTheFolderMeant) {
  const FolderAnswerCase& param = GetParam();
  TempFolder folder;
  ASSERT_EQ(mkdir((folder.path() + "/mailer").c_str(), 0755), 0);
  const std::string input = param.answer(folder.path()) + "\n" + WrittenEvent(kFirst) + "n\n";
  const ProgramRun run = testing::RunToEnd({.folder = folder.path()}, input);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.path() + "/" + param.file), kFirst.line);
  const auto top = FolderContents(folder.path());
  const auto mailer = FolderContents(folder.path() + "/mailer");
  EXPECT_EQ(top.size() + mailer.size(), 2u) << "one new file only";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, FolderAnswerTest,
    ::testing::Values(
        FolderAnswerCase{
            "Backslashes",
            +[](const std::string& folder) { return WithBackslashes(folder + "/mailer/"); },
            "mailer/binkley.evt"},
        FolderAnswerCase{"ExistingFolderWithoutItsSeparator",
                         +[](const std::string& folder) { return folder + "/mailer"; },
                         "mailer/binkley.evt"},
        FolderAnswerCase{
            "BackslashesWithoutTheClosingOne",
            +[](const std::string& folder) { return WithBackslashes(folder + "/mailer"); },
            "mailer/binkley.evt"},
        FolderAnswerCase{"PrefixThatNamesNoFolder",
                         +[](const std::string& folder) { return folder + "/BINK"; },
                         "BINKbinkley.evt"},
        FolderAnswerCase{"RelativeFolder",
                         +[](const std::string&) { return std::string("mailer"); },
                         "mailer/binkley.evt"},
        FolderAnswerCase{"EmptyAnswer", +[](const std::string&) { return std::string(); },
                         "binkley.evt"},
        FolderAnswerCase{"TheFilesOwnPath",
                         +[](const std::string& folder) { return folder + "/mailer/binkley.evt"; },
                         "mailer/binkley.evt"},
        FolderAnswerCase{
            "TheFilesOwnPathInCapitalsWithBackslashes",
            +[](const std::string& folder) { return WithBackslashes(folder + "/mailer/BINKLEY.EVT"); },
            "mailer/BINKLEY.EVT"},
        FolderAnswerCase{"TheFilesNameAlone",
                         +[](const std::string&) { return std::string("BINKLEY.EVT"); },
                         "BINKLEY.EVT"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skedwiz
