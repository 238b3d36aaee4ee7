/*
 * Checks the two functions that ask when an event runs: AskDays shows a menu and returns one
 * answer, and AskTimeWindow asks for a start and an end and returns them joined by a blank. The
 * answers are typed ahead as keys, and the tests look at the returned field, the rows of the
 * prompt window and the cursor. Neither function checks what an answer means: an unknown day or an
 * impossible time comes back as it was typed.
 */
#include "questionnaire/days_and_time_window.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/console_fixture.h"

namespace skedwiz {
namespace {

using testing::AnswerKeys;
using testing::PromptWindowConsole;

// Leaves text on every row of the prompt window, so a composer that does not
// clear it first shows the leftovers.
void FillPromptWindow(Console& console) {
  for (int row = 3; row <= 18; ++row) {
    MoveCursor(console, row, 1);
    PrintText(console, std::string(79, '#'));
  }
}

// Sixteen entries for the sixteen rows from 3 to 18, so the index is the row less 3. One more line
// would scroll the heading away.
const std::vector<std::string> kDayScreen = {
    "Choose what days you want this even to run :",
    "",
    "All . . . . Every day of the week",
    "Week  . . . Weekdays, Monday through Friday only",
    "WkEnd . . . Weekends, Saturday and Sunday only",
    "Sun . . . . Sundays only",
    "Mon . . . . Mondays only",
    "Tue . . . . Tuesdays only",
    "Wed . . . . Wednesdays only",
    "Thu . . . . Thursdays only",
    "Fri . . . . Fridays only",
    "Sat . . . . Saturdays only",
    "",
    "You can link days together with the pipe character (|) to run the event more",
    "than one day. (Example: Tue|Thu) The event will run those days.",
    "Enter the days you want this function to run:",
};

TEST(AskDays, ShowsTheMenuOnRowsThreeToEighteenAndWaitsInColumn47) {
  PromptWindowConsole console("");
  FillPromptWindow(console);
  // Nothing is typed, so the screen stays as it is while the answer is awaited.
  EXPECT_THROW(AskDays(console), Interruption);
  for (int row = 3; row <= 18; ++row) EXPECT_EQ(console.Row(row), kDayScreen[row - 3]) << row;
  // Read with RowText, because Row leaves off the blank after the colon.
  EXPECT_EQ(RowText(console.screen(), 18).substr(0, 46),
            "Enter the days you want this function to run: ");
  EXPECT_EQ(console.screen().row, 18);
  // The question and its blank take 46 columns, so the answer starts in the 47th.
  EXPECT_EQ(console.screen().column, 47);
}

TEST(AskDays, EveryMenuDescriptionStartsInColumn13) {
  PromptWindowConsole console("");
  EXPECT_THROW(AskDays(console), Interruption);
  for (int row = 5; row <= 14; ++row) {
    // Columns count from 1 but the string from 0, so text[12] is column 13, and the two characters
    // before it are the last dot and a blank.
    const std::string text = RowText(console.screen(), row);
    EXPECT_EQ(text.substr(10, 2), ". ") << row;
    EXPECT_NE(text[12], ' ') << row;
    EXPECT_NE(text[12], '.') << row;
  }
}

TEST(AskDays, AnswerOnTheLastRowScrollsOnlyThePromptWindow) {
  PromptWindowConsole console(AnswerKeys({"Tue|Thu"}));
  EXPECT_EQ(AskDays(console), "Tue|Thu");
  EXPECT_EQ(console.Row(2), "");
  // Enter on row 18 moves the window up by one: the heading is lost, and the blank row under it
  // now stands on row 3.
  EXPECT_EQ(console.Row(3), "");
  EXPECT_EQ(console.Row(4), "All . . . . Every day of the week");
  EXPECT_EQ(console.Row(17), "Enter the days you want this function to run: Tue|Thu");
  EXPECT_EQ(console.Row(18), "");
  EXPECT_EQ(console.Row(19), "");
}

struct DaysCase {
  std::string typed;
  std::string field;
};

void PrintTo(const DaysCase& c, std::ostream* os) {
  *os << "typed \"" << c.typed << "\"";
}

class AskDaysAnswer : public ::testing::TestWithParam<DaysCase> {};

TEST_P(AskDaysAnswer, IsTheFieldUnchanged) {
  PromptWindowConsole console(GetParam().typed + "\n");
  EXPECT_EQ(AskDays(console), GetParam().field);
}

// Upper and lower case are kept and Xyz is not refused; only the blanks around All are dropped.
INSTANTIATE_TEST_SUITE_P(Answers, AskDaysAnswer,
                         ::testing::Values(DaysCase{"Tue|Thu", "Tue|Thu"},
                                           DaysCase{"wkend", "wkend"},
                                           DaysCase{"tue|thu", "tue|thu"}, DaysCase{"Xyz", "Xyz"},
                                           DaysCase{"Mon|Wed|Fri", "Mon|Wed|Fri"}, DaysCase{"", ""},
                                           DaysCase{"  All  ", "All"}));

TEST(AskTimeWindow, ShowsItsLinesAndQuestionsOnRowsThreeToSix) {
  PromptWindowConsole console(AnswerKeys({"22:00", "23:30"}));
  FillPromptWindow(console);
  EXPECT_EQ(AskTimeWindow(console), "22:00 23:30");
  EXPECT_EQ(console.Row(3),
            "Enter the starting and ending times of the event, using the 24:00 hour time");
  EXPECT_EQ(console.Row(4), "method. (2:00 PM will 14:00)");
  EXPECT_EQ(console.Row(5), "Enter the starting time of this event ##:## ? 22:00");
  EXPECT_EQ(console.Row(6), "Enter the ending time of this event ##:## ? 23:30");
  for (int row = 7; row <= 18; ++row) EXPECT_EQ(console.Row(row), "") << row;
  EXPECT_EQ(console.screen().row, 7);
  EXPECT_EQ(console.screen().column, 1);
}

// The comma splits the answer in two, so it is refused and the question is asked again, which is
// why three answers are typed for two questions. The blank row, the two lines of message and the
// repeated question push the ending time from row 6 to row 10.
TEST(AskTimeWindow, RefusedAnswerMovesTheFollowingQuestionDown) {
  PromptWindowConsole console(AnswerKeys({"22,00", "22:00", "23:30"}));
  EXPECT_EQ(AskTimeWindow(console), "22:00 23:30");
  EXPECT_EQ(console.Row(5), "Enter the starting time of this event ##:## ? 22,00");
  EXPECT_EQ(console.Row(6), "");
  EXPECT_EQ(console.Row(7), "Redo from start");
  EXPECT_EQ(console.Row(8), "Note: a comma needs double quotes around the whole answer.");
  EXPECT_EQ(console.Row(9), "Enter the starting time of this event ##:## ? 22:00");
  EXPECT_EQ(console.Row(10), "Enter the ending time of this event ##:## ? 23:30");
}

struct TimeCase {
  std::string start;
  std::string end;
  std::string field;
};

void PrintTo(const TimeCase& c, std::ostream* os) {
  *os << "start \"" << c.start << "\" end \"" << c.end << "\"";
}

class AskTimeWindowAnswers : public ::testing::TestWithParam<TimeCase> {};

TEST_P(AskTimeWindowAnswers, JoinStartAndEndWithOneBlank) {
  PromptWindowConsole console(AnswerKeys({GetParam().start, GetParam().end}));
  EXPECT_EQ(AskTimeWindow(console), GetParam().field);
}

// The joining blank is written even when a time is missing, so two empty answers give a single
// blank. Quotes keep the blanks inside them: the quoted 1:00 ends in a blank, which with the
// joining one makes two before 2:00.
INSTANTIATE_TEST_SUITE_P(Answers, AskTimeWindowAnswers,
                         ::testing::Values(TimeCase{"22:00", "23:30", "22:00 23:30"},
                                           TimeCase{"0:00", "06:00", "0:00 06:00"},
                                           TimeCase{"", "", " "}, TimeCase{"22:00", "", "22:00 "},
                                           TimeCase{"", "06:00", " 06:00"},
                                           TimeCase{"1400", "25:99", "1400 25:99"},
                                           TimeCase{"2:00 PM", "3:00 PM", "2:00 PM 3:00 PM"},
                                           TimeCase{"\" 1:00 \"", "2:00", " 1:00  2:00"}));

// Each function first gets real answers and then empty ones, so anything kept from the first call
// would show in the second.
TEST(Composers, KeepNothingFromOneCallToTheNext) {
  PromptWindowConsole console(AnswerKeys({"Mon", "", "22:00", "23:30", "", ""}));
  EXPECT_EQ(AskDays(console), "Mon");
  EXPECT_EQ(AskDays(console), "");
  EXPECT_EQ(AskTimeWindow(console), "22:00 23:30");
  EXPECT_EQ(AskTimeWindow(console), " ");
}

}  // namespace
}  // namespace skedwiz
