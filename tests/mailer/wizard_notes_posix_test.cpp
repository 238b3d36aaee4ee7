// The wizard's notes under the preview of a line the mailer would skip, misread
// or never run: in the transcript and on a real terminal (tmux).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;

using testing::EventScript;
using testing::PreviewText;
using testing::ProgramInPane;
using testing::ProgramRun;
using testing::Question;
using testing::RunToEnd;
using testing::TempFolder;
using testing::Typed;
using testing::WriteFileBytes;

// The calling event of the session script, and the same trying no call at all:
// a line the mailer skips.
const EventScript kRoad = testing::CallingEvent();
const EventScript kSkipped = testing::CallingEventTrying("0,0");
const std::string kSkipNote =
    "Note: the mailer skips this event: the first number of T= must be 1 to 8.";
const std::string kWriteQuestion(prompt::kWrite);

// The questions of one event and its two closing answers, the folder question's
// left out.
std::string Answered(const EventScript& event, bool write, bool another) {
  return Typed(testing::EventQuestions({event, write, another}));
}

ProgramRun RunWizard(const TempFolder& folder, const std::string& input) {
  return RunToEnd({.folder = folder.path(), .error_apart = true}, folder.Answer() + "\n" + input);
}

// The event file is there before the run (a file the run creates gets a note).
TEST(WizardNotes, NoNoteForTheRoadOfOneEventInAnEmptyFile) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "");
  const ProgramRun run = RunWizard(folder, Answered(kRoad, true, false));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("\n\n" + PreviewText(kRoad) + "\n" + kWriteQuestion + "y\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output;
}

TEST(WizardNotes, ALineTheMailerSkipsGetsItsNoteBeforeTheWriteQuestion) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "");
  const ProgramRun run = RunWizard(folder, Answered(kSkipped, true, false));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  const std::string expected = PreviewText(kSkipped) + kSkipNote + "\n\n" + kWriteQuestion + "y\n";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  // The operator still decides: the line is written as built.
  EXPECT_EQ(testing::ReadFileBytes(folder.EventFilePath()), kSkipped.line);
}

// Every day, receive-only with every flag off, no errorlevels, from `start` to
// `end`; its two closing answers.
std::string ShortEventAt(const std::string& start, const std::string& end, bool write,
                         bool another) {
  return Answered(testing::ShortEventAt(start, end), write, another);
}

// The preview's row of that event.
std::string ShortRow(const std::string& start, const std::string& end) {
  return testing::ShortEventAt(start, end).preview.front() + "\n";
}

const std::string kShadowNote =
    "Note: the mailer never runs this event: line 1 above holds all its times.\n\n";

TEST(WizardNotes, AnEventThatTheEventsInTheFileKeepFromRunning) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "Event All 0:00 24:00\r\n");
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00", false, false));
  EXPECT_NE(run.output.find(ShortRow("1:00", "2:00") + kShadowNote + kWriteQuestion),
            std::string::npos)
      << run.output;
}

TEST(WizardNotes, AnEventWrittenEarlierInTheRunCountsToo) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "");
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00", true, true) +
                                               ShortEventAt("1:30", "2:00", false, true) +
                                               ShortEventAt("22:60", "23:30", false, false));
  EXPECT_NE(run.output.find(ShortRow("1:30", "2:00") + kShadowNote), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(ShortRow("22:60", "23:30") +
                            "Note: the mailer misreads this event: the start 22:60 is read as "
                            "23:00.\n\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Note:"), run.output.find(kShadowNote)) << run.output;
}

// The notes that the file's lines give the new line: the events above that
// hold all its times, and (for the later mailer) the last section it goes under.
struct FileCase {
  const char* what;
  std::string file;  // before the run
  std::vector<std::string> notes;
  bool xe = false;
};

std::vector<std::string> NotesOf(const std::string& transcript) {
  std::vector<std::string> notes;
  for (std::size_t at = transcript.find("Note: "); at != std::string::npos;
       at = transcript.find("Note: ", at + 1))
    notes.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  return notes;
}

// One event for each of the first `count` hours of the day.
std::string Hours(int count) {
  std::string lines;
  for (int hour = 0; hour < count; ++hour)
    lines += "Event All " + std::to_string(hour) + ":00 " + std::to_string(hour + 1) + ":00\r\n";
  return lines;
}

