/*
 * Builds an event line's text; an empty field still leaves its blanks.
 */
#include "driver/event_line.h"

namespace skedwiz {

std::string EventLineText(const EventLine& line) {
  return line.keyword + " " + line.days + " " + line.time_window + " " + line.behaviour_flags +
         " " + line.errorlevel_tags;
}

}  // namespace skedwiz
