// The notes under the preview about the file the line goes to: a file the run
// created, a name the mailer never reads, a 0x1A the mailer stops at before the
// new line, and line numbers that are those of the file as it is when the note
// is shown, the ones --check prints.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

const std::string kWriteQuestion(prompt::kWrite);

// Every day, receive-only with every flag off, no errorlevels, from `start` to
// `end`, written, and whether another event follows.
std::string ShortEvent(const std::string& start, const std::string& end, bool another) {
  return testing::Typed(
      testing::EventQuestions({testing::ShortEventAt(start, end), true, another}));
}

// The notes between the preview and the write question, one per row.
std::vector<std::string> NotesBeforeWriteQuestions(const std::string& transcript) {
  std::vector<std::string> notes;
  std::size_t at = 0;
  for (;;) {
    const std::size_t question = transcript.find(kWriteQuestion, at);
    if (question == std::string::npos) return notes;
    // Back from the question over the empty row before it, row by row, to
    // the preview: `end` is the line end of the row looked at.
    std::size_t end = question - 2;
    std::vector<std::string> these;
    for (;;) {
      const std::size_t start = transcript.rfind('\n', end - 1) + 1;
      const std::string row = transcript.substr(start, end - start);
      if (row.rfind("Note: ", 0) != 0) break;
      these.insert(these.begin(), row);
      end = start - 1;
    }
    notes.insert(notes.end(), these.begin(), these.end());
    at = question + kWriteQuestion.size();
  }
}

std::string CheckOutput(const std::string& path) {
  return RunToEnd({}, "", {SKEDWIZ_PROGRAM, "--check", path}).output;
}

// Right after the folder answer, and under each preview until the first line
// is written to it: after that the file is no longer new.
TEST(FileNotes, ANewFileIsNamedUntilItsFirstLineIsWritten) {
  TempFolder folder;
  const std::string path = folder.Answer() + "binkley.evt";
  const std::string note = "Note: " + path + " is a new file.";
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               folder.Answer() + "\n" + ShortEvent("1:00", "2:00", true) +
                   ShortEvent("3:00", "4:00", true) + ShortEvent("5:00", "6:00", false));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find(folder.Answer() + "\n" + note + "\nChoose what days"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(NotesBeforeWriteQuestions(run.output), (std::vector<std::string>{note})) << run.output;
}

// The notes about the folder answer come before the days question: through a
// pipe right after the answer, on a terminal at the head of the days page (the
// empty row under its first line giving them room), the menu and its help in
// their rows.
TEST(FileNotes, TheFolderAnswersNotesComeBeforeTheDaysQuestion) {
  TempFolder folder;
  const std::string answer = folder.Answer() + "mailr";
  const std::vector<std::string> notes = {
      "Note: " + answer + "binkley.evt is a new file.",
      "Note: the mailer never reads mailrbinkley.evt: it reads binkley.evt."};
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, answer + "\n" + ShortEvent("1:00", "2:00", false));
  EXPECT_NE(run.output.find(answer + "\n" + notes[0] + "\n" + notes[1] +
                            "\nChoose what days you want this even to run :\nAll . . . ."),
            std::string::npos)
      << run.output;

  testing::ProgramInPane program(80, 25);
  ASSERT_TRUE(program.pane().WaitForRow(4, " (Drive:\\directory\\):")) << program.Screen();
  program.Answer(program.folder() + "mailr");
  ASSERT_TRUE(program.pane().WaitForText("Enter the days you want this function to run:"))
      << program.Screen();
  const std::vector<std::string> rows = program.pane().Rows();
  ASSERT_EQ(rows.size(), 25u);
  EXPECT_EQ(rows[2].rfind("Note: ", 0), 0u) << program.Screen();
  EXPECT_NE(rows[2].find("mailrbinkley.evt is a new file."), std::string::npos) << program.Screen();
  EXPECT_EQ(rows[3], notes[1]) << program.Screen();
  EXPECT_EQ(rows[4], "Choose what days you want this even to run :") << program.Screen();
  EXPECT_EQ(rows[5], "All . . . . Every day of the week") << program.Screen();
  EXPECT_EQ(rows[14], "Sat . . . . Saturdays only") << program.Screen();
  EXPECT_EQ(rows[15].rfind("You can link days together", 0), 0u) << program.Screen();
  program.pane().Press("C-c");
  ASSERT_TRUE(program.pane().WaitForText("Hit any key to return to system")) << program.Screen();
  EXPECT_EQ(program.PressUntilEnd("x"), 130) << program.Screen();
}

