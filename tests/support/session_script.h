// Whole sessions written down question by question: the prompt the program
// shows (as the transcript has it) and the answer typed to it, for both
// behaviour branches. Every whole-program test and the benchmark answer from
// here, and a sweep can stop a run at any question and know which lines were
// confirmed by then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "questionnaire/question_table.h"

namespace skedwiz::testing {

// The prompt of a question of the table as the transcript has it: its text,
// and "? " where the question mark is shown.
const std::string& Prompt(QuestionId id);

namespace prompt {
inline constexpr std::string_view kFolder = " (Drive:\\directory\\):";
inline const std::string& kDays = Prompt(QuestionId::kDays);
inline const std::string& kStart = Prompt(QuestionId::kStartTime);
inline const std::string& kEnd = Prompt(QuestionId::kEndTime);
inline const std::string& kCrashMail = Prompt(QuestionId::kCrashMail);
inline const std::string& kIgnoreCm = Prompt(QuestionId::kIgnoreCmFlag);
inline const std::string& kLongDistance = Prompt(QuestionId::kLongDistance);
inline const std::string& kWait = Prompt(QuestionId::kWait);
inline const std::string& kAttempts = Prompt(QuestionId::kAttempts);
inline const std::string& kDynamic = Prompt(QuestionId::kDynamic);
inline const std::string& kForceCall = Prompt(QuestionId::kForceCall);
inline const std::string& kReceiveOnly = Prompt(QuestionId::kReceiveOnly);
inline const std::string& kInbound = Prompt(QuestionId::kInboundRequests);
inline const std::string& kHumanCallers = Prompt(QuestionId::kHumanCallers);
inline const std::string& kForced = Prompt(QuestionId::kForced);
inline const std::string& kTagCount = Prompt(QuestionId::kLevelCount);
inline const std::string& kLevel = Prompt(QuestionId::kLevel);
inline const std::string& kExtension = Prompt(QuestionId::kExtension);
inline constexpr std::string_view kWrite = "Should I write it to the BINKLEY.EVT  file (y,n)? ";
inline constexpr std::string_view kAddAnother = "Add another event to your BINKLEY.EVT file ? ";
}  // namespace prompt

struct Question {
  std::string_view prompt;
  std::string answer;  // without its newline
};

// The line above the preview of the event line.
inline constexpr std::string_view kPreviewTitle = "This is what the event line looks like:";

// The questions of one event up to the preview, the line it gives and the
// preview's rows.
struct EventScript {
  std::string name;
  std::vector<Question> questions;
  std::string line;  // with its 0x0D 0x0A
  // The rows under kPreviewTitle as the transcript has them: a row broken
  // between two fields keeps the blank before the break. Empty when the
  // script does not say how the line breaks.
  std::vector<std::string> preview;
};

// The preview as the transcript has it: the title, then each row, each with
// its line end.
std::string PreviewText(const EventScript& event);
// The text as a screen's row shows it, without trailing blanks (a prompt waited
// for on a row).
std::string AsRow(std::string_view text);
// The preview's rows as a screen shows them, without trailing blanks.
std::vector<std::string> PreviewRows(const EventScript& event);
// The place of the first question with this prompt (the count of them when
// none has it).
std::size_t IndexOf(const std::vector<Question>& questions, std::string_view prompt);
// The questions before the first one with this prompt (all when none has it).
std::vector<Question> QuestionsBefore(const std::vector<Question>& questions,
                                      std::string_view prompt);

// An event's answers by question. The questions come as the table's rules
// lead (the crash-mail answer picks the branch, the levels give the count);
// each is answered from here, one not named with the empty answer.
struct EventAnswerList {
  std::vector<std::pair<QuestionId, std::string>> answers;
  std::vector<std::string> levels;
  std::vector<std::string> extensions;  // for the tags from the fourth on
};
std::vector<Question> QuestionsOf(const EventAnswerList& list);

// The errorlevel questions of `levels.size()` tags; tags from the fourth on
// also ask for an extension, taken from `extensions` in order.
std::vector<Question> TagQuestions(const std::vector<std::string>& levels,
                                   const std::vector<std::string>& extensions);
std::vector<Question> Join(std::vector<Question> first, const std::vector<Question>& then);

// Tue|Thu from 22:00 to 23:30 on the calling branch, four tags, one extension.
EventScript CallingEvent();
// The calling branch with the other answers: every flag that a no sets.
EventScript CallingEventOtherAnswers();
// The receive-only branch.
EventScript ReceiveOnlyEvent();
// A short event: every day, receive-only with every flag off, no errorlevels.
EventScript ShortEvent();
// The calling event with `attempts` (such as "0,0", as the field shows it) to
// the question of the calling attempts.
EventScript CallingEventTrying(const std::string& attempts);
// The short event from `start` to `end`.
EventScript ShortEventAt(const std::string& start, const std::string& end);
// The calling event with other days and its own errorlevel tags: long extension
// answers make long lines. Its preview is not scripted.
EventScript TaggedEvent(const std::string& days, const std::vector<std::string>& levels,
                        const std::vector<std::string>& extensions);

// The event's answer to the question with this prompt; empty when it asks none.
std::string AnswerTo(const EventScript& event, std::string_view prompt);
// The questions with `answer` given to the one with this prompt instead.
std::vector<Question> AnsweredWith(std::vector<Question> questions, std::string_view prompt,
                                   const std::string& answer);

// One event of a session with its two closing answers.
struct SessionEvent {
  EventScript event;
  bool write = true;
  bool another = true;
};

// `count` calling events, each written, the last one without another.
std::vector<SessionEvent> CallingEvents(int count);

std::vector<Question> EventQuestions(const SessionEvent& pass);
// Every question of a session in order, the folder question first.
std::vector<Question> SessionQuestions(const std::string& folder_answer,
                                       const std::vector<SessionEvent>& passes);
// The answers to the first `count` questions, each followed by `enter`.
std::string AnswersBefore(const std::vector<Question>& questions, std::size_t count,
                          std::string_view enter = "\n");
// Every answer, each followed by `enter`: the keys of the whole script.
std::string Typed(const std::vector<Question>& questions, std::string_view enter = "\n");
// How often the prompt of question `index` has been shown once the program asks it.
int PromptOccurrence(const std::vector<Question>& questions, std::size_t index);

}  // namespace skedwiz::testing
