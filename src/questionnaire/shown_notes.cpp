/*
 * Prints notes in their order; an empty list prints nothing.
 */
#include "questionnaire/shown_notes.h"

#include "console/console.h"

namespace skedwiz {

void PrintNotes(const Notes& notes) {
  for (const std::string& note : notes) PrintLine(note);
}

}  // namespace skedwiz
