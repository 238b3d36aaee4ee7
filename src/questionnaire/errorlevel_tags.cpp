#include "questionnaire/errorlevel_tags.h"

#include "console/console.h"
#include "questionnaire/event_questions.h"

namespace skedwiz {
namespace {

// The item of tag `tag`: its name, "=", the level and, from the fourth tag on,
// a comma and the upper-cased extension.
void AppendTag(std::string& field, int tag, const EventAnswers& answers) {
  const Answer* level = AnswerTo(answers, {QuestionId::kLevel, tag});
  if (!level) return;
  field += ' ';
  field += TagName(tag);
  field += '=';
  field += NumberText(level->first);
  if (const Answer* extension = AnswerTo(answers, {QuestionId::kExtension, tag})) {
    field += ',';
    field += UpperCase(extension->text);
  }
}

}  // namespace

void PrintErrorlevelHelp(Console& console) {
  PrintLine(console, "SKEDWIZ will now create the errorlevel tags for this event. The tags are");
  PrintLine(console, "numbered for the number of errorlevels that are expected during the event");
  PrintLine(console, "Example, if you are only running your maintainence for the day. You would");
  PrintText(console, "only need E1=###. If you are running BINLEY in the ");
  PrintText(console, "answer and wait");
  PrintLine(console, " for call");
  PrintLine(console, "mode you would need at least E1=### E2=### and E3=###. E2 & E3 are the");
  PrintLine(console, "errorlevels that tell BINKLEY what to do after it receives inbound mail");
  PrintLine(console, "files.");
  PrintLine(console, "");
}

std::string AskErrorlevelTags(Console& console, MailerKind mailer) {
  EventAnswers answers;
  WizardRun run;
  run.mailer = mailer;
  AskQuestions(console, answers, run, {Page::kErrorlevelTags, Page::kErrorlevelTags});
  return ComposeErrorlevelTags(answers);
}

std::string ComposeErrorlevelTags(const EventAnswers& answers) {
  std::string field;
  // An int runs past 32767 without wrapping, so the largest count ends the loop too.
  const int count = BranchingOf(answers).tag_count;
  for (int tag = 1; tag <= count; ++tag) AppendTag(field, tag, answers);
  return field;
}

}  // namespace skedwiz
