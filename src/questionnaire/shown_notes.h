// Showing the notes about answers in the prompt window.
#pragma once

#include "questionnaire/answer_notes.h"

namespace skedwiz {

// One row for each note, under the answer.
void PrintNotes(const Notes& notes);

// The notes about the last answer of a composer: the next composer clears the
// prompt window first, so they are shown at the head of its page, where they
// come right after that answer all the same.
void HoldNotes(const Notes& notes);
void PrintHeldNotes();
// An event asked again from its first question starts with nothing held.
void ForgetHeldNotes();

}  // namespace skedwiz
