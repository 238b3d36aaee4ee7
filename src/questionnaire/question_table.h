// The questions of an event, each standing once, as data: what it shows, what
// kind of answer it takes, when it is asked, which notes its answer gets, what
// in the line its answer fills and which help F1 gives at it. Asking, going
// back, the notes and the tests' scripts all read this table.
#pragma once

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "questionnaire/help_texts.h"

namespace skedwiz {

// One for each row of the table, in the order the rows stand.
enum class QuestionId : std::uint8_t {
  kDays,
  kStartTime,
  kEndTime,
  kCrashMail,
  kIgnoreCmFlag,
  kLongDistance,
  kWait,
  kAttempts,
  kDynamic,
  kForceCall,
  kReceiveOnly,
  kInboundRequests,
  kHumanCallers,
  kForced,
  kLevelCount,
  kLevel,
  kExtension,
};

// The pages of an event: each begins by clearing the prompt window.
enum class Page : std::uint8_t { kDays, kTimeWindow, kBehaviourFlags, kErrorlevelTags };

enum class AnswerKind : std::uint8_t { kText, kYesNo, kInteger, kPair };

// When a question is asked: always, on one branch of the crash-mail answer,
// or once for each errorlevel tag the count asks for (from the fourth on).
enum class AskedWhen : std::uint8_t {
  kAlways,
  kCallingBranch,
  kReceiveOnlyBranch,
  kEachTag,
  kEachTagFromTheFourth,
};

// Which of the note rules (answer_notes.h) judge the answer.
enum class NoteRule : std::uint8_t {
  kDays,
  kStartTime,
  kEndTime,
  kYesNoFlag,
  kForceCall,
  kWait,
  kAttempts,
  kLevelCount,
  kLevel,
  kExtension,
};

// What the answer fills in the line.
enum class FillRule : std::uint8_t {
  kDays,       // the days field, the answer as it is
  kStartTime,  // the time window field: the start, a blank, the end
  kEndTime,
  kFlagOnYes,     // `flag` in `slot` on a yes
  kFlagOnNo,      // `flag` in `slot` on anything but a yes
  kLongDistance,  // the mailer's cost limit for a yes or a no, in `slot`
  kWait,          // "A=" and the wait in `slot`, when it is above 0
  kAttempts,      // "T=" and the two numbers in `slot`
  kFlagOnN,       // `flag` in `slot` when the answer is n or N
  kTagCount,      // how many tags follow: nothing of its own
  kLevel,         // the tag item's level
  kExtension,     // the tag item's extension part: a comma and the answer upper-cased
};

// The slots of the behaviour flags field, in the order they stand in it. No
// question fills the spare slot, so the wait and the attempt limits are always
// parted by two blanks.
enum FlagSlot : std::size_t {
  kCrashMailSlot,
  kIgnoreCmFlagSlot,
  kLongDistanceSlot,
  kNoInboundRequestsSlot,
  kReceiveOnlySlot,
  kHumanCallersSlot,
  kForcedSlot,
  kDynamicSlot,
  kWaitSlot,
  kSpareSlot,
  kAttemptsSlot,
  kForceCallSlot,
  kFlagSlotCount,
};

struct QuestionRow {
  QuestionId id;
  Page page;
  // Shown before the prompt, in this order: an empty row, whole lines, and a
  // text followed by the tag's name and "=" (the tag questions).
  bool empty_row_before;
  std::array<std::string_view, 3> lines;
  std::string_view text_before;
  std::string_view prompt;
  QuestionMark question_mark;
  AnswerKind kind;
  AskedWhen when;
  NoteRule notes;
  FillRule fill;
  std::size_t slot;
  std::string_view flag;
  HelpTopic help;
};

inline constexpr std::array<QuestionRow, 17> kQuestionTable{{
    {QuestionId::kDays,
     Page::kDays,
     false,
     {},
     {},
     "Enter the days you want this function to run: ",
     QuestionMark::kNone,
     AnswerKind::kText,
     AskedWhen::kAlways,
     NoteRule::kDays,
     FillRule::kDays,
     0,
     {},
     HelpTopic::kDays},
    {QuestionId::kStartTime,
     Page::kTimeWindow,
     false,
     {},
     {},
     "Enter the starting time of this event ##:## ",
     QuestionMark::kShown,
     AnswerKind::kText,
     AskedWhen::kAlways,
     NoteRule::kStartTime,
     FillRule::kStartTime,
     0,
     {},
     HelpTopic::kStartTime},
    {QuestionId::kEndTime,
     Page::kTimeWindow,
     false,
     {},
     {},
     "Enter the ending time of this event ##:## ",
     QuestionMark::kShown,
     AnswerKind::kText,
     AskedWhen::kAlways,
     NoteRule::kEndTime,
     FillRule::kEndTime,
     0,
     {},
     HelpTopic::kEndTime},
    {QuestionId::kCrashMail,
     Page::kBehaviourFlags,
     false,
     {},
     {},
     "Do you allow out-going Crash Mail calls during this event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kAlways,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kCrashMailSlot,
     "C",
     HelpTopic::kCrashMail},
    {QuestionId::kIgnoreCmFlag,
     Page::kBehaviourFlags,
     true,
     {"Make the call regardless of the of the #CM designation in the nodelist",
      "Used with 'NewNodelist' 'QuickNodelist' or 'TBBSList' ONLY. Normally used"},
     {},
     "during MAIL events, local mail or National Mail Hour.(y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kCallingBranch,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kIgnoreCmFlagSlot,
     "M",
     HelpTopic::kIgnoreCmFlag},
    {QuestionId::kLongDistance,
     Page::kBehaviourFlags,
     true,
     {},
     {},
     "Allow long distant calls during this event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kCallingBranch,
     NoteRule::kYesNoFlag,
     FillRule::kLongDistance,
     kLongDistanceSlot,
     {},
     HelpTopic::kLongDistance},
    {QuestionId::kWait,
     Page::kBehaviourFlags,
     true,
     {"This next option tells Binkley how long to sit between attempting outbound",
      "calls. This number is the number of seconds to wait. How long"},
     {},
     "(enter 0 for default of 120 seconds)",
     QuestionMark::kShown,
     AnswerKind::kInteger,
     AskedWhen::kCallingBranch,
     NoteRule::kWait,
     FillRule::kWait,
     kWaitSlot,
     {},
     HelpTopic::kWait},
    {QuestionId::kAttempts,
     Page::kBehaviourFlags,
     true,
     {"This next option limits the number of times Binkley will attempt to call out.",
      "First number is the number of failed connects, (established carrier but failed)",
      "The second number is the maximum number of attempts. (No answer, no session)"},
     {},
     "The first number should be low, save toll charges. (Ex. 2,10)",
     QuestionMark::kShown,
     AnswerKind::kPair,
     AskedWhen::kCallingBranch,
     NoteRule::kAttempts,
     FillRule::kAttempts,
     kAttemptsSlot,
     {},
     HelpTopic::kAttempts},
    {QuestionId::kDynamic,
     Page::kBehaviourFlags,
     true,
     {"The DYNAMIC flag tells Binkley to continue this event until there is no"},
     {},
     "any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kCallingBranch,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kDynamicSlot,
     "D",
     HelpTopic::kDynamic},
    // The one question decided by a no rather than a yes: only an explicit "N"
    // sets the flag, so an empty answer leaves the mailer's default alone.
    {QuestionId::kForceCall,
     Page::kBehaviourFlags,
     true,
     {},
     {},
     "Do you want to force a call for a file request during this event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kCallingBranch,
     NoteRule::kForceCall,
     FillRule::kFlagOnN,
     kForceCallSlot,
     "X",
     HelpTopic::kForceCall},
    {QuestionId::kReceiveOnly,
     Page::kBehaviourFlags,
     true,
     {"Do you want this event to be a 'Receive Only' event, no calling out to send"},
     {},
     "mail but will send mail if polled (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kReceiveOnlyBranch,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kReceiveOnlySlot,
     "R",
     HelpTopic::kReceiveOnly},
    {QuestionId::kInboundRequests,
     Page::kBehaviourFlags,
     true,
     {},
     {},
     "Do you accept 'INBOUND' File request during this event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kAlways,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnNo,
     kNoInboundRequestsSlot,
     "N",
     HelpTopic::kInboundRequests},
    {QuestionId::kHumanCallers,
     Page::kBehaviourFlags,
     true,
     {},
     {},
     "Do you allow 'human callers' (BBS) during this event (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kAlways,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kHumanCallersSlot,
     "B",
     HelpTopic::kHumanCallers},
    {QuestionId::kForced,
     Page::kBehaviourFlags,
     true,
     {"Is this a FORCED event. Should be used with a zero length event (start &"},
     {},
     "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)",
     QuestionMark::kShown,
     AnswerKind::kYesNo,
     AskedWhen::kAlways,
     NoteRule::kYesNoFlag,
     FillRule::kFlagOnYes,
     kForcedSlot,
     "F",
     HelpTopic::kForced},
    {QuestionId::kLevelCount,
     Page::kErrorlevelTags,
     false,
     {},
     {},
     "Enter the number of E=#'s for this event, start with (enter 0 to quit)",
     QuestionMark::kNone,
     AnswerKind::kInteger,
     AskedWhen::kAlways,
     NoteRule::kLevelCount,
     FillRule::kTagCount,
     0,
     {},
     HelpTopic::kLevelCount},
    {QuestionId::kLevel,
     Page::kErrorlevelTags,
     false,
     {},
     "Enter the errorlevel for ",
     "### or ## ",
     QuestionMark::kNone,
     AnswerKind::kInteger,
     AskedWhen::kEachTag,
     NoteRule::kLevel,
     FillRule::kLevel,
     0,
     {},
     HelpTopic::kLevel},
    {QuestionId::kExtension,
     Page::kErrorlevelTags,
     false,
     {},
     "Enter the extension that will trigger",
     " (ex. TIC)",
     QuestionMark::kNone,
     AnswerKind::kText,
     AskedWhen::kEachTagFromTheFourth,
     NoteRule::kExtension,
     FillRule::kExtension,
     0,
     {},
     HelpTopic::kExtension},
}};

constexpr const QuestionRow& RowOf(QuestionId id) {
  return kQuestionTable[static_cast<std::size_t>(id)];
}

// One question of one event: a row, and for the tag questions the tag's number.
struct QuestionKey {
  QuestionId id = QuestionId::kDays;
  int tag = 0;
  auto operator<=>(const QuestionKey&) const = default;
};

// What decides which questions come: the crash-mail answer (the branch) and the
// number of tags.
struct Branching {
  bool calling = false;
  int tag_count = 0;
};

QuestionKey FirstQuestion();
// The question that comes after `key`; none after the last of the event.
std::optional<QuestionKey> NextQuestion(const QuestionKey& key, const Branching& branching);
// Whether `key` is asked at all, as the answers decide.
bool IsAsked(const QuestionKey& key, const Branching& branching);

// The tag's name: "E" and its number.
std::string TagName(int tag);
// What an ask operation wants for an answer of this kind.
Wanted WantedFor(AnswerKind kind);

}  // namespace skedwiz
