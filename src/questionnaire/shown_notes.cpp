#include "questionnaire/shown_notes.h"

#include "console/console.h"

namespace skedwiz {
namespace {

Notes& Held() {
  static Notes held;
  return held;
}

}  // namespace

void PrintNotes(const Notes& notes) {
  for (const std::string& note : notes) PrintLine(note);
}

void HoldNotes(const Notes& notes) {
  Held() = notes;
}

void PrintHeldNotes() {
  Notes notes;
  notes.swap(Held());
  PrintNotes(notes);
}

void ForgetHeldNotes() {
  Held().clear();
}

}  // namespace skedwiz
