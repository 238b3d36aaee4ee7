// The wizard with --mailer xe, through pipes: it writes the line the later
// mailer reads as the classic one reads the classic line (the cost limit of
// the long-distance answer is Li>0 or Li=0, every other field as always), and
// its notes follow that mailer's reading.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;
using testing::EventScript;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

struct XeCase {
  const char* what;
  EventScript event;
  std::string_view question;  // whose answer is changed; empty: none is
  std::string typed;
  std::string line;                // the event line written, with its line end
  std::vector<std::string> notes;  // every note of the run, in order
  std::string file = "";           // what the event file holds before the run
};

void PrintTo(const XeCase& c, std::ostream* os) {
  *os << c.what;
}

std::vector<std::string> NotesOf(const std::string& transcript) {
  std::vector<std::string> notes;
  for (std::size_t at = transcript.find("Note: "); at != std::string::npos;
       at = transcript.find("Note: ", at + 1))
    notes.push_back(transcript.substr(at, transcript.find('\n', at) - at));
  return notes;
}

class LaterMailer : public ::testing::TestWithParam<XeCase> {};

TEST_P(LaterMailer, WritesWhatItReadsAsMeantAndNotesItsReading) {
  const XeCase& c = GetParam();
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), c.file);
  EventScript typed = c.event;
  if (!c.question.empty())
    typed.questions = testing::AnsweredWith(c.event.questions, c.question, c.typed);
  const std::string input =
      testing::Typed(testing::SessionQuestions(folder.Answer(), {{typed, true, false}}));
  const ProgramRun run =
      RunToEnd({.folder = folder.path(), .arguments = {"--mailer", "xe"}}, input);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(NotesOf(run.output), c.notes) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), c.file + c.line);
}

const EventScript kCalling = testing::CallingEvent();
const EventScript kReceiveOnly = testing::ReceiveOnlyEvent();
const EventScript kLevels = testing::TaggedEvent("Tue|Thu", {"300", "256", "255"}, {});

// The calling event's line as the later mailer is given it.
std::string XeCalling(std::string_view from = {}, std::string_view to = {}) {
  const std::string line = testing::Replaced(kCalling.line, "L>0", "Li>0");
  return from.empty() ? line : testing::Replaced(line, from, to);
}

INSTANTIATE_TEST_SUITE_P(
    Wizard, LaterMailer,
    ::testing::Values(
        XeCase{"long-distance calls allowed", kCalling, {}, "", XeCalling(), {}},
        XeCase{"no long-distance calls",
               kCalling,
               prompt::kLongDistance,
               "n",
               XeCalling("Li>0", "Li=0"),
               {}},
        XeCase{"receive only, as the classic line", kReceiveOnly, {}, "", kReceiveOnly.line, {}},
        XeCase{"a wait past 655 seconds",
               kCalling,
               prompt::kWait,
               "700",
               XeCalling("A=60", "A=700"),
               {"Note: the mailer skips this event: the wait must be 0 to 655 seconds.",
                "Note: the mailer skips this event: the wait A= must be a number 0 to 655."}},
        XeCase{"levels past one byte",
               kLevels,
               {},
               "",
               testing::Replaced(kLevels.line, "L>0", "Li>0"),
               {"Note: the mailer misreads this event: E1=300 is read as 44.",
                "Note: the mailer misreads this event: E2=256 is read as 0: no exit.",
                "Note: the mailer misreads this event: \"E1=300\" is read as 44.",
                "Note: the mailer misreads this event: \"E2=256\" is read as 0: no exit."}},
        XeCase{"after a section of one task",
               kReceiveOnly,
               {},
               "",
               kReceiveOnly.line,
               {"Note: only task 3 reads this event: the last section of the file limits it."},
               "Event All 0:00 1:00\r\n[%TASK%==3]\r\n"},
        XeCase{"after a section of every task",
               kReceiveOnly,
               {},
               "",
               kReceiveOnly.line,
               {},
               "[%TASK%==3]\r\nEvent All 0:00 1:00\r\n[Common]\r\n"}));

}  // namespace
}  // namespace skedwiz
