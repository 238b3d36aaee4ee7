/*
 * Prints the lines shown above the days and time questions, and turns their answers into the first
 * fields of an event line. Each Ask function runs a single page on fresh answers, then hands them
 * to the matching composer. The composers only look answers up by question and copy their text, so
 * nothing here checks or corrects what was typed.
 */
#include "questionnaire/days_and_time_window.h"

#include <string_view>

#include "console/console.h"
#include "questionnaire/event_questions.h"

namespace skedwiz {
namespace {

// Each keyword is padded with dots so that every description starts in column 13.
constexpr std::string_view kDayMenu[] = {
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
};

constexpr int kPipeHelpRow = 16;

// A question with no answer and one answered with nothing both give an empty string, so callers
// cannot tell them apart.
std::string TextOf(const EventAnswers& answers, QuestionId id) {
  const Answer* answer = AnswerTo(answers, {id, 0});
  return answer ? answer->text : std::string();
}

// Any page other than kDays is composed as a time window, so only these two pages may be passed.
std::string AskPage(Console& console, Page page) {
  EventAnswers answers;
  WizardRun run;
  AskQuestions(console, answers, run, {page, page});
  return page == Page::kDays ? ComposeDays(answers) : ComposeTimeWindow(answers);
}

}  // namespace

void PrintDaysPage(Console& console, bool notes_above) {
  PrintLine(console, "Choose what days you want this even to run :");
  // Notes above take the empty row's place, so that the menu still ends above
  // the help rows.
  if (!notes_above) PrintLine(console, "");
  for (const std::string_view line : kDayMenu) PrintLine(console, line);
  // The row is set outright, so the help lands in the same place however many lines were printed
  // above it.
  MoveCursor(console, kPipeHelpRow, 1);
  PrintLine(console,
            "You can link days together with the pipe character (|) to run the event more");
  PrintLine(console, "than one day. (Example: Tue|Thu) The event will run those days.");
}

void PrintTimeWindowPage(Console& console) {
  PrintLine(console, "Enter the starting and ending times of the event, using the 24:00 hour time");
  PrintLine(console, "method. (2:00 PM will 14:00)");
}

std::string AskDays(Console& console) {
  return AskPage(console, Page::kDays);
}

std::string AskTimeWindow(Console& console) {
  return AskPage(console, Page::kTimeWindow);
}

std::string ComposeDays(const EventAnswers& answers) {
  return TextOf(answers, QuestionId::kDays);
}

// Start "8:00" and end "17:00" give "8:00 17:00"; with no end the field is "8:00" and a trailing
// blank.
std::string ComposeTimeWindow(const EventAnswers& answers) {
  return TextOf(answers, QuestionId::kStartTime) + " " + TextOf(answers, QuestionId::kEndTime);
}

}  // namespace skedwiz