TEST(WizardNotes, WhatTheLinesOfTheFileMakeOfTheNewLine) {
  const std::string digits23(23, '9');
  const std::string digits50(50, '7');
  const std::vector<FileCase> cases = {
      {"two lines above, named in one row",
       "Event All 0:00 1:30\r\nEvent All 1:30 24:00\r\n",
       {"Note: the mailer never runs this event: lines 1 and 2 above hold all its times."}},
      {"24 lines above, five of them named as --check names them",
       Hours(24),
       {"Note: the mailer never runs this event: lines above hold all its times.",
        "Note: lines 1, 2, 3, 4, 5 and 19 more above hold all its times."}},
      {"a section whose condition the reader does not know",
       "Event Sun 0:00 1:00\r\n[Task 3]\r\n",
       {"Note: this event is read only when \"[Task 3]\" holds."},
       true},
      {"a section on another variable",
       "[%NODE%==2]\r\n",
       {"Note: this event is read only when \"[%NODE%==2]\" holds."},
       true},
      {"a task number with leading zeros",
       "[%TASK%==007]\r\n",
       {"Note: only task 7 reads this event: the last section of the file limits it."},
       true},
      {"a task number longer than any integer, shown whole",
       "[%TASK%==" + digits23 + "]\r\n",
       {"Note: this event is read only by task " + digits23 + "."},
       true},
      {"a task number too long for the row, not cut",
       "[%TASK%==" + digits50 + "]\r\n",
       {"Note: this event is read only by a task of 50 digits."},
       true},
      {"a section limits nothing for the classic mailer",
       "[Task 3]\r\n",
       {"Note: this file looks written for the later mailer: for it, use --mailer xe."}},
  };
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    WriteFileBytes(folder.EventFilePath(), c.file);
    std::vector<std::string> arguments;
    if (c.xe) arguments = {"--mailer", "xe"};
    const ProgramRun run =
        RunToEnd({.folder = folder.path(), .arguments = arguments, .error_apart = true},
                 folder.Answer() + "\n" + ShortEventAt("0:00", "24:00", true, false));
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_EQ(NotesOf(run.output), c.notes) << run.output;
    for (const std::string& note : NotesOf(run.output)) EXPECT_LE(note.size(), 80u) << note;
    if (!c.xe || c.notes.empty()) continue;
    // --check says the same of the line once it is in the file.
    const ProgramRun check = RunToEnd(
        {.folder = folder.path(), .arguments = {"--check", "--mailer", "xe", "binkley.evt"}}, "");
    const std::string& note = c.notes.front();
    const std::size_t said = note.find("read only");
    const std::string reason = said == std::string::npos
                                   ? "read only by task 7"
                                   : note.substr(said, note.size() - said - 1);
    EXPECT_NE(check.output.find("restricted: " + reason + "\n"), std::string::npos) << check.output;
  }
}

// A time typed with AM or PM: under the preview the notes speak of the time,
// for each reader, not of the field the mailer takes the word for.
TEST(WizardNotes, ATwelveHourTimeIsNotedAsTheTimeItIs) {
  struct TimeCase {
    bool xe;
    std::vector<std::string> preview_notes;
  };
  const std::vector<TimeCase> cases = {
      {false,
       {"Note: the mailer skips this event: \"2:00 PM\" is not a time: write 14:00.",
        "Note: the mailer skips this event: \"3:00 PM\" is not a time: write 15:00."}},
      {true,
       {"Note: the mailer misreads this event: \"2:00 PM\" is read as 2:00 and flag P.",
        "Note: the mailer misreads this event: \"3:00 PM\" is read as 3:00 and flag P."}},
  };
  for (const TimeCase& c : cases) {
    SCOPED_TRACE(c.xe ? "xe" : "classic");
    TempFolder folder;
    WriteFileBytes(folder.EventFilePath(), "");
    std::vector<std::string> arguments;
    if (c.xe) arguments = {"--mailer", "xe"};
    const ProgramRun run =
        RunToEnd({.folder = folder.path(), .arguments = arguments, .error_apart = true},
                 folder.Answer() + "\n" + ShortEventAt("2:00 PM", "3:00 PM", false, false));
    EXPECT_EQ(run.exit_status, 0) << run.output;
    const std::size_t preview = run.output.find(ShortRow("2:00 PM", "3:00 PM"));
    ASSERT_NE(preview, std::string::npos) << run.output;
    EXPECT_EQ(NotesOf(run.output.substr(preview)), c.preview_notes) << run.output;
  }
}

TEST(WizardNotes, AFileOverOneMebibyteIsNotReadForTheShadowNote) {
  TempFolder folder;
  std::string big = "Event All 0:00 24:00\r\n";
  while (big.size() <= (1 << 20))
    big += "; a comment line of the schedule, padding it past 1 MiB\r\n";
  WriteFileBytes(folder.EventFilePath(), big);
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00", false, false));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output.substr(0, 2000);
}

