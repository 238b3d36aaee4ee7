// The event line: its text and its preview on the screen.
#pragma once

#include <string>

namespace skedwiz {

struct EventLine {
  std::string keyword = "Event";
  std::string days;
  std::string time_window;
  std::string behaviour_flags;
  std::string errorlevel_tags;
};

// The five texts joined by single blanks; nothing is trimmed or added.
std::string EventLineText(const EventLine& line);

// "This is what the event line looks like:" and the line below it. Each field
// and each separating blank is printed on its own, so a long line breaks on the
// screen between fields, never inside one that fits on a row.
void ShowEventLine(const EventLine& line);

}  // namespace skedwiz
