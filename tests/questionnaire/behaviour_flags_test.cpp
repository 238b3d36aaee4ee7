/*
 * Checks the field of flags that AskBehaviourFlags builds from the answers about one event's
 * behaviour. The tests start from the questions of a scripted event, change some answers, type
 * them into a console and look at the returned field, whole or cut into slots, or at the screen
 * left behind. The answer to the crash mail question picks the calling or the receive-only branch.
 * The answers are typed ahead as one run of keys, so they have to come from the script of the
 * branch that is taken, in the order it asks.
 */
#include "questionnaire/behaviour_flags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/console_fixture.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::PromptWindowConsole;
using testing::Question;
using testing::Typed;
namespace prompt = testing::prompt;

// The field cut at every blank: flag texts never hold one, so a well-formed
// field always gives exactly twelve slots.
std::vector<std::string> Slots(const std::string& field) {
  // Starts with one empty slot, so eleven blanks give twelve slots and an empty field gives one.
  // Neighbouring blanks leave an empty slot between them, which keeps the later flags at their
  // numbers.
  std::vector<std::string> slots(1);
  for (const char byte : field) {
    if (byte == ' ') {
      slots.emplace_back();
    } else {
      slots.back() += byte;
    }
  }
  return slots;
}

using Changes = std::vector<std::pair<std::string_view, std::string>>;

// Works on its own copy, so the caller's list keeps its answers. Each change is made on the result
// of the one before.
std::vector<Question> With(std::vector<Question> questions, const Changes& changes) {
  for (const auto& [asked, answer] : changes)
    questions = testing::AnsweredWith(questions, asked, answer);
  return questions;
}

// The behaviour questions of one of the session script's events (those after
// the ending time, before the errorlevels), with `changes` answered instead.
std::vector<Question> FlagQuestions(const testing::EventScript& event, const Changes& changes) {
  std::vector<Question> questions;
  bool after_end = false;
  for (const Question& question : testing::QuestionsBefore(event.questions, prompt::kTagCount)) {
    // The question is kept before the flag is updated, so the ending time itself stays out and the
    // list begins with the question after it.
    if (after_end) questions.push_back(question);
    after_end = after_end || question.prompt == prompt::kEnd;
  }
  return With(questions, changes);
}

// The calling branch's questions as the script's calling event answers them.
std::vector<Question> Calling(const Changes& changes = {}) {
  return FlagQuestions(testing::CallingEvent(), changes);
}

// The receive-only branch's questions as the script's receive-only event answers them.
std::vector<Question> ReceiveOnly(const Changes& changes = {}) {
  return FlagQuestions(testing::ReceiveOnlyEvent(), changes);
}

// Every yes-or-no question after the first (the crash mail question, which
// chooses the branch) answered `answer`.
std::vector<Question> LaterYesNo(std::vector<Question> questions, const std::string& answer) {
  // Starting at 1 leaves the branch as it was. The prompts for the wait and the attempts have no
  // (y,n), so those two keep their numbers.
  for (std::size_t i = 1; i < questions.size(); ++i)
    if (questions[i].prompt.find("(y,n)") != std::string_view::npos) questions[i].answer = answer;
  return questions;
}

// The name also becomes part of the test's name, through the lambda that ends the case list, so it
// must be unique and made of letters and digits only.
struct FieldCase {
  std::string name;
  std::vector<Question> questions;
  std::string field;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

class AskBehaviourFlagsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AskBehaviourFlagsField, IsBuiltFromTheAnswers) {
  PromptWindowConsole console(Typed(GetParam().questions));
  const std::string field = AskBehaviourFlags(console);
  EXPECT_EQ(field, GetParam().field);
  const std::vector<std::string> slots = Slots(field);
  // ASSERT and not EXPECT, because the next check would read past the end of a shorter list.
  ASSERT_EQ(slots.size(), 12u);
  // Slot 9 lies between the wait and the attempts and is empty in both branches, which is why two
  // blanks stand before T= even when a wait is given.
  EXPECT_EQ(slots[9], "");
}

