/*
 * Prints the notes in the order they stand, nothing for an empty list.
 */
#include "questionnaire/shown_notes.h"

#include "console/console.h"

namespace skedwiz {

void PrintNotes(Console& console, const Notes& notes) {
  for (const std::string& note : notes) PrintLine(console, note);
}

}  // namespace skedwiz
