#include "questionnaire/event_questions.h"

#include <algorithm>
#include <utility>

#include "console/console.h"
#include "questionnaire/behaviour_flags.h"
#include "questionnaire/days_and_time_window.h"
#include "questionnaire/errorlevel_tags.h"
#include "questionnaire/help_texts.h"
#include "questionnaire/shown_notes.h"

namespace skedwiz {
namespace {

constexpr std::string_view kHelpNamed = "F1 explains this question.";
// The help texts speak of E1 ... E9: a later tag is told as the ninth is.
constexpr int kLastTagWithHelp = 9;

const QuestionRow& RowOf(const QuestionKey& key) {
  return skedwiz::RowOf(key.id);
}

std::string_view TextOf(const EventAnswers& answers, QuestionId id) {
  const Answer* answer = AnswerTo(answers, {id, 0});
  return answer ? std::string_view(answer->text) : std::string_view();
}

// The question that comes next in the whole event, whatever range is asked.
std::optional<QuestionKey> NextInEvent(const EventAnswers& answers) {
  if (answers.asked.empty()) return FirstQuestion();
  return NextQuestion(answers.asked.back(), BranchingOf(answers));
}

bool InRange(const QuestionKey& key, const PageRange& pages) {
  const Page page = RowOf(key).page;
  return page >= pages.first && page <= pages.last;
}

// The next question of the range; the questions of pages before it are passed
// over (none of them decides what comes).
std::optional<QuestionKey> NextToAsk(const EventAnswers& answers, const PageRange& pages) {
  std::optional<QuestionKey> key = NextInEvent(answers);
  const Branching branching = BranchingOf(answers);
  while (key && RowOf(*key).page < pages.first) key = NextQuestion(*key, branching);
  if (key && !InRange(*key, pages)) return std::nullopt;
  return key;
}

Notes NotesOf(const QuestionKey& key, const Answer& answer, const EventAnswers& answers,
              MailerKind mailer) {
  const MailerRules& rules = RulesOf(mailer);
  switch (RowOf(key).notes) {
    case NoteRule::kDays:
      return DaysNotes(answer.text);
    case NoteRule::kStartTime:
      return StartTimeNotes(answer.text);
    case NoteRule::kEndTime:
      return EndTimeNotes(TextOf(answers, QuestionId::kStartTime), answer.text);
    case NoteRule::kYesNoFlag:
      return YesNoNotes(YesNoQuestion::kFlag, answer.text);
    case NoteRule::kForceCall:
      return YesNoNotes(YesNoQuestion::kForceCall, answer.text);
    case NoteRule::kWait:
      return WaitNotes(answer.first, rules);
    case NoteRule::kAttempts:
      return AttemptsNotes(answer.first);
    case NoteRule::kLevelCount:
      return TagCountNotes(answer.first);
    case NoteRule::kLevel:
      return LevelNotes(key.tag, answer.first, rules);
    case NoteRule::kExtension:
      return ExtensionNotes(key.tag, UpperCase(answer.text),
                            key.tag == BranchingOf(answers).tag_count);
  }
  return {};
}

// A question's notes stand under it, unless the next question opens another
// page: then they head that page (the clearing would take them away).
bool NotesHeadTheNextPage(const QuestionKey& key, const EventAnswers& answers) {
  const std::optional<QuestionKey> next = NextQuestion(key, BranchingOf(answers));
  return next && RowOf(*next).page != RowOf(key).page;
}

// What is shown before the prompt: an empty row, lines, the tag's name.
// The words before the prompt on the question's own row, with the tag.
void ShowTextBefore(Console& console, const QuestionKey& key) {
  const QuestionRow& row = RowOf(key);
  if (row.text_before.empty()) return;
  PrintText(console, row.text_before);
  PrintText(console, TagName(key.tag));
  PrintText(console, "=");
}

void ShowLead(Console& console, const QuestionKey& key) {
  const QuestionRow& row = RowOf(key);
  if (row.empty_row_before) PrintLine(console, "");
  for (const std::string_view line : row.lines)
    if (!line.empty()) PrintLine(console, line);
  ShowTextBefore(console, key);
}

// Where the page of the questions asked begins in `asked` (its first question
// answered, or the end when none of the page was).
std::size_t PageStart(const EventAnswers& answers, Page page) {
  std::size_t start = answers.asked.size();
  while (start > 0 && RowOf(answers.asked[start - 1]).page == page) --start;
  return start;
}

void ShowPageHead(Console& console, Page page, bool notes_above) {
  switch (page) {
    case Page::kDays:
      PrintDaysPage(console, notes_above);
      return;
    case Page::kTimeWindow:
      PrintTimeWindowPage(console);
      return;
    case Page::kBehaviourFlags:
      return;
    case Page::kErrorlevelTags:
      PrintErrorlevelHelp(console);
      return;
  }
}

// A page: cleared, the notes of the question before it, its own lines, and
// the questions of it already answered, as they were typed.
void DrawPage(Console& console, Page page, const EventAnswers& answers, WizardRun& run) {
  ClearPromptArea(console);
  // The errorlevel page begins where the clearing leaves the cursor.
  if (page != Page::kErrorlevelTags) MoveCursor(console, 3, 1);
  const std::size_t start = PageStart(answers, page);
  if (start > 0) {
    const QuestionKey& before = answers.asked[start - 1];
    ShowAnswerNotes(console, NotesOf(before, *AnswerTo(answers, before), answers, run.mailer), run);
  }
  const bool notes_above = page == Page::kDays && !run.folder_notes.empty();
  if (page == Page::kDays) {
    PrintNotes(console, run.folder_notes);
    run.folder_notes.clear();
  }
  ShowPageHead(console, page, notes_above);
  for (std::size_t i = start; i < answers.asked.size(); ++i) {
    const QuestionKey& key = answers.asked[i];
    const QuestionRow& row = RowOf(key);
    const Answer& answer = *AnswerTo(answers, key);
    ShowLead(console, key);
    PrintAnswered(console, row.prompt, row.question_mark, answer.line);
    if (!NotesHeadTheNextPage(key, answers))
      ShowAnswerNotes(console, NotesOf(key, answer, answers, run.mailer), run);
  }
}

int HelpLevel(const QuestionKey& key) {
  return std::min(key.tag, kLastTagWithHelp);
}

// The answers to questions that no longer come are dropped. Only the branch
// and the count decide that, so only their answers look.
void DropAnswersNoLongerAsked(EventAnswers& answers, const QuestionKey& key) {
  if (key.id != QuestionId::kCrashMail && key.id != QuestionId::kLevelCount) return;
  const Branching branching = BranchingOf(answers);
  std::erase_if(answers.given, [&](const auto& given) { return !IsAsked(given.first, branching); });
}

void Take(EventAnswers& answers, const QuestionKey& key, AskedLine&& asked) {
  answers.given[key] =
      Answer{std::move(asked.line), std::move(asked.text), asked.first, asked.second};
  answers.asked.push_back(key);
  DropAnswersNoLongerAsked(answers, key);
}

AnswerLineKeys KeysFor(const QuestionKey& key, const EventAnswers& answers, const WizardRun& run) {
  AnswerLineKeys keys;
  if (const Answer* answer = AnswerTo(answers, key)) keys.in_line = answer->line;
  if (const auto recalled = run.event_before.find(key); recalled != run.event_before.end())
    keys.recalled = recalled->second;
  keys.up = answers.asked.empty() ? UpKey::kBeeps : UpKey::kLeaves;
  keys.help = HelpKey::kLeaves;
  // Days are joined with |: the words about double quotes would mislead there.
  if (RowOf(key).notes == NoteRule::kDays) keys.comma_reason = kDaysCommaReason;
  return keys;
}

// Asks one question until it is answered (F1 shows its help and asks again
// with what was typed); false when the operator went back from it.
bool AskQuestion(Console& console, const QuestionKey& key, EventAnswers& answers, WizardRun& run) {
  const QuestionRow& row = RowOf(key);
  AnswerLineKeys keys = KeysFor(key, answers, run);
  for (;;) {
    // The line that names F1 follows the run's first note on a terminal, a
    // reason under "Redo from start" too.
    keys.after_first_reason =
        run.help_named || !IsInteractive(console.terminal) ? std::string_view() : kHelpNamed;
    AskedLine asked = AskAnswer(console, row.prompt, row.question_mark, WantedFor(row.kind), keys);
    if (asked.said_after_reason) run.help_named = true;
    switch (asked.end) {
      case AskEnd::kUp:
        return false;
      case AskEnd::kHelp:
        PrintHelpLines(console, HelpLines(row.help, HelpLevel(key), run.mailer));
        ShowTextBefore(console, key);
        keys.in_line = std::move(asked.line);
        continue;
      case AskEnd::kAnswered:
        Take(answers, key, std::move(asked));
        break;
    }
    if (!NotesHeadTheNextPage(key, answers))
      ShowAnswerNotes(console, NotesOf(key, *AnswerTo(answers, key), answers, run.mailer), run);
    return true;
  }
}

}  // namespace

void AskQuestions(Console& console, EventAnswers& answers, WizardRun& run, PageRange pages) {
  std::optional<QuestionKey> key = NextToAsk(answers, pages);
  if (!key) {
    if (!answers.asked.empty()) DrawPage(console, RowOf(answers.asked.back()).page, answers, run);
    return;
  }
  DrawPage(console, RowOf(*key).page, answers, run);
  ShowLead(console, *key);
  while (key) {
    if (!AskQuestion(console, *key, answers, run)) {
      // Up is let leave a question only when one was answered before it.
      GoBack(answers);
      key = NextToAsk(answers, pages);
      DrawPage(console, RowOf(*key).page, answers, run);
      ShowLead(console, *key);
      continue;
    }
    const Page page = RowOf(*key).page;
    key = NextToAsk(answers, pages);
    if (!key) return;
    if (RowOf(*key).page != page) DrawPage(console, RowOf(*key).page, answers, run);
    ShowLead(console, *key);
  }
}

bool GoBack(EventAnswers& answers) {
  if (answers.asked.empty()) return false;
  answers.asked.pop_back();
  return true;
}

void RememberEvent(WizardRun& run, const EventAnswers& answers) {
  run.event_before.clear();
  for (const auto& [key, answer] : answers.given) run.event_before.emplace(key, answer.line);
}

const MailerRules& RulesOf(MailerKind mailer) {
  return mailer == MailerKind::kXe ? kXeRules : kClassicRules;
}

Branching BranchingOf(const EventAnswers& answers) {
  Branching branching;
  if (const Answer* crash_mail = AnswerTo(answers, {QuestionId::kCrashMail, 0}))
    branching.calling = IsYes(crash_mail->text);
  if (const Answer* count = AnswerTo(answers, {QuestionId::kLevelCount, 0}))
    branching.tag_count = count->first;
  return branching;
}

const Answer* AnswerTo(const EventAnswers& answers, const QuestionKey& key) {
  const auto found = answers.given.find(key);
  return found == answers.given.end() ? nullptr : &found->second;
}

EventFields ComposeFields(const EventAnswers& answers, MailerKind mailer) {
  return {ComposeDays(answers), ComposeTimeWindow(answers),
          ComposeBehaviourFlags(answers, RulesOf(mailer)), ComposeErrorlevelTags(answers)};
}

void ShowAnswerNotes(Console& console, const Notes& notes, WizardRun& run) {
  PrintNotes(console, notes);
  if (notes.empty() || run.help_named || !IsInteractive(console.terminal)) return;
  PrintLine(console, kHelpNamed);
  run.help_named = true;
}

void PrintHelpLines(Console& console, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) PrintLine(console, line);
}

std::optional<std::string> AskTextWithHelp(Console& console, std::string_view prompt,
                                           QuestionMark question_mark, HelpTopic topic,
                                           MailerKind mailer, AnswerLineKeys keys) {
  keys.help = HelpKey::kLeaves;
  for (;;) {
    AskedLine asked = AskAnswer(console, prompt, question_mark, Wanted::kText, keys);
    if (asked.end == AskEnd::kUp) return std::nullopt;
    if (asked.end == AskEnd::kAnswered) return std::move(asked.text);
    PrintHelpLines(console, HelpLines(topic, 0, mailer));
    keys.in_line = std::move(asked.line);
  }
}

}  // namespace skedwiz