// The slots run from 0 to 11: C, M, L>0 or L=0, N, R, B, F, D, the wait, an empty one, the
// attempts and X. In the first case N, R and F are missing, so three blanks stand between L>0 and
// B, and two between B and D. N comes from any answer but y, X only from n. In
// YesIsNotYesForCrashMail the word yes counts as no, so the questions typed are those of the
// receive-only branch.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskBehaviourFlagsField,
    ::testing::Values(
        FieldCase{"Calling", Calling(), "C M L>0   B  D A=60  T=2,10 X"},
        FieldCase{"CallingWithZeros",
                  Calling({{prompt::kIgnoreCm, "n"},
                           {prompt::kLongDistance, "n"},
                           {prompt::kWait, "0"},
                           {prompt::kAttempts, "0,0"},
                           {prompt::kDynamic, "n"},
                           {prompt::kForceCall, "y"},
                           {prompt::kInbound, "n"},
                           {prompt::kHumanCallers, "n"},
                           {prompt::kForced, "y"}}),
                  "C  L=0 N   F    T=0,0 "},
        FieldCase{"CallingWithNegativeNumbers",
                  Calling({{prompt::kLongDistance, "n"},
                           {prompt::kWait, "-30"},
                           {prompt::kAttempts, "-1,5"},
                           {prompt::kForceCall, ""}}),
                  "C M L=0   B  D   T=-1,5 "},
        FieldCase{"ReceiveOnly", ReceiveOnly({{prompt::kInbound, "n"}}), "   N R B      "},
        FieldCase{"ReceiveOnlyEveryFlagOff",
                  ReceiveOnly({{prompt::kReceiveOnly, "n"}, {prompt::kHumanCallers, "n"}}),
                  "           "},
        FieldCase{
            "CallingEveryTextAnswerEmpty",
            With(LaterYesNo(Calling(), ""), {{prompt::kWait, "0"}, {prompt::kAttempts, "0,0"}}),
            "C  L=0 N       T=0,0 "},
        FieldCase{"UpperCaseYesEverywhere", LaterYesNo(Calling({{prompt::kCrashMail, "Y"}}), "Y"),
                  "C M L>0   B F D A=60  T=2,10 "},
        FieldCase{"BlanksAroundYes",
                  With(LaterYesNo(Calling({{prompt::kCrashMail, " y "}}), " y "),
                       {{prompt::kForceCall, " N "}}),
                  "C M L>0   B F D A=60  T=2,10 X"},
        FieldCase{"YesIsNotYesInTheCallingBranch", LaterYesNo(Calling(), "yes"),
                  "C  L=0 N     A=60  T=2,10 "},
        FieldCase{"YesIsNotYesForCrashMail",
                  LaterYesNo(ReceiveOnly({{prompt::kCrashMail, "yes"}}), "yes"), "   N        "},
        FieldCase{"UpperCaseNoEverywhere", LaterYesNo(Calling(), "N"),
                  "C  L=0 N     A=60  T=2,10 X"},
        FieldCase{"UpperCaseReceiveOnly", LaterYesNo(ReceiveOnly({{prompt::kCrashMail, "N"}}), "Y"),
                  "    R B F     "}),
    [](const auto& info) { return info.param.name; });

// One answer to a single question and the slot it decides. The other answers stay as scripted, so
// a failure points to that question.
struct SlotCase {
  std::string answer;
  std::string flag;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << "answer \"" << c.answer << "\" gives \"" << c.flag << "\"";
}

class ForceCallAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ForceCallAnswer, SetsTheFlagOnlyForN) {
  PromptWindowConsole console(Typed(Calling({{prompt::kForceCall, GetParam().answer}})));
  // at() throws when there are too few slots, so a malformed field fails the test instead of
  // reading past the end.
  EXPECT_EQ(Slots(AskBehaviourFlags(console)).at(11), GetParam().flag);
}

// The word no leaves the slot empty just as y and an empty answer do, while blanks around the n
// are ignored.
INSTANTIATE_TEST_SUITE_P(Answers, ForceCallAnswer,
                         ::testing::Values(SlotCase{"n", "X"}, SlotCase{"N", "X"},
                                           SlotCase{" n ", "X"}, SlotCase{"no", ""},
                                           SlotCase{"Y", ""}, SlotCase{"y", ""}, SlotCase{"", ""}));

class WaitAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(WaitAnswer, FillsTheWaitSlotOnlyWhenPositive) {
  PromptWindowConsole console(Typed(Calling({{prompt::kWait, GetParam().answer}})));
  EXPECT_EQ(Slots(AskBehaviourFlags(console)).at(8), GetParam().flag);
}

// 0 and 1 are the two sides of the limit. A negative number or an empty answer writes nothing, as
// 0 does, but 120 is written although the prompt calls it the default.
INSTANTIATE_TEST_SUITE_P(Answers, WaitAnswer,
                         ::testing::Values(SlotCase{"0", ""}, SlotCase{"-1", ""},
                                           SlotCase{"1", "A=1"}, SlotCase{"120", "A=120"},
                                           SlotCase{"32767", "A=32767"}, SlotCase{"", ""}));

class AttemptsAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(AttemptsAnswer, AreWrittenUntested) {
  PromptWindowConsole console(Typed(Calling({{prompt::kAttempts, GetParam().answer}})));
  EXPECT_EQ(Slots(AskBehaviourFlags(console)).at(10), GetParam().flag);
}

// Both numbers come from one answer, split at the comma, and the blanks around them are dropped.
// No range is enforced, right up to both ends of a signed 16-bit integer.
INSTANTIATE_TEST_SUITE_P(Answers, AttemptsAnswer,
                         ::testing::Values(SlotCase{"0,0", "T=0,0"}, SlotCase{"-1,5", "T=-1,5"},
                                           SlotCase{" 2 , 10 ", "T=2,10"},
                                           SlotCase{"-32768,32767", "T=-32768,32767"}));

class InboundRequestsAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(InboundRequestsAnswer, RefusesRequestsUnlessYes) {
  PromptWindowConsole console(Typed(Calling({{prompt::kInbound, GetParam().answer}})));
  EXPECT_EQ(Slots(AskBehaviourFlags(console)).at(3), GetParam().flag);
}

// The flag marks a refusal, so y leaves the slot empty, while an empty answer or the word yes puts
// N there.
INSTANTIATE_TEST_SUITE_P(Answers, InboundRequestsAnswer,
                         ::testing::Values(SlotCase{"y", ""}, SlotCase{"Y", ""}, SlotCase{"", "N"},
                                           SlotCase{"yes", "N"}));

// Covers the whole prompt window, so a row that is not cleared shows up as a row of #. No line end
// is printed, so filling row 18 scrolls nothing.
void FillPromptWindow(Console& console) {
  for (int row = 3; row <= 18; ++row) {
    MoveCursor(console, row, 1);
    PrintText(console, std::string(79, '#'));
  }
}

TEST(AskBehaviourFlags, ReceiveOnlyBranchFillsRowsThreeToThirteen) {
  PromptWindowConsole console(Typed(ReceiveOnly({{prompt::kInbound, "n"}})));
  FillPromptWindow(console);
  AskBehaviourFlags(console);
  const std::vector<std::string> rows = {
      "Do you allow out-going Crash Mail calls during this event (y,n)? n",
      "",
      "Do you want this event to be a 'Receive Only' event, no calling out to send",
      "mail but will send mail if polled (y,n)? y",
      "",
      "Do you accept 'INBOUND' File request during this event (y,n)? n",
      "",
      "Do you allow 'human callers' (BBS) during this event (y,n)? y",
      "",
      "Is this a FORCED event. Should be used with a zero length event (start &",
      "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)? n",
  };
  for (int row = 3; row <= 13; ++row) EXPECT_EQ(console.Row(row), rows[row - 3]) << row;
  // These rows held # before the call, so finding them blank shows that the window was cleared
  // first.
  for (int row = 14; row <= 18; ++row) EXPECT_EQ(console.Row(row), "") << row;
  EXPECT_EQ(console.screen().row, 14);
  EXPECT_EQ(console.screen().column, 1);
}

