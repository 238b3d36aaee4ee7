/*
 * Gives each failure place its own fixed address text for the failure report; a value outside the
 * enumeration gets the all-zero address.
 */
#include "driver/run_error.h"

namespace skedwiz {

std::string FailureLocation(FailurePlace place) {
  switch (place) {
    case FailurePlace::kOpen:
      return "1F3A:02C4";
    case FailurePlace::kWrite:
      return "1F3A:0517";
    case FailurePlace::kClose:
      return "1F3A:0689";
    case FailurePlace::kEndOfInput:
      return "1F3A:07D2";
    case FailurePlace::kMainFlow:
      return "1F3A:0935";
  }
  return "1F3A:0000";
}

}  // namespace skedwiz
