// Asking the questions of an event by the question table: page by page, each
// answer kept while its question still comes, so that going back and on again
// brings every later question with the answer it had.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"
#include "questionnaire/answer_notes.h"
#include "questionnaire/question_table.h"

namespace skedwiz {

// An answer taken: the line as it was typed, and what it gave.
struct Answer {
  std::string line;
  std::string text;
  std::int16_t first = 0;
  std::int16_t second = 0;
};

// The answers of one event. `asked` are the questions answered, in the order
// they came; the next question is the one after the last of them, and going
// back takes the last one off again. `given` holds the answer of every
// question that still comes, also of those after the last one asked (gone
// back over): they stand in their answer lines when they come again.
struct EventAnswers {
  std::map<QuestionKey, Answer> given;
  std::vector<QuestionKey> asked;
};

// What lasts from one event of a run to the next: the mailer the line is
// written for, the answer lines of the event before (for Tab), and whether the
// line that names F1 was shown.
struct WizardRun {
  MailerKind mailer = MailerKind::kClassic;
  std::map<QuestionKey, std::string> event_before;
  std::optional<std::string> write_before;
  std::optional<std::string> add_another_before;
  bool help_named = false;
  // The notes about the folder answer: they head the first days page, which
  // clears the prompt window.
  Notes folder_notes;
};

// The four fields of the line, filled from the answers.
struct EventFields {
  std::string days;
  std::string time_window;
  std::string behaviour_flags;
  std::string errorlevel_tags;
};

// The pages asked, from the first to the last (a composer asks one).
struct PageRange {
  Page first = Page::kDays;
  Page last = Page::kErrorlevelTags;
};

// Draws the page of the next question with the answers before it on that page
// and asks on to the end of the range; Up at a question goes back to the one
// before (none at the first). With every question answered it draws the last
// page as it was and asks nothing.
void AskQuestions(Console& console, EventAnswers& answers, WizardRun& run, PageRange pages = {});
// Takes the last question answered off, so that it is asked next. False when
// none was.
bool GoBack(EventAnswers& answers);
// Keeps the event's answers for the next event's Tab.
void RememberEvent(WizardRun& run, const EventAnswers& answers);

const MailerRules& RulesOf(MailerKind mailer);
Branching BranchingOf(const EventAnswers& answers);
// The answer given to `key`; none when it was not asked.
const Answer* AnswerTo(const EventAnswers& answers, const QuestionKey& key);
EventFields ComposeFields(const EventAnswers& answers, MailerKind mailer);

// Notes about an answer, shown under it; the first shown on a terminal in a run
// is followed by the line that names F1.
void ShowAnswerNotes(Console& console, const Notes& notes, WizardRun& run);
// A text question outside the table's (the folder, the add-another question):
// F1 shows the topic's help and asks again with the typed text kept; Tab and
// Up do what `keys` say. Nothing when Up left it.
std::optional<std::string> AskTextWithHelp(Console& console, std::string_view prompt,
                                           QuestionMark question_mark, HelpTopic topic,
                                           MailerKind mailer, AnswerLineKeys keys = {});
void PrintHelpLines(Console& console, const std::vector<std::string>& lines);

}  // namespace skedwiz
