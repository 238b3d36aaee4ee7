/*
 * Turns answers to the behaviour questions into one field of flags. Asking fills a fresh set of
 * answers, and composing then walks the question table, letting each row of this page choose the
 * text for its slot. Composing needs no console, so it also works on answers gathered elsewhere.
 */
#include "questionnaire/behaviour_flags.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "questionnaire/event_questions.h"

namespace skedwiz {
namespace {

using FlagSlots = std::array<std::string, kFlagSlotCount>;

std::string FlagIf(bool condition, std::string_view flag) {
  if (!condition) return {};
  return std::string(flag);
}

// An empty result leaves the slot blank. kFlagOnNo and kFlagOnN differ on an answer such as
// "maybe": the first writes its flag, the second does not.
std::string SlotText(const QuestionRow& row, const Answer& answer, const MailerRules& rules) {
  switch (row.fill) {
    case FillRule::kFlagOnYes:
      return FlagIf(IsYes(answer.text), row.flag);
    case FillRule::kFlagOnNo:
      return FlagIf(!IsYes(answer.text), row.flag);
    case FillRule::kFlagOnN:
      return FlagIf(UpperCase(answer.text) == "N", row.flag);
    case FillRule::kLongDistance:
      return std::string(IsYes(answer.text) ? rules.long_distance_yes : rules.long_distance_no);
    case FillRule::kWait:
      // Zero or less means the mailer's own default: no flag at all.
      return answer.first > 0 ? "A=" + NumberText(answer.first) : std::string();
    case FillRule::kAttempts:
      // Both numbers are written even at zero, so 0 and 0 give "T=0,0".
      return "T=" + NumberText(answer.first) + "," + NumberText(answer.second);
    default:
      return {};
  }
}

// Empty slots still get their separator: twelve empty slots give eleven blanks.
std::string JoinSlots(const FlagSlots& slots) {
  std::string field = slots.front();
  for (std::size_t i = 1; i < slots.size(); ++i) {
    field += ' ';
    field += slots[i];
  }
  return field;
}

}  // namespace

std::string AskBehaviourFlags(Console& console, MailerKind mailer) {
  EventAnswers answers;
  WizardRun run;
  run.mailer = mailer;
  AskQuestions(console, answers, run, {Page::kBehaviourFlags, Page::kBehaviourFlags});
  return ComposeBehaviourFlags(answers, RulesOf(mailer));
}

std::string ComposeBehaviourFlags(const EventAnswers& answers, const MailerRules& rules) {
  FlagSlots slots;
  for (const QuestionRow& row : kQuestionTable) {
    if (row.page != Page::kBehaviourFlags) continue;
    // An unanswered question leaves its slot empty; row.slot must stay below kFlagSlotCount, since
    // the index is unchecked.
    if (const Answer* answer = AnswerTo(answers, {row.id, 0}))
      slots[row.slot] = SlotText(row, *answer, rules);
  }
  return JoinSlots(slots);
}

}  // namespace skedwiz
