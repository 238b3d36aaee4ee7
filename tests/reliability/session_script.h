// Whole sessions written down question by question: the prompt the program
// shows (as the transcript has it) and the answer typed to it, so a sweep can
// stop a run at any question and know which lines were confirmed by then.
//
// Header only: the test folders compile their *_test.cpp files alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz::reliability {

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

// The questions of one event up to the preview, and the line it gives.
struct EventScript {
  std::string name;
  std::vector<Question> questions;
  std::string line;  // with its 0x0D 0x0A
};

// The errorlevel questions of `levels.size()` tags; tags from the fourth on
// also ask for an extension, taken from `extensions` in order.
inline std::vector<Question> TagQuestions(const std::vector<std::string>& levels,
                                          const std::vector<std::string>& extensions) {
  std::vector<Question> questions{{prompt::kTagCount, std::to_string(levels.size())}};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    questions.push_back({prompt::kLevel, levels[i]});
    if (i >= 3) questions.push_back({prompt::kExtension, extensions[i - 3]});
  }
  return questions;
}

inline std::vector<Question> Join(std::vector<Question> first, const std::vector<Question>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

// Tue|Thu from 22:00 to 23:30 on the calling branch, four tags, one extension.
inline EventScript CallingEvent() {
  return {"calling",
          Join({{prompt::kDays, "Tue|Thu"},
                {prompt::kStart, "22:00"},
                {prompt::kEnd, "23:30"},
                {prompt::kCrashMail, "y"},
                {prompt::kIgnoreCm, "y"},
                {prompt::kLongDistance, "y"},
                {prompt::kWait, "60"},
                {prompt::kAttempts, "2,10"},
                {prompt::kDynamic, "y"},
                {prompt::kForceCall, "n"},
                {prompt::kInbound, "y"},
                {prompt::kHumanCallers, "y"},
                {prompt::kForced, "n"}},
               TagQuestions({"50", "60", "70", "80"}, {"tic"})),
          "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E2=60 E3=70 "
          "E4=80,TIC\r\n"};
}

// The calling branch with the other answers: every flag that a no sets.
inline EventScript CallingEventOtherAnswers() {
  return {"calling, other answers",
          Join({{prompt::kDays, "Mon"},
                {prompt::kStart, "01:00"},
                {prompt::kEnd, "02:30"},
                {prompt::kCrashMail, "Y"},
                {prompt::kIgnoreCm, "n"},
                {prompt::kLongDistance, "n"},
                {prompt::kWait, "0"},
                {prompt::kAttempts, "3,7"},
                {prompt::kDynamic, "n"},
                {prompt::kForceCall, "y"},
                {prompt::kInbound, "n"},
                {prompt::kHumanCallers, "n"},
                {prompt::kForced, "y"}},
               TagQuestions({"1", "2", "3", "4", "5"}, {"ext4", "ext5"})),
          "Event Mon 01:00 02:30 C  L=0 N   F    T=3,7   E1=1 E2=2 E3=3 E4=4,EXT4 "
          "E5=5,EXT5\r\n"};
}

// The receive-only branch.
inline EventScript ReceiveOnlyEvent() {
  return {"receive-only",
          Join({{prompt::kDays, "Sat"},
                {prompt::kStart, "12:00"},
                {prompt::kEnd, "13:00"},
                {prompt::kCrashMail, "n"},
                {prompt::kReceiveOnly, "y"},
                {prompt::kInbound, "y"},
                {prompt::kHumanCallers, "y"},
                {prompt::kForced, "n"}},
               TagQuestions({"10", "20"}, {})),
          "Event Sat 12:00 13:00     R B        E1=10 E2=20\r\n"};
}

// The calling event with other days and its own errorlevel tags: long extension
// answers make long lines.
inline EventScript TaggedEvent(const std::string& days, const std::vector<std::string>& levels,
                               const std::vector<std::string>& extensions) {
  EventScript event = CallingEvent();
  event.name = "tagged " + days;
  event.questions.resize(13);
  event.questions.front().answer = days;
  event.questions = Join(event.questions, TagQuestions(levels, extensions));
  std::string tags;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    tags += " E" + std::to_string(i + 1) + "=" + levels[i];
    if (i < 3) continue;
    tags += ",";
    for (const char c : extensions[i - 3])
      tags += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  event.line = "Event " + days + " 22:00 23:30 C M L>0   B  D A=60  T=2,10 X " + tags + "\r\n";
  return event;
}

// One event of a session with its two closing answers.
struct SessionEvent {
  EventScript event;
  bool write = true;
  bool another = true;
};

inline std::vector<Question> EventQuestions(const SessionEvent& pass) {
  std::vector<Question> questions = pass.event.questions;
  questions.push_back({prompt::kWrite, pass.write ? "y" : "n"});
  questions.push_back({prompt::kAddAnother, pass.another ? "y" : "n"});
  return questions;
}

// Every question of a session in order, the folder question first.
inline std::vector<Question> SessionQuestions(const std::string& folder_answer,
                                              const std::vector<SessionEvent>& passes) {
  std::vector<Question> questions{{prompt::kFolder, folder_answer}};
  for (const SessionEvent& pass : passes) questions = Join(questions, EventQuestions(pass));
  return questions;
}

// The answers to the first `count` questions, one line each.
inline std::string AnswersBefore(const std::vector<Question>& questions, std::size_t count) {
  std::string keys;
  for (std::size_t i = 0; i < count && i < questions.size(); ++i)
    keys += questions[i].answer + "\n";
  return keys;
}

// How often the prompt of question `index` has been shown once the program asks it.
inline int PromptOccurrence(const std::vector<Question>& questions, std::size_t index) {
  int count = 0;
  for (std::size_t i = 0; i <= index; ++i) {
    const std::string_view asked = questions[i].prompt;
    if (asked.find(questions[index].prompt) != std::string_view::npos) ++count;
  }
  return count;
}

}  // namespace skedwiz::reliability
