// The event line: the five texts it is made of, and the text they make.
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

}  // namespace skedwiz
