#include "questionnaire/days_and_time_window.h"

#include <string_view>

#include "console/console.h"
#include "questionnaire/shown_notes.h"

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

constexpr int kFirstRow = 3;
constexpr int kPipeHelpRow = 16;

}  // namespace

std::optional<std::string> AskDays() {
  ClearPromptArea();
  MoveCursor(kFirstRow, 1);
  // The notes about the folder answer take the empty row's place, so that the
  // menu still ends above the help rows.
  const bool notes = PrintHeldLines() > 0;
  PrintLine("Choose what days you want this even to run :");
  if (!notes) PrintLine("");
  for (const std::string_view line : kDayMenu) PrintLine(line);
  MoveCursor(kPipeHelpRow, 1);
  PrintLine("You can link days together with the pipe character (|) to run the event more");
  PrintLine("than one day. (Example: Tue|Thu) The event will run those days.");
  std::optional<std::string> days = AskTextOrBack(
      "Enter the days you want this function to run: ", QuestionMark::kNone, kDaysCommaReason);
  if (days) HoldLines(DaysNotes(*days));
  return days;
}

std::optional<std::string> AskTimeWindow() {
  ClearPromptArea();
  MoveCursor(kFirstRow, 1);
  PrintHeldLines();
  PrintLine("Enter the starting and ending times of the event, using the 24:00 hour time");
  PrintLine("method. (2:00 PM will 14:00)");
  const std::optional<std::string> start =
      AskTextOrBack("Enter the starting time of this event ##:## ", QuestionMark::kShown);
  if (!start) return std::nullopt;
  PrintNotes(StartTimeNotes(*start));
  const std::optional<std::string> end =
      AskTextOrBack("Enter the ending time of this event ##:## ", QuestionMark::kShown);
  if (!end) return std::nullopt;
  HoldLines(EndTimeNotes(*start, *end));
  return *start + " " + *end;
}

}  // namespace skedwiz