struct NameCase {
  const char* what;
  std::string folder_end;          // after the test folder's path
  std::string existing;            // a file made first, in the test folder; none when empty
  std::vector<std::string> notes;  // with PATH for the path as opened
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.what;
}

class FileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileName, GetsTheNotesItsNameCallsFor) {
  const NameCase& c = GetParam();
  TempFolder folder;
  if (!c.existing.empty()) WriteFileBytes(folder.path() + "/" + c.existing, "");
  const ProgramRun run = RunToEnd({.folder = folder.path()}, folder.path() + c.folder_end + "\n" +
                                                                 ShortEvent("1:00", "2:00", false));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  std::vector<std::string> expected;
  for (std::string note : c.notes) {
    const std::size_t at = note.find("PATH");
    if (at != std::string::npos) note.replace(at, 4, folder.path());
    expected.push_back(note);
  }
  EXPECT_EQ(NotesBeforeWriteQuestions(run.output), expected) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Names, FileName,
    ::testing::Values(
        NameCase{"an existing file", "/", "binkley.evt", {}},
        NameCase{"an existing file in capitals", "/", "BINKLEY.EVT", {}},
        NameCase{"a prefix joined to the name",
                 "/BINK",
                 "",
                 {"Note: PATH/BINKbinkley.evt is a new file.",
                  "Note: the mailer never reads BINKbinkley.evt: it reads binkley.evt."}},
        NameCase{"a typo in the last folder's name",
                 "/mailr",
                 "",
                 {"Note: PATH/mailrbinkley.evt is a new file.",
                  "Note: the mailer never reads mailrbinkley.evt: it reads binkley.evt."}},
        NameCase{"an existing file with a prefix",
                 "/old",
                 "oldbinkley.evt",
                 {"Note: the mailer never reads oldbinkley.evt: it reads binkley.evt."}}));

TEST(FileNotes, ALongPathIsCutAtItsFront) {
  TempFolder folder;
  std::string deep = folder.path();
  for (int level = 0; level < 8; ++level) {
    deep += "/a-rather-long-folder-name";
    std::filesystem::create_directory(deep);
  }
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, deep + "/\n" + ShortEvent("1:00", "2:00", false));
  const std::vector<std::string> notes = NotesBeforeWriteQuestions(run.output);
  ASSERT_EQ(notes.size(), 1u) << run.output;
  EXPECT_EQ(notes[0].size(), 80u) << notes[0];
  EXPECT_EQ(notes[0].rfind("Note: ...", 0), 0u) << notes[0];
  EXPECT_NE(notes[0].find("/a-rather-long-folder-name/binkley.evt is a new file."),
            std::string::npos)
      << notes[0];
}

struct MarkerCase {
  const char* what;
  std::string bytes;  // the file before the run
  std::vector<std::string> notes;
};

void PrintTo(const MarkerCase& c, std::ostream* os) {
  *os << c.what;
}

class EndMarker : public ::testing::TestWithParam<MarkerCase> {};

