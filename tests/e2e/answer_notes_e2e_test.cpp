// The notes right after an answer, through pipes: each stands in the transcript
// between its answer and the next question, and the answers are taken as they
// were before (the line in the file is the one those answers always gave).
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

// This row follows the "not a day name" note, so a misspelt day gets two rows: the reason, then
// the names that can be typed. The literal ends in its own line end, so the next prompt can be
// joined straight on.
const std::string kDayNames =
    "Note: the day names are Sun Mon Tue Wed Thu Fri Sat Week WkEnd All, joined by |.\n";
// Expected after "8am", which cannot be read as a time, but not after "25:00", which has the right
// form and is merely out of range; that note gives the range itself.
const std::string kTimeForm = "Note: a time is hours:minutes, 0:00 to 24:00.\n";

// One row of the tables below: an event with a single answer swapped, and what must then appear on
// screen and in the file. The rows are brace-initialised by position, so the order of the members
// matters.
struct NoteCase {
  const char* what;
  // Gives the answers to the other questions; its line is also the base from which most expected
  // lines are derived.
  EventScript event;
  std::string_view question;  // the prompt whose answer is changed
  // An inner line end separates a refused answer from the one typed when the question returns:
  // "sixty\n60" is two lines at the same prompt.
  std::string typed;          // what is typed there (lines after a refused one included)
  // Runs on into the next prompt or message where the place of the note matters, since the text is
  // searched for as one unbroken piece.
  std::string transcript;     // from that prompt on, as the transcript shows it
  // Compared with the whole file, so a second line or a changed byte fails the case too.
  std::string line;           // the event line the answers give, with its line end
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of NoteCase;
// without it a failing case is reported as a dump of the struct's bytes.
void PrintTo(const NoteCase& c, std::ostream* os) {
  *os << c.what;
}

// The prompts are string views, which operator+ does not join to literals or strings; turning the
// first operand into a string lets the expected transcripts be written as sums.
std::string P(std::string_view text) {
  return std::string(text);
}

// Empty, as it just carries the parameter. The plain TESTs below share its name without deriving
// from it; that works because the parameterised ones are registered with a prefix, as
// Answers/NoteAfterAnswer and Refused/NoteAfterAnswer.
class NoteAfterAnswer : public ::testing::TestWithParam<NoteCase> {};

// Plays a whole session with one answer replaced, then checks three things: a normal exit, the
// note in its exact place, and the file's bytes. The last shows that a note informs and leaves the
// answer as typed, even one the mailer will skip.
TEST_P(NoteAfterAnswer, StandsUnderItBeforeTheNextQuestion) {
  const NoteCase& c = GetParam();
  TempFolder folder;
  // A copy, because the parameter is const and its original questions are still needed as the
  // source for the replacement.
  EventScript typed = c.event;
  typed.questions = testing::AnsweredWith(c.event.questions, c.question, c.typed);
  // The two flags after the event answer the closing questions: the line is written, and no other
  // event follows.
  const std::string input =
      testing::Typed(testing::SessionQuestions(folder.Answer(), {{typed, true, false}}));
  const ProgramRun run = RunToEnd({.folder = folder.path()}, input);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // One search covers prompt, echo, note and what comes next, so a note that is missing, repeated
  // or placed after the next question breaks the match.
  EXPECT_NE(run.output.find(c.transcript), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), c.line);
}

const EventScript kCalling = testing::CallingEvent();
const EventScript kReceiveOnly = testing::ReceiveOnlyEvent();
// The calling event's line with one of its fields given another value.
std::string Calling(std::string_view from, std::string_view to) {
  // The text to replace often includes its neighbours to pin down the field: "22:00 23:30" becomes
  // "22:00 " for an empty end time, leaving the blank after the start in place.
  return testing::Replaced(kCalling.line, from, to);
}

