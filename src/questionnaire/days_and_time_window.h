// The first two composers of an event line: the days it runs on and its time
// window. Both take what the operator types as it is; the menu and the "##:##"
// form only guide the operator.
#pragma once

#include <string>

namespace skedwiz {

struct Console;
struct EventAnswers;

// Shows the day menu in the prompt window and returns the days answer unchanged.
std::string AskDays(Console& console);

// Asks for the start and end times and returns them joined by one blank (the
// blank is there even when an answer is empty).
std::string AskTimeWindow(Console& console);

// The fields from an event's answers.
std::string ComposeDays(const EventAnswers& answers);
std::string ComposeTimeWindow(const EventAnswers& answers);

// The pages' own lines, above their questions (the question table holds these).
// `notes_above`: notes stand above the days page's own lines.
void PrintDaysPage(Console& console, bool notes_above);
void PrintTimeWindowPage(Console& console);

}  // namespace skedwiz