// A DOS editor's save ends in 0x1A; lines appended after it with >> are never
// read, nor is the wizard's line. A marker among the last 128 bytes is the
// open's to write over or to turn into a line end, and gets no note.
TEST_P(EndMarker, BeforeTheNewLineIsNoted) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), GetParam().bytes);
  const ProgramRun run = RunToEnd({.folder = folder.path()},
                                  folder.Answer() + "\n" + ShortEvent("1:00", "2:00", false));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(NotesBeforeWriteQuestions(run.output), GetParam().notes) << run.output;
}

const std::string kAppended =
    "; appended later, after the editor's end marker, by a script of the operator's\r\n"
    "Event Sat 05:00 06:00 B\r\n"
    "; and one more line, so that the marker stands well before the last 128 bytes\r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, EndMarker,
    ::testing::Values(
        MarkerCase{"far from the end",
                   "Event All 20:00 21:00 B\r\n; saved by a DOS editor\r\n\x1A" + kAppended,
                   {"Note: the mailer never reads this event: a 0x1A byte on line 3 ends the "
                    "file."}},
        MarkerCase{"in the middle of a line",
                   "Event All 20:00 21:00 B\r\nxx\x1Ayy\r\n" + kAppended,
                   {"Note: the mailer never reads this event: a 0x1A byte on line 2 ends the "
                    "file."}},
        MarkerCase{"at the end, padded", "Event All 20:00 21:00 B\r\n\x1A\x1A\x1A", {}},
        MarkerCase{"near the end, before text", "Event All 20:00 21:00 B\r\n\x1A; x\r\n", {}}));

TEST(FileNotes, TheMarkerLineIsTheOneCheckCounts) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "; one\r\n; two\n\x1A" + kAppended);
  const ProgramRun run = RunToEnd({.folder = folder.path()},
                                  folder.Answer() + "\n" + ShortEvent("1:00", "2:00", false));
  EXPECT_EQ(NotesBeforeWriteQuestions(run.output),
            std::vector<std::string>{
                "Note: the mailer never reads this event: a 0x1A byte on line 3 ends the file."})
      << run.output;
  // --check skips the event lines after it, from line 3 on: the marker's line
  // is the first of them.
  const std::string check = CheckOutput(folder.EventFilePath());
  EXPECT_NE(check.find(":4: skipped: it follows a 0x1A byte"), std::string::npos) << check;
  EXPECT_EQ(check.find(":2: "), std::string::npos) << check;
  // Said first right after the folder answer, before the days question.
  EXPECT_NE(run.output.find(folder.Answer() +
                            "\nNote: a 0x1A byte on line 3 ends the file: no new line is read.\n"
                            "Choose what days"),
            std::string::npos)
      << run.output;
}

// Another program appends to the file while the wizard asks: the shadow note
// names the line as it now stands in the file, as --check does.
TEST(FileNotes, AShadowNoteAfterAnotherProgramAppendedNamesTheLineAsCheckDoes) {
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), "");
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  testing::StartProgram(program, {.folder = folder.path()});
  ASSERT_TRUE(testing::Type(program, folder.Answer() + "\n" + ShortEvent("05:00", "06:00", true)));
  ASSERT_TRUE(testing::WaitForOutput(program, prompt::kDays, 2)) << program.output;
  {
    std::ofstream other(folder.EventFilePath(), std::ios::app | std::ios::binary);
    other << "; added by another program\r\nEvent All 0:00 24:00\r\n";
  }
  ASSERT_TRUE(testing::Type(program, ShortEvent("1:30", "2:00", false)));
  const ProgramRun run = testing::Finish(program);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  const std::vector<std::string> notes = NotesBeforeWriteQuestions(run.output);
  ASSERT_EQ(notes.size(), 1u) << run.output;
  EXPECT_EQ(notes[0], "Note: the mailer never runs this event: line 3 above holds all its times.");
  const std::string check = CheckOutput(folder.EventFilePath());
  EXPECT_NE(check.find(":4: shadowed: line 3 above (All 0:00-24:00) holds all its times"),
            std::string::npos)
      << check;
}

}  // namespace
}  // namespace skedwiz