// Answers that are taken at once, with or without a note. An empty end after 22:00 is announced as
// running to 23:00, yet the file keeps the end empty. Blanks around a bare Y are dropped, so it
// counts as yes, while quotes keep the blank in " y" and make it a no. "no" is silent where it
// counts as no, but draws a note at the force-call question, where it counts as yes and the X
// leaves the line.
INSTANTIATE_TEST_SUITE_P(
    Answers, NoteAfterAnswer,
    ::testing::Values(
        NoteCase{"unknown days", kCalling, prompt::kDays, "Weekdays",
                 P(prompt::kDays) + "Weekdays\n" +
                     "Note: the mailer skips this event: \"Weekdays\" is not a day name.\n" +
                     kDayNames + "Enter the starting and ending times",
                 Calling("Tue|Thu", "Weekdays")},
        NoteCase{"a time with am", kCalling, prompt::kStart, "8am",
                 P(prompt::kStart) + "8am\nNote: the mailer cannot read \"8am\" as a time.\n" +
                     kTimeForm + P(prompt::kEnd),
                 Calling("22:00 23:30", "8am 23:30")},
        NoteCase{"a time past midnight", kCalling, prompt::kStart, "25:00",
                 P(prompt::kStart) +
                     "25:00\nNote: the mailer skips this event: \"25:00\" is not in 0:00 to "
                     "24:00.\n" +
                     P(prompt::kEnd),
                 Calling("22:00 23:30", "25:00 23:30")},
        NoteCase{"no end time", kCalling, prompt::kEnd, "",
                 P(prompt::kEnd) +
                     "\nNote: with no end time the mailer runs this event one hour, to 23:00.\n" +
                     P(prompt::kCrashMail),
                 Calling("22:00 23:30", "22:00 ")},
        NoteCase{"yes at a flag question", kReceiveOnly, prompt::kCrashMail, "yes",
                 P(prompt::kCrashMail) +
                     "yes\nNote: \"yes\" counts as no here; only y means yes.\n\nDo you want this "
                     "event to be a 'Receive Only' event",
                 kReceiveOnly.line},
        NoteCase{"Y with blanks around it", kCalling, prompt::kHumanCallers, " Y ",
                 P(prompt::kHumanCallers) + " Y \n\nIs this a FORCED event", kCalling.line},
        NoteCase{"nothing at a flag question", kCalling, prompt::kInbound, "",
                 P(prompt::kInbound) + "\n\n" + P(prompt::kHumanCallers),
                 Calling("L>0   B", "L>0 N  B")},
        NoteCase{"a quoted y with a blank", kCalling, prompt::kDynamic, "\" y\"",
                 P(prompt::kDynamic) +
                     "\" y\"\nNote: \" y\" counts as no here; only y means yes.\n\n" +
                     P(prompt::kForceCall),
                 Calling("B  D A=60", "B   A=60")},
        NoteCase{"no at a flag question, which means what it counts as", kCalling,
                 prompt::kIgnoreCm, "no",
                 P(prompt::kIgnoreCm) + "no\n\n" + P(prompt::kLongDistance),
                 Calling("C M L>0", "C  L>0")},
        NoteCase{"no at the force-call question", kCalling, prompt::kForceCall, "no",
                 P(prompt::kForceCall) +
                     "no\nNote: \"no\" counts as yes here; only n means no.\n\n" +
                     P(prompt::kInbound),
                 Calling("T=2,10 X", "T=2,10 ")},
        NoteCase{"an answer to the last flag question", kCalling, prompt::kForced, "x",
                 P(prompt::kForced) + "x\nNote: \"x\" counts as no here; only y means yes.\n" +
                     "SKEDWIZ will now create the errorlevel tags",
                 kCalling.line},
        NoteCase{"too long a wait", kCalling, prompt::kWait, "2000",
                 P(prompt::kWait) +
                     "2000\nNote: the mailer skips this event: the wait must be 0 to 1800 "
                     "seconds.\n\n",
                 Calling("A=60", "A=2000")},
        NoteCase{"no tries", kCalling, prompt::kAttempts, "0,5",
                 P(prompt::kAttempts) +
                     "0,5\nNote: the mailer skips this event: the first number must be 1 to 8.\n\n",
                 Calling("T=2,10", "T=0,5")},
        NoteCase{"negative errorlevels", kReceiveOnly, prompt::kLevel, "-1",
                 P(prompt::kLevel) +
                     "-1\nNote: the mailer skips this event: an errorlevel must be 0 or more.\n" +
                     "Enter the errorlevel for E2=",
                 testing::Replaced(kReceiveOnly.line, "E1=10 E2=20", "E1=-1 E2=-1")},
        NoteCase{"a long extension", kCalling, prompt::kExtension, "tick",
                 P(prompt::kExtension) +
                     "tick\nNote: the mailer reads the extension as \"TIC\": it takes 3 "
                     "characters.\n\nThis is what the event line looks like:",
                 Calling(",TIC", ",TICK")}));

