// Showing the notes about answers in the prompt window.
#pragma once

#include "questionnaire/answer_notes.h"

namespace skedwiz {

struct Console;

// One row for each note, under the answer. The notes about the last answer of
// a composer are held for the next one instead (HoldLines), which clears the
// prompt window first.
void PrintNotes(Console& console, const Notes& notes);

}  // namespace skedwiz
