#include "questionnaire/behaviour_flags.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

std::string AskYesNo(std::string_view prompt) {
  const std::string answer = AskText(prompt, QuestionMark::kShown);
  PrintNotes(YesNoNotes(YesNoQuestion::kFlag, answer));
  return answer;
}

bool AskYes(std::string_view prompt) {
  return IsYes(AskYesNo(prompt));
}

std::string FlagIf(bool condition, std::string_view flag) {
  if (!condition) return {};
  return std::string(flag);
}

void AskIgnoreCmFlag(FlagSlots& slots) {
  BlankLine();
  PrintLine("Make the call regardless of the of the #CM designation in the nodelist");
  PrintLine("Used with 'NewNodelist' 'QuickNodelist' or 'TBBSList' ONLY. Normally used");
  slots[kIgnoreCmFlag] =
      FlagIf(AskYes("during MAIL events, local mail or National Mail Hour.(y,n)"), "M");
}

void AskLongDistance(FlagSlots& slots) {
  BlankLine();
  const bool allowed = AskYes("Allow long distant calls during this event (y,n)");
  slots[kLongDistance] = allowed ? "L>0" : "L=0";
}

void AskWait(FlagSlots& slots) {
  BlankLine();
  PrintLine("This next option tells Binkley how long to sit between attempting outbound");
  PrintLine("calls. This number is the number of seconds to wait. How long");
  const std::int16_t wait =
      AskInteger("(enter 0 for default of 120 seconds)", QuestionMark::kShown);
  PrintNotes(WaitNotes(wait));
  // Zero or less means the mailer's own default: no flag at all.
  if (wait > 0) slots[kWait] = "A=" + NumberText(wait);
}

void AskAttempts(FlagSlots& slots) {
  BlankLine();
  PrintLine("This next option limits the number of times Binkley will attempt to call out.");
  PrintLine("First number is the number of failed connects, (established carrier but failed)");
  PrintLine("The second number is the maximum number of attempts. (No answer, no session)");
  const auto [connects, attempts] = AskIntegerPair(
      "The first number should be low, save toll charges. (Ex. 2,10)", QuestionMark::kShown);
  PrintNotes(AttemptsNotes(connects, attempts));
  slots[kAttempts] = "T=" + NumberText(connects) + "," + NumberText(attempts);
}

void AskDynamic(FlagSlots& slots) {
  BlankLine();
  PrintLine("The DYNAMIC flag tells Binkley to continue this event until there is no");
  slots[kDynamic] = FlagIf(
      AskYes("any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)"), "D");
}

// The one question decided by a no rather than a yes: only an explicit "N"
// sets the flag, so an empty answer leaves the mailer's default alone.
void AskForceCall(FlagSlots& slots) {
  BlankLine();
  const std::string answer =
      AskText("Do you want to force a call for a file request during this event (y,n)",
              QuestionMark::kShown);
  PrintNotes(YesNoNotes(YesNoQuestion::kForceCall, answer));
  slots[kForceCall] = FlagIf(UpperCase(answer) == "N", "X");
}

void AskCallingQuestions(FlagSlots& slots) {
  slots[kCrashMail] = "C";
  AskIgnoreCmFlag(slots);
  AskLongDistance(slots);
  AskWait(slots);
  AskAttempts(slots);
  AskDynamic(slots);
  AskForceCall(slots);
}

void AskReceiveOnlyQuestion(FlagSlots& slots) {
  BlankLine();
  PrintLine("Do you want this event to be a 'Receive Only' event, no calling out to send");
  slots[kReceiveOnly] = FlagIf(AskYes("mail but will send mail if polled (y,n)"), "R");
}

void AskClosingQuestions(FlagSlots& slots) {
  BlankLine();
  const bool inbound_requests =
      AskYes("Do you accept 'INBOUND' File request during this event (y,n)");
  slots[kNoInboundRequests] = FlagIf(!inbound_requests, "N");
  BlankLine();
  slots[kHumanCallers] =
      FlagIf(AskYes("Do you allow 'human callers' (BBS) during this event (y,n)"), "B");
  BlankLine();
  PrintLine("Is this a FORCED event. Should be used with a zero length event (start &");
  // The last question of the page: its notes open the next one.
  const std::string forced = AskText(
      "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)", QuestionMark::kShown);
  HoldLines(YesNoNotes(YesNoQuestion::kFlag, forced));
  slots[kForced] = FlagIf(IsYes(forced), "F");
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

std::string AskBehaviourFlags() {
  ClearPromptArea();
  MoveCursor(3, 1);
  PrintHeldLines();
  FlagSlots slots;
  if (AskYes("Do you allow out-going Crash Mail calls during this event (y,n)")) {
    AskCallingQuestions(slots);
  } else {
    AskReceiveOnlyQuestion(slots);
  }
  AskClosingQuestions(slots);
  return JoinSlots(slots);
}

}  // namespace skedwiz