// A refused answer says why under "Redo from start", and the question comes again.
INSTANTIATE_TEST_SUITE_P(
    Refused, NoteAfterAnswer,
    ::testing::Values(
        NoteCase{"a comma in the days", kCalling, prompt::kDays, "Tue, Thu\nTue|Thu",
                 P(prompt::kDays) + "Tue, Thu\n\nRedo from start\n" +
                     "Note: join the days with |, as in Tue|Thu, not with a comma.\n" +
                     P(prompt::kDays) + "Tue|Thu\n",
                 kCalling.line},
        NoteCase{"a comma in the days, as in a list", kCalling, prompt::kDays, "sat,sun\nTue|Thu",
                 P(prompt::kDays) + "sat,sun\n\nRedo from start\n" +
                     "Note: join the days with |, as in Tue|Thu, not with a comma.\n" +
                     P(prompt::kDays) + "Tue|Thu\n",
                 kCalling.line},
        NoteCase{"a comma in a time", kCalling, prompt::kStart, "22,00\n22:00",
                 P(prompt::kStart) + "22,00\n\nRedo from start\n" +
                     "Note: a comma needs double quotes around the whole answer.\n" +
                     P(prompt::kStart) + "22:00\n",
                 kCalling.line},
        NoteCase{"no number", kCalling, prompt::kWait, "sixty\n60",
                 P(prompt::kWait) + "sixty\n\nRedo from start\nNote: a number was expected.\n" +
                     P(prompt::kWait) + "60\n",
                 kCalling.line},
        NoteCase{"too large a number", kCalling, prompt::kWait, "99999\n60",
                 P(prompt::kWait) + "99999\n\nOverflow\nRedo from start\n" +
                     "Note: the number is too large: it must lie in -32768 to 32767.\n" +
                     P(prompt::kWait) + "60\n",
                 kCalling.line},
        NoteCase{"two numbers without a comma", kCalling, prompt::kAttempts, "3 12\n2,10",
                 P(prompt::kAttempts) + "3 12\n\nRedo from start\n" +
                     "Note: two numbers joined by a comma were expected (as in 2,10).\n" +
                     P(prompt::kAttempts) + "2,10\n",
                 kCalling.line}));

