// Whole sessions written down question by question: the prompt the program
// shows (as the transcript has it) and the answer typed to it, for both
// behaviour branches. Every whole-program test and the benchmark answer from
// here, and a sweep can stop a run at any question and know which lines were
// confirmed by then.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz::testing {

namespace prompt {
inline constexpr std::string_view kFolder = " (Drive:\\directory\\):";
inline constexpr std::string_view kDays = "Enter the days you want this function to run: ";
inline constexpr std::string_view kStart = "Enter the starting time of this event ##:## ? ";
inline constexpr std::string_view kEnd = "Enter the ending time of this event ##:## ? ";
inline constexpr std::string_view kCrashMail =
    "Do you allow out-going Crash Mail calls during this event (y,n)? ";
inline constexpr std::string_view kIgnoreCm =
    "during MAIL events, local mail or National Mail Hour.(y,n)? ";
inline constexpr std::string_view kLongDistance =
    "Allow long distant calls during this event (y,n)? ";
inline constexpr std::string_view kWait = "(enter 0 for default of 120 seconds)? ";
inline constexpr std::string_view kAttempts =
    "The first number should be low, save toll charges. (Ex. 2,10)? ";
inline constexpr std::string_view kDynamic =
    "any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)? ";
inline constexpr std::string_view kForceCall =
    "Do you want to force a call for a file request during this event (y,n)? ";
inline constexpr std::string_view kReceiveOnly = "mail but will send mail if polled (y,n)? ";
inline constexpr std::string_view kInbound =
    "Do you accept 'INBOUND' File request during this event (y,n)? ";
inline constexpr std::string_view kHumanCallers =
    "Do you allow 'human callers' (BBS) during this event (y,n)? ";
inline constexpr std::string_view kForced =
    "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)? ";
inline constexpr std::string_view kTagCount =
    "Enter the number of E=#'s for this event, start with (enter 0 to quit)";
inline constexpr std::string_view kLevel = "### or ## ";
inline constexpr std::string_view kExtension = " (ex. TIC)";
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
