// The failure that ends a run, and where in the program it happened.
#pragma once

#include <string>

namespace skedwiz {

// Where in the program a run-ending failure happened.
enum class FailurePlace {
  kOpen,        // opening the event file
  kWrite,       // appending a confirmed line
  kClose,       // making the file durable and closing it
  kEndOfInput,  // redirected input ended while an answer was awaited
  kMainFlow,    // the run itself: out of memory, or an exception nobody expected
};

struct RunError {
  std::string message;  // the failure report's text ("Disk full" ...)
  FailurePlace place = FailurePlace::kOpen;
  std::string path = {};           // the file the failure concerns
  std::string system_reason = {};  // the system's own words; empty when there are none
};

// The failure location of the failure report: "HHHH:HHHH", upper-case
// hexadecimal, a different value for every place.
std::string FailureLocation(FailurePlace place);

}  // namespace skedwiz
