// The first two composers of an event line: the days it runs on and its time
// window. Both take what the operator types as it is; the menu and the "##:##"
// form only guide the operator.
#pragma once

#include <optional>
#include <string>

namespace skedwiz {

// Like every composer, each gives nothing when the operator goes back from one
// of its questions with the Up arrow.

// Shows the day menu in the prompt window and returns the days answer unchanged.
std::optional<std::string> AskDays();

// Asks for the start and end times and returns them joined by one blank (the
// blank is there even when an answer is empty).
std::optional<std::string> AskTimeWindow();

}  // namespace skedwiz
