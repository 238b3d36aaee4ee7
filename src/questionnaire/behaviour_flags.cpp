#include "questionnaire/behaviour_flags.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "questionnaire/shown_notes.h"

namespace skedwiz {
namespace {

// The slots in the order they stand in the field. No question fills the spare
// slot, so the wait and the attempt limits are always parted by two blanks.
enum Slot : std::size_t {
  kCrashMail,
  kIgnoreCmFlag,
  kLongDistance,
  kNoInboundRequests,
  kReceiveOnly,
  kHumanCallers,
  kForced,
  kDynamic,
  kWait,
  kSpare,
  kAttempts,
  kForceCall,
  kSlotCount,
};

using FlagSlots = std::array<std::string, kSlotCount>;

void BlankLine() {
  PrintLine("");
}

// Each question below fills its slot and gives true, or gives false when the
// operator went back from it.

// A yes/no answer, its note shown when it counts otherwise than it reads.
std::optional<bool> AskYes(std::string_view prompt) {
  const std::optional<std::string> answer = AskTextOrBack(prompt, QuestionMark::kShown);
  if (!answer) return std::nullopt;
  PrintNotes(YesNoNotes(YesNoQuestion::kFlag, *answer));
  return IsYes(*answer);
}

std::string FlagIf(bool condition, std::string_view flag) {
  if (!condition) return {};
  return std::string(flag);
}

bool AskYesFlag(FlagSlots& slots, Slot slot, std::string_view prompt, std::string_view flag) {
  const std::optional<bool> yes = AskYes(prompt);
  if (!yes) return false;
  slots[slot] = FlagIf(*yes, flag);
  return true;
}

bool AskIgnoreCmFlag(FlagSlots& slots) {
  BlankLine();
  PrintLine("Make the call regardless of the of the #CM designation in the nodelist");
  PrintLine("Used with 'NewNodelist' 'QuickNodelist' or 'TBBSList' ONLY. Normally used");
  return AskYesFlag(slots, kIgnoreCmFlag,
                    "during MAIL events, local mail or National Mail Hour.(y,n)", "M");
}

bool AskLongDistance(FlagSlots& slots, const MailerRules& rules) {
  BlankLine();
  const std::optional<bool> allowed = AskYes("Allow long distant calls during this event (y,n)");
  if (!allowed) return false;
  slots[kLongDistance] = *allowed ? rules.long_distance_yes : rules.long_distance_no;
  return true;
}

bool AskWait(FlagSlots& slots, const MailerRules& rules) {
  BlankLine();
  PrintLine("This next option tells Binkley how long to sit between attempting outbound");
  PrintLine("calls. This number is the number of seconds to wait. How long");
  const std::optional<std::int16_t> wait =
      AskIntegerOrBack("(enter 0 for default of 120 seconds)", QuestionMark::kShown);
  if (!wait) return false;
  PrintNotes(WaitNotes(*wait, rules));
  // Zero or less means the mailer's own default: no flag at all.
  if (*wait > 0) slots[kWait] = "A=" + NumberText(*wait);
  return true;
}

bool AskAttempts(FlagSlots& slots) {
  BlankLine();
  PrintLine("This next option limits the number of times Binkley will attempt to call out.");
  PrintLine("First number is the number of failed connects, (established carrier but failed)");
  PrintLine("The second number is the maximum number of attempts. (No answer, no session)");
  const auto pair = AskIntegerPairOrBack(
      "The first number should be low, save toll charges. (Ex. 2,10)", QuestionMark::kShown);
  if (!pair) return false;
  const auto [connects, attempts] = *pair;
  PrintNotes(AttemptsNotes(connects));
  slots[kAttempts] = "T=" + NumberText(connects) + "," + NumberText(attempts);
  return true;
}

bool AskDynamic(FlagSlots& slots) {
  BlankLine();
  PrintLine("The DYNAMIC flag tells Binkley to continue this event until there is no");
  return AskYesFlag(slots, kDynamic,
                    "any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)",
                    "D");
}

// The one question decided by a no rather than a yes: only an explicit "N"
// sets the flag, so an empty answer leaves the mailer's default alone.
bool AskForceCall(FlagSlots& slots) {
  BlankLine();
  const std::optional<std::string> answer =
      AskTextOrBack("Do you want to force a call for a file request during this event (y,n)",
                    QuestionMark::kShown);
  if (!answer) return false;
  PrintNotes(YesNoNotes(YesNoQuestion::kForceCall, *answer));
  slots[kForceCall] = FlagIf(UpperCase(*answer) == "N", "X");
  return true;
}

bool AskCallingQuestions(FlagSlots& slots, const MailerRules& rules) {
  slots[kCrashMail] = "C";
  return AskIgnoreCmFlag(slots) && AskLongDistance(slots, rules) && AskWait(slots, rules) &&
         AskAttempts(slots) && AskDynamic(slots) && AskForceCall(slots);
}

bool AskReceiveOnlyQuestion(FlagSlots& slots) {
  BlankLine();
  PrintLine("Do you want this event to be a 'Receive Only' event, no calling out to send");
  return AskYesFlag(slots, kReceiveOnly, "mail but will send mail if polled (y,n)", "R");
}

bool AskInboundRequests(FlagSlots& slots) {
  BlankLine();
  const std::optional<bool> inbound_requests =
      AskYes("Do you accept 'INBOUND' File request during this event (y,n)");
  if (!inbound_requests) return false;
  slots[kNoInboundRequests] = FlagIf(!*inbound_requests, "N");
  return true;
}

bool AskHumanCallers(FlagSlots& slots) {
  BlankLine();
  return AskYesFlag(slots, kHumanCallers,
                    "Do you allow 'human callers' (BBS) during this event (y,n)", "B");
}

// The last question of the page: its notes open the next one.
bool AskForced(FlagSlots& slots) {
  BlankLine();
  PrintLine("Is this a FORCED event. Should be used with a zero length event (start &");
  const std::optional<std::string> forced =
      AskTextOrBack("stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)",
                    QuestionMark::kShown);
  if (!forced) return false;
  HoldLines(YesNoNotes(YesNoQuestion::kFlag, *forced));
  slots[kForced] = FlagIf(IsYes(*forced), "F");
  return true;
}

bool AskClosingQuestions(FlagSlots& slots) {
  return AskInboundRequests(slots) && AskHumanCallers(slots) && AskForced(slots);
}

std::string JoinSlots(const FlagSlots& slots) {
  std::string field = slots.front();
  for (std::size_t i = 1; i < slots.size(); ++i) {
    field += ' ';
    field += slots[i];
  }
  return field;
}

}  // namespace

std::optional<std::string> AskBehaviourFlags(const MailerRules& rules) {
  ClearPromptArea();
  MoveCursor(3, 1);
  PrintHeldLines();
  FlagSlots slots;
  const std::optional<bool> crash_mail =
      AskYes("Do you allow out-going Crash Mail calls during this event (y,n)");
  if (!crash_mail) return std::nullopt;
  const bool branch =
      *crash_mail ? AskCallingQuestions(slots, rules) : AskReceiveOnlyQuestion(slots);
  if (!branch || !AskClosingQuestions(slots)) return std::nullopt;
  return JoinSlots(slots);
}

}  // namespace skedwiz
