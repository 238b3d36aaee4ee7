// `skedwiz --check`, run as the real program on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

ProgramRun Check(const TempFolder& folder, std::vector<std::string> files) {
  files.insert(files.begin(), "--check");
  return RunToEnd({.folder = folder.path(), .arguments = files, .error_apart = true}, "");
}

const std::string kProblems =
    "; the schedule\n"
    "Event All 0:00 24:00 B\n"
    "Event Tue|Thu 22:00 23:30 T=0,0\n"
    "Event Mon 22:60 23:30\n"
    "Event Wed 1:00 2:00\n";

const std::string kProblemReport =
    "a.evt:3: skipped: the first number of T= must be 1 to 8\n"
    "a.evt:4: misread: the start 22:60 is read as 23:00\n"
    "a.evt:4: shadowed: line 2 above holds all its times\n"
    "a.evt:5: shadowed: line 2 above holds all its times\n";

std::string WithCrLf(const std::string& text) {
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf;
}

TEST(CheckCommand, ReportsEachLineTheMailerSkipsMisreadsOrNeverRunsWithLfAndCrLf) {
  for (const std::string& bytes : {kProblems, WithCrLf(kProblems)}) {
    TempFolder folder;
    WriteFileBytes(folder.path() + "/a.evt", bytes);
    const ProgramRun run = Check(folder, {"a.evt"});
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_EQ(run.output, kProblemReport + "4 event lines: 1 skipped, 1 misread, 2 shadowed\n");
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(ReadFileBytes(folder.path() + "/a.evt"), bytes);
  }
}

TEST(CheckCommand, AFileReadAsWrittenPrintsOnlyTheSummary) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(),
                 "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E4=80,TIC\r\n"
                 "Event All 0:00 06:00" +
                     std::string(13, ' ') + "\r\n% comment\r\n\x1a");
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output, "2 event lines: 0 skipped, 0 misread, 0 shadowed\n");
  EXPECT_EQ(run.error, "");
}

TEST(CheckCommand, LinesAfterA0x1AAreSkippedAndTheDefaultFileIsFoundInAnyLetterCase) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/BINKLEY.EVT",
                 "Event All 1:00 2:00\r\n\x1a\r\nEvent All 3:00 4:00\r\n");
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output,
            "BINKLEY.EVT:3: skipped: it follows a 0x1A byte, which ends the file\n"
            "2 event lines: 1 skipped, 0 misread, 0 shadowed\n");
}

TEST(CheckCommand, SeveralFilesShareOneSummary) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/a.evt", kProblems);
  WriteFileBytes(folder.path() + "/b.evt", "Event All 10:00\n");
  const ProgramRun run = Check(folder, {"a.evt", "b.evt"});
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.output, kProblemReport +
                            "b.evt:1: misread: no end time: it lasts one hour, to 11:00\n"
                            "5 event lines: 1 skipped, 2 misread, 2 shadowed\n");
}

TEST(CheckCommand, AFileThatCantBeReadIsNamedWithTheSystemsReason) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/good.evt", "Event All 1:00 2:00\n");
  WriteFileBytes(folder.path() + "/locked.evt", "Event All 1:00 2:00\n");
  mkdir((folder.path() + "/folder").c_str(), 0755);
  // The unreadable file is refused to the user the program runs as.
  chmod(folder.path().c_str(), 0755);
  chmod((folder.path() + "/locked.evt").c_str(), 0);
  struct Case {
    std::string file;
    std::string reason;
  };
  for (const Case& row :
       {Case{"missing.evt", "No such file or directory"}, Case{"folder", "Is a directory"},
        Case{"locked.evt", "Permission denied"}}) {
    SCOPED_TRACE(row.file);
    const ProgramRun run = RunToEnd({.folder = folder.path(),
                                     .arguments = {"--check", "good.evt", row.file},
                                     .unprivileged = true,
                                     .error_apart = true},
                                    "");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(run.error, "skedwiz: " + row.file + ": " + row.reason + "\n");
    EXPECT_EQ(run.output, "1 event lines: 0 skipped, 0 misread, 0 shadowed\n");
  }
}

TEST(CheckCommand, NoEventFileInTheFolder) {
  TempFolder folder;
  const ProgramRun run = Check(folder, {});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error, "skedwiz: binkley.evt: No such file or directory\n");
  EXPECT_FALSE(testing::FileExists(folder.EventFilePath()));
}

TEST(CheckCommand, AFullStandardOutputIsAFailure) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/a.evt", kProblems);
  const ProgramRun run = RunToEnd({.folder = folder.path(),
                                   .output_path = "/dev/full",
                                   .arguments = {"--check", "a.evt"},
                                   .error_apart = true},
                                  "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.error, "skedwiz: standard output: No space left on device\n");
}

}  // namespace
}  // namespace skedwiz