TEST(AskBehaviourFlags, CallingBranchScrollsOnlyThePromptWindow) {
  PromptWindowConsole console(Typed(Calling()));
  // A rule under the prompt window, as the banner has it.
  SetPromptWindow(console, 1, 24);
  // Row 19 lies below the prompt window, so the window is widened just long enough to print there
  // and set back before the questions are asked. If it stayed wide, the scrolling would move the
  // rule too.
  MoveCursor(console, 19, 1);
  PrintText(console, RepeatChar(79, '*'));
  SetPromptWindow(console, testing::kPromptTop, testing::kPromptBottom);
  AskBehaviourFlags(console);
  // 28 rows were written from row 3, so the last 15 of them stand on rows 3 to 17
  // and the final line end left row 18 blank.
  const std::vector<std::string> rows = {
      "First number is the number of failed connects, (established carrier but failed)",
      "The second number is the maximum number of attempts. (No answer, no session)",
      "The first number should be low, save toll charges. (Ex. 2,10)? 2,10",
      "",
      "The DYNAMIC flag tells Binkley to continue this event until there is no",
      "any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)? y",
      "",
      "Do you want to force a call for a file request during this event (y,n)? n",
      "",
      "Do you accept 'INBOUND' File request during this event (y,n)? y",
      "",
      "Do you allow 'human callers' (BBS) during this event (y,n)? y",
      "",
      "Is this a FORCED event. Should be used with a zero length event (start &",
      "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)? n",
  };
  for (int row = 3; row <= 17; ++row) EXPECT_EQ(console.Row(row), rows[row - 3]) << row;
  EXPECT_EQ(console.Row(18), "");
  // What scrolls off row 3 is dropped and must not turn up in the rows above the window.
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.Row(2), "");
  EXPECT_EQ(console.Row(19), std::string(79, '*'));
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(console.Row(row), "") << row;
}

TEST(AskBehaviourFlags, CallingBranchAsksItsQuestionsInOrder) {
  // Each prompt row as it stands once answered, checked through a transcript.
  const std::string text =
      testing::TranscriptOf(Typed(Calling()), [](Console& console) { AskBehaviourFlags(console); });
  // Thirteen of the 28 rows have left the screen by the end, so the early questions are checked
  // here. A blank line stands between two questions and none after the last.
  EXPECT_EQ(text,
            "Do you allow out-going Crash Mail calls during this event (y,n)? y\n"
            "\n"
            "Make the call regardless of the of the #CM designation in the nodelist\n"
            "Used with 'NewNodelist' 'QuickNodelist' or 'TBBSList' ONLY. Normally used\n"
            "during MAIL events, local mail or National Mail Hour.(y,n)? y\n"
            "\n"
            "Allow long distant calls during this event (y,n)? y\n"
            "\n"
            "This next option tells Binkley how long to sit between attempting outbound\n"
            "calls. This number is the number of seconds to wait. How long\n"
            "(enter 0 for default of 120 seconds)? 60\n"
            "\n"
            "This next option limits the number of times Binkley will attempt to call out.\n"
            "First number is the number of failed connects, (established carrier but failed)\n"
            "The second number is the maximum number of attempts. (No answer, no session)\n"
            "The first number should be low, save toll charges. (Ex. 2,10)? 2,10\n"
            "\n"
            "The DYNAMIC flag tells Binkley to continue this event until there is no\n"
            "any mail of the specified event to be sent. Is this a DYNAMIC event (y,n)? y\n"
            "\n"
            "Do you want to force a call for a file request during this event (y,n)? n\n"
            "\n"
            "Do you accept 'INBOUND' File request during this event (y,n)? y\n"
            "\n"
            "Do you allow 'human callers' (BBS) during this event (y,n)? y\n"
            "\n"
            "Is this a FORCED event. Should be used with a zero length event (start &\n"
            "stop times the same). USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)? n\n");
}

// The keys for both calls go into one console, and the call that sets many flags comes first. A
// flag or number kept from it would show in the second field, where all twelve slots must be
// empty.
TEST(AskBehaviourFlags, KeepsNothingFromOneCallToTheNext) {
  PromptWindowConsole console(
      Typed(Calling()) +
      Typed(ReceiveOnly({{prompt::kReceiveOnly, "n"}, {prompt::kHumanCallers, "n"}})));
  EXPECT_EQ(AskBehaviourFlags(console), "C M L>0   B  D A=60  T=2,10 X");
  EXPECT_EQ(AskBehaviourFlags(console), "           ");
}

}  // namespace
}  // namespace skedwiz
