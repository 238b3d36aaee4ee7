#include "driver/event_line.h"

#include "console/console.h"

namespace skedwiz {

std::string EventLineText(const EventLine& line) {
  return line.keyword + " " + line.days + " " + line.time_window + " " + line.behaviour_flags +
         " " + line.errorlevel_tags;
}

void ShowEventLine(const EventLine& line) {
  PrintLine("This is what the event line looks like:");
  PrintText(line.keyword);
  PrintText(" ");
  PrintText(line.days);
  PrintText(" ");
  PrintText(line.time_window);
  PrintText(" ");
  PrintText(line.behaviour_flags);
  PrintText(" ");
  PrintLine(line.errorlevel_tags);
}

}  // namespace skedwiz
