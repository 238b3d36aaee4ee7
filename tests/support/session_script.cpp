/*
 * Builds whole question-and-answer scripts as plain data and turns them into the keys to type. The
 * path starts at an answer list: QuestionsOf walks the question table's own branching rules to put
 * the answers in the order the program asks them, and Scripted pairs them with preview rows
 * written out by hand. SessionQuestions strings such events together between the folder question
 * and the closing answers, and Typed or AnswersBefore flattens the list into keystrokes. The
 * expected event line is never computed from the answers of the fixed events, so a change to an
 * answer there needs the same change in its rows.
 */
#include "support/session_script.h"

#include <array>
#include <optional>
#include <utility>

#include "console/console.h"
#include "support/bytes.h"

namespace skedwiz::testing {

// The strings are built once, at the first call, because the header's prompt references call this
// while the program is still initializing its globals. They then live to the end of the program,
// which matters since every Question holds only a view of its prompt.
const std::string& Prompt(QuestionId id) {
  static const std::array<std::string, kQuestionTable.size()> prompts = [] {
    std::array<std::string, kQuestionTable.size()> texts;
    for (std::size_t i = 0; i < kQuestionTable.size(); ++i) {
      texts[i] = std::string(kQuestionTable[i].prompt);
      if (kQuestionTable[i].question_mark == QuestionMark::kShown) texts[i] += "? ";
    }
    return texts;
  }();
  // The enumerator's value is the index, so the table has to list its questions in the order of
  // QuestionId.
  return prompts[static_cast<std::size_t>(id)];
}

namespace {

// Levels and extensions are picked by tag number, counted from 1; all other answers are looked up
// by question, and an unnamed one is empty. A list too short for its tags throws from at() instead
// of giving a wrong answer.
std::string ListedAnswer(const EventAnswerList& list, const QuestionKey& key) {
  if (key.id == QuestionId::kLevelCount) return std::to_string(list.levels.size());
  if (key.id == QuestionId::kLevel) return list.levels.at(static_cast<std::size_t>(key.tag - 1));
  // The first three tags have no extension, so tag 4 takes extensions[0] and tag 5 takes
  // extensions[1].
  if (key.id == QuestionId::kExtension)
    return list.extensions.at(static_cast<std::size_t>(key.tag - 4));
  for (const auto& [id, answer] : list.answers)
    if (id == key.id) return answer;
  return "";
}

}  // namespace

std::vector<Question> QuestionsOf(const EventAnswerList& list) {
  // NextQuestion is given these two facts at every step, so both are settled before the walk
  // begins: a yes to crash mail leads to the calling questions, and the number of levels says how
  // many tags are asked.
  Branching branching;
  branching.calling = IsYes(ListedAnswer(list, {QuestionId::kCrashMail, 0}));
  branching.tag_count = static_cast<int>(list.levels.size());
  std::vector<Question> questions;
  for (std::optional<QuestionKey> key = FirstQuestion(); key; key = NextQuestion(*key, branching))
    questions.push_back({Prompt(key->id), ListedAnswer(list, *key)});
  return questions;
}

// With n levels above three, `extensions` must hold at least n - 3 entries, as the index is not
// checked: five levels need two. No levels give the count question alone, answered "0".
std::vector<Question> TagQuestions(const std::vector<std::string>& levels,
                                   const std::vector<std::string>& extensions) {
  std::vector<Question> questions{{prompt::kTagCount, std::to_string(levels.size())}};
  for (std::size_t i = 0; i < levels.size(); ++i) {
    questions.push_back({prompt::kLevel, levels[i]});
    if (i >= 3) questions.push_back({prompt::kExtension, extensions[i - 3]});
  }
  return questions;
}

// `first` is taken by value, so the caller's own list stays as it was.
std::vector<Question> Join(std::vector<Question> first, const std::vector<Question>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

namespace {

// The event whose line is its preview's rows joined.
EventScript Scripted(std::string name, std::vector<Question> questions,
                     std::vector<std::string> preview) {
  // The line is put together before `preview` is moved into the result. Rows are joined with
  // nothing between them, so a blank belonging to the break must stand in the rows themselves.
  std::string line;
  for (const std::string& row : preview) line += row;
  return {std::move(name), std::move(questions), line + "\r\n", std::move(preview)};
}

}  // namespace

std::string PreviewText(const EventScript& event) {
  std::string text = std::string(kPreviewTitle) + "\n";
  for (const std::string& row : event.preview) text += row + "\n";
  return text;
}

std::string AsRow(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  // A text of blanks alone, or an empty one, becomes the empty string.
  return std::string(last == std::string_view::npos ? "" : text.substr(0, last + 1));
}

std::vector<std::string> PreviewRows(const EventScript& event) {
  std::vector<std::string> rows;
  for (const std::string& row : event.preview) rows.push_back(AsRow(row));
  return rows;
}

std::size_t IndexOf(const std::vector<Question>& questions, std::string_view prompt) {
  std::size_t index = 0;
  while (index < questions.size() && questions[index].prompt != prompt) ++index;
  return index;
}

std::vector<Question> QuestionsBefore(const std::vector<Question>& questions,
                                      std::string_view prompt) {
  // When no question has the prompt, IndexOf gives the size and the range covers the whole list.
  return {questions.begin(),
          questions.begin() + static_cast<std::ptrdiff_t>(IndexOf(questions, prompt))};
}

EventScript CallingEvent() {
  // The tags do not fit behind the flags: the preview breaks between them.
  return Scripted(
      "calling",
      QuestionsOf({{{QuestionId::kDays, "Tue|Thu"},
                    {QuestionId::kStartTime, "22:00"},
                    {QuestionId::kEndTime, "23:30"},
                    {QuestionId::kCrashMail, "y"},
                    {QuestionId::kIgnoreCmFlag, "y"},
                    {QuestionId::kLongDistance, "y"},
                    {QuestionId::kWait, "60"},
                    {QuestionId::kAttempts, "2,10"},
                    {QuestionId::kDynamic, "y"},
                    {QuestionId::kForceCall, "n"},
                    {QuestionId::kInboundRequests, "y"},
                    {QuestionId::kHumanCallers, "y"},
                    {QuestionId::kForced, "n"}},
                   {"50", "60", "70", "80"},
                   {"tic"}}),
      {"Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X ", " E1=50 E2=60 E3=70 E4=80,TIC"});
}

// The capital "Y" to crash mail has to count as a yes in IsYes too, or the walk would take the
// receive-only branch. Five tags bring two extensions, which the line shows in capitals: "ext4"
// becomes E4=4,EXT4.
EventScript CallingEventOtherAnswers() {
  return Scripted("calling, other answers",
                  QuestionsOf({{{QuestionId::kDays, "Mon"},
                                {QuestionId::kStartTime, "01:00"},
                                {QuestionId::kEndTime, "02:30"},
                                {QuestionId::kCrashMail, "Y"},
                                {QuestionId::kIgnoreCmFlag, "n"},
                                {QuestionId::kLongDistance, "n"},
                                {QuestionId::kWait, "0"},
                                {QuestionId::kAttempts, "3,7"},
                                {QuestionId::kDynamic, "n"},
                                {QuestionId::kForceCall, "y"},
                                {QuestionId::kInboundRequests, "n"},
                                {QuestionId::kHumanCallers, "n"},
                                {QuestionId::kForced, "y"}},
                               {"1", "2", "3", "4", "5"},
                               {"ext4", "ext5"}}),
                  {"Event Mon 01:00 02:30 C  L=0 N   F    T=3,7   E1=1 E2=2 E3=3 E4=4,EXT4 "
                   "E5=5,EXT5"});
}

// The no to crash mail makes the walk ask the receive-only question in place of the calling ones,
// so no answers are listed for those. Two tags are too few to ask for an extension.
EventScript ReceiveOnlyEvent() {
  return Scripted("receive-only",
                  QuestionsOf({{{QuestionId::kDays, "Sat"},
                                {QuestionId::kStartTime, "12:00"},
                                {QuestionId::kEndTime, "13:00"},
                                {QuestionId::kCrashMail, "n"},
                                {QuestionId::kReceiveOnly, "y"},
                                {QuestionId::kInboundRequests, "y"},
                                {QuestionId::kHumanCallers, "y"},
                                {QuestionId::kForced, "n"}},
                               {"10", "20"},
                               {}}),
                  {"Event Sat 12:00 13:00     R B        E1=10 E2=20"});
}

EventScript ShortEvent() {
  return ShortEventAt("0:00", "06:00");
}

EventScript ShortEventAt(const std::string& start, const std::string& end) {
  // Every flag off: its field is blanks alone.
  return Scripted("short " + start + "-" + end,
                  QuestionsOf({{{QuestionId::kDays, "All"},
                                {QuestionId::kStartTime, start},
                                {QuestionId::kEndTime, end},
                                {QuestionId::kCrashMail, "n"},
                                {QuestionId::kReceiveOnly, "n"},
                                {QuestionId::kInboundRequests, "y"},
                                {QuestionId::kHumanCallers, "n"},
                                {QuestionId::kForced, "n"}},
                               {},
                               {}}),
                  {"Event All " + start + " " + end + std::string(13, ' ')});
}

EventScript CallingEventTrying(const std::string& attempts) {
  EventScript event = CallingEvent();
  // The old field, "T=2,10", is read from the answers before they are changed, since it is the
  // text to look for in the line and the rows. Both are then edited alike, so that the rows joined
  // still give the line.
  const std::string field = "T=" + AnswerTo(event, prompt::kAttempts);
  event.name = "calling, trying " + attempts;
  event.questions = AnsweredWith(event.questions, prompt::kAttempts, attempts);
  event.line = Replaced(event.line, field, "T=" + attempts);
  for (std::string& row : event.preview) row = Replaced(row, field, "T=" + attempts);
  return event;
}

// Everything from the tag count on is cut off and asked anew, which works because the tag
// questions close the calling event. The line is the calling event's first row with the days
// exchanged, followed by the new tags.
EventScript TaggedEvent(const std::string& days, const std::vector<std::string>& levels,
                        const std::vector<std::string>& extensions) {
  EventScript event = CallingEvent();
  event.name = "tagged " + days;
  event.questions =
      Join(AnsweredWith(QuestionsBefore(event.questions, prompt::kTagCount), prompt::kDays, days),
           TagQuestions(levels, extensions));
  std::string tags;
  // Each tag brings its own leading blank. Levels 50, 60, 70, 80 with the extension "tic" give "
  // E1=50 E2=60 E3=70 E4=80,TIC"; only the letters a to z are raised, other characters pass as
  // they are.
  for (std::size_t i = 0; i < levels.size(); ++i) {
    tags += " E" + std::to_string(i + 1) + "=" + levels[i];
    if (i < 3) continue;
    tags += ",";
    for (const char c : extensions[i - 3])
      tags += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  // The days to replace come from a new calling event, because this one's answer already holds the
  // new days. The first row must be read before the preview is cleared.
  event.line = Replaced(event.preview.front(), AnswerTo(CallingEvent(), prompt::kDays), days) +
               tags + "\r\n";
  event.preview.clear();
  return event;
}

std::string AnswerTo(const EventScript& event, std::string_view prompt) {
  // The first match wins, so for a prompt asked once per tag this is the answer for tag 1.
  for (const Question& question : event.questions)
    if (question.prompt == prompt) return question.answer;
  return "";
}

std::vector<Question> AnsweredWith(std::vector<Question> questions, std::string_view prompt,
                                   const std::string& answer) {
  // Every question with the prompt is changed, so a prompt that is repeated per tag gets the same
  // answer each time.
  for (Question& question : questions)
    if (question.prompt == prompt) question.answer = answer;
  return questions;
}

std::vector<SessionEvent> CallingEvents(int count) {
  std::vector<SessionEvent> passes(static_cast<std::size_t>(count), {CallingEvent()});
  // A yes to another event after the last pass would leave the program asking for an event the
  // script does not have. With a count of 0 there is no last pass to change.
  if (!passes.empty()) passes.back().another = false;
  return passes;
}

std::vector<Question> EventQuestions(const SessionEvent& pass) {
  std::vector<Question> questions = pass.event.questions;
  questions.push_back({prompt::kWrite, pass.write ? "y" : "n"});
  questions.push_back({prompt::kAddAnother, pass.another ? "y" : "n"});
  return questions;
}

std::vector<Question> SessionQuestions(const std::string& folder_answer,
                                       const std::vector<SessionEvent>& passes) {
  std::vector<Question> questions{{prompt::kFolder, folder_answer}};
  for (const SessionEvent& pass : passes) questions = Join(questions, EventQuestions(pass));
  return questions;
}

std::string AnswersBefore(const std::vector<Question>& questions, std::size_t count,
                          std::string_view enter) {
  std::string keys;
  // A count beyond the list stops at its end. An empty answer still adds its `enter`.
  for (std::size_t i = 0; i < count && i < questions.size(); ++i) {
    keys += questions[i].answer;
    keys += enter;
  }
  return keys;
}

std::string Typed(const std::vector<Question>& questions, std::string_view enter) {
  return AnswersBefore(questions, questions.size(), enter);
}

// The question itself is counted, so the result is at least 1; `index` must lie inside the list.
// In a session of two calling events the second days question gives 2, the number WaitForOutput
// needs to skip the first.
int PromptOccurrence(const std::vector<Question>& questions, std::size_t index) {
  int count = 0;
  for (std::size_t i = 0; i <= index; ++i) {
    const std::string_view asked = questions[i].prompt;
    // Looks for the prompt inside the others, not for equality, because a search of the output
    // would also find it within a longer prompt.
    if (asked.find(questions[index].prompt) != std::string_view::npos) ++count;
  }
  return count;
}

}  // namespace skedwiz::testing