// A 0x1A the open leaves alone ends what the mailer reads, in every file
// --check reads: the note names its line as --check counts it, also past 1 MiB
// (read a piece at a time) and past the first piece.
TEST(WizardNotes, AFarEndOfFileByteIsNotedInEveryFileCheckReads) {
  const std::string comment = "; a comment line of the schedule, to give the file its size\r\n";
  for (const std::size_t size :
       {std::size_t{1} << 10, (std::size_t{1} << 20) + 1, (std::size_t{5} << 20) / 2}) {
    SCOPED_TRACE(size);
    TempFolder folder;
    std::string bytes = "Event All 0:00 24:00\r\n";
    long lines = 1;
    for (; bytes.size() < size; ++lines) bytes += comment;
    bytes += "\x1a\r\nEvent All 1:00 2:00\r\n" + comment + comment + comment;
    WriteFileBytes(folder.EventFilePath(), bytes);
    const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00", false, false));
    EXPECT_EQ(run.exit_status, 0);
    const std::string marker_line = std::to_string(lines + 1);
    EXPECT_NE(run.output.find(ShortRow("1:00", "2:00") +
                              "Note: the mailer never reads this event: a 0x1A byte on line " +
                              marker_line + " ends the file.\n\n" + kWriteQuestion),
              std::string::npos)
        << run.output.substr(0, 3000);
    const ProgramRun check = RunToEnd(
        {.folder = folder.path(), .arguments = {"--check", "binkley.evt"}, .error_apart = true},
        "");
    EXPECT_NE(check.output.find("binkley.evt:" + std::to_string(lines + 2) +
                                ": skipped: it follows a 0x1A byte, which ends the file\n"),
              std::string::npos)
        << check.output;
    EXPECT_EQ(testing::ReadFileBytes(folder.EventFilePath()), bytes);
  }
}

// A file larger than --check reads (64 MiB) is not looked through, so the
// wizard's first question after the folder comes as fast as for a small one.
TEST(WizardNotes, AFileLargerThanCheckReadsIsNotLookedThrough) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "Event All 0:00 24:00\r\n\x1a\r\nEvent All 1:00 2:00\r\n");
  // The rest a hole of NUL bytes: padding, which the mailer reads as nothing.
  std::filesystem::resize_file(folder.EventFilePath(), (std::uintmax_t{64} << 20) + 1);
  const ProgramRun run = RunWizard(folder, ShortEventAt("1:00", "2:00", false, false));
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output.substr(0, 3000);
  const ProgramRun check = RunToEnd(
      {.folder = folder.path(), .arguments = {"--check", "binkley.evt"}, .error_apart = true}, "");
  EXPECT_NE(check.error.find("File too large"), std::string::npos) << check.error;
}

TEST(WizardNotes, TheNoteOnARealTerminal) {
  ProgramInPane program(80, 25);
  WriteFileBytes(program.EventFilePath(), "");
  ASSERT_NO_FATAL_FAILURE(program.PassTheFolderQuestion());
  for (const Question& question : kSkipped.questions) program.Answer(question.answer);
  ASSERT_TRUE(program.pane().WaitForRow(18, testing::AsRow(prompt::kWrite))) << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[12], testing::kPreviewTitle);
  const std::vector<std::string> preview = testing::PreviewRows(kSkipped);
  ASSERT_EQ(preview.size(), 2u);
  EXPECT_EQ(rows[13], preview[0]);
  EXPECT_EQ(rows[14], preview[1]);
  EXPECT_EQ(rows[15], kSkipNote);
  EXPECT_EQ(rows[16], "");
  EXPECT_EQ(rows[18], std::string(79, '*'));
  program.Answer("n");
  ASSERT_TRUE(program.pane().WaitForText(testing::AsRow(prompt::kAddAnother))) << program.Screen();
  program.Answer("n");
  EXPECT_EQ(program.WaitForEnd(), 0) << program.Screen();
}

struct DiagnosticCase {
  std::string name;
  std::string input;  // after the folder answer
  std::string folder_answer;
  std::string report;      // the transcript's report line
  std::string diagnostic;  // the line on standard error
};

TEST(WizardDiagnostics, AFailureIsOneLineOnStandardErrorWhenTheOutputIsNoTerminal) {
  TempFolder folder;
  const std::string missing = folder.path() + "/missing/";
  const std::vector<DiagnosticCase> cases = {
      {"a missing folder", "", missing, "Path not found in module SKEDWIZ  at address ",
       "skedwiz: Path not found: " + missing + "binkley.evt: No such file or directory\n"},
      {"the answers run out", "All\n", folder.Answer(), "Input past end of file in module SKEDWIZ ",
       "skedwiz: Input past end of file\n"},
  };
  for (const DiagnosticCase& row : cases) {
    SCOPED_TRACE(row.name);
    const ProgramRun run = RunToEnd({.folder = folder.path(), .error_apart = true},
                                    row.folder_answer + "\n" + row.input);
    EXPECT_EQ(run.exit_status, 1);
    EXPECT_NE(run.output.find("\n" + row.report), std::string::npos) << run.output;
    EXPECT_EQ(run.error, row.diagnostic);
  }
}

}  // namespace
}  // namespace skedwiz