// In a UTF-8 locale an extension of two-byte characters is cut by the mailer
// inside a character: the note shows the half as a code, never as a byte.
TEST(NoteAfterAnswer, AnExtensionCutInsideACharacterIsShownWithoutABrokenOne) {
  TempFolder folder;
  EventScript typed = kCalling;
  // Each of these characters is two bytes in UTF-8, D0 96, so the answer is D0 96 D0 96. Three
  // bytes of it are one whole character and a lone D0.
  typed.questions = testing::AnsweredWith(kCalling.questions, prompt::kExtension, "\u0416\u0416");
  const std::string input =
      testing::Typed(testing::SessionQuestions(folder.Answer(), {{typed, true, false}}));
  // The locale is set for the run itself, as the outcome depends on it: these characters are
  // accepted as part of an answer in a UTF-8 locale.
  const ProgramRun run =
      RunToEnd({.folder = folder.path(), .environment = {"LC_ALL=C.UTF-8"}}, input);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // The doubled backslash makes the expected text the four visible characters \xD0, not the byte.
  // The note also counts in bytes here, where the plain "tick" case says characters.
  EXPECT_NE(run.output.find("\u0416\u0416\nNote: the mailer reads the extension as "
                            "\"\u0416\\xD0\": it takes 3 bytes.\n"),
            std::string::npos)
      << run.output;
  // The cut is the mailer's doing when it reads; the file still gets all four bytes.
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), Calling(",TIC", ",\u0416\u0416"));
}

TEST(NoteAfterAnswer, NoneOnTheRoadOfOneEventIntoAnExistingFile) {
  TempFolder folder;
  // The file must exist beforehand, even if empty, or the note about a new file would appear and
  // the search for "Note:" below would find it.
  testing::WriteFileBytes(folder.EventFilePath(), "");
  // After the event's own answers, y writes the line and n declines another event.
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               folder.Answer() + "\n" + testing::Typed(kCalling.questions) + "y\nn\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(run.output.find("Note:"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kCalling.line);
}

TEST(NoteAfterAnswer, YesAtTheWriteQuestionSaysNothingWasWritten) {
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               folder.Answer() + "\n" + testing::Typed(kCalling.questions) + "yes\nn\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // Two notes are expected in this order: how the answer was counted, then what follows from it.
  // The add-another question still comes after them.
  EXPECT_NE(run.output.find(P(prompt::kWrite) +
                            "yes\nNote: \"yes\" counts as no here; only y means yes.\n"
                            "Note: nothing was written.\n\n" +
                            P(prompt::kAddAnother) + "n\n"),
            std::string::npos)
      << run.output;
  EXPECT_FALSE(testing::FileExists(folder.EventFilePath()));
}

// The counterpart of the test above: "No" and "NO" count as no, which is what they say, so neither
// gets a note, whatever the case of the letters.
TEST(NoteAfterAnswer, NoAtTheWriteQuestionMeansWhatItCountsAs) {
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               folder.Answer() + "\n" + testing::Typed(kCalling.questions) + "No\nNO\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find(P(prompt::kWrite) + "No\n\n" + P(prompt::kAddAnother) + "NO\n"),
            std::string::npos)
      << run.output;
  // The search includes the opening quote, as in notes that cite an answer. A bare "Note:" would
  // also match the new-file note, which this run shows because the folder starts out empty.
  EXPECT_EQ(run.output.find("Note: \""), std::string::npos) << run.output;
  // Nothing was written: the file the run created is gone again.
  EXPECT_FALSE(testing::FileExists(folder.EventFilePath()));
}

TEST(NoteAfterAnswer, YesAtTheAddAnotherQuestionSaysNoOtherEventFollows) {
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               folder.Answer() + "\n" + testing::Typed(kCalling.questions) + "y\nyes\n");
  EXPECT_EQ(run.exit_status, 0) << run.output;
  // Here y has already written the event, so the second note speaks of no further event instead of
  // nothing written.
  const std::string end = P(prompt::kAddAnother) +
                          "yes\nNote: \"yes\" counts as no here; only y means yes.\n"
                          "Note: no other event follows.\n";
  // Must stop the test when it fails: with a shorter output the unsigned subtraction below would
  // wrap around and substr would throw.
  ASSERT_GE(run.output.size(), end.size());
  // Compares the tail instead of searching, so the notes have to be the last thing the program
  // prints.
  EXPECT_EQ(run.output.substr(run.output.size() - end.size()), end) << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kCalling.line);
}

}  // namespace
}  // namespace skedwiz
