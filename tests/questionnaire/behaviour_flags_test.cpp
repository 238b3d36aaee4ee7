#include "questionnaire/behaviour_flags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/console_fixture.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::AnswerKeys;
using testing::PromptWindowConsole;
namespace prompt = testing::prompt;

// The field cut at every blank: flag texts never hold one, so a well-formed
// field always gives exactly twelve slots.
std::vector<std::string> Slots(const std::string& field) {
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

// The answers of the calling branch in the order the questions come: those of
// the session script's calling event unless a test says otherwise.
std::string Calling(std::string_view prompt) {
  return testing::AnswerTo(testing::CallingEvent(), prompt);
}

struct CallingAnswers {
  std::string crash_mail = Calling(prompt::kCrashMail);
  std::string ignore_cm = Calling(prompt::kIgnoreCm);
  std::string long_distance = Calling(prompt::kLongDistance);
  std::string wait = Calling(prompt::kWait);
  std::string attempts = Calling(prompt::kAttempts);
  std::string dynamic = Calling(prompt::kDynamic);
  std::string force_call = Calling(prompt::kForceCall);
  std::string inbound_requests = Calling(prompt::kInbound);
  std::string human_callers = Calling(prompt::kHumanCallers);
  std::string forced = Calling(prompt::kForced);
};

std::string TypedCalling(const CallingAnswers& a) {
  return AnswerKeys({a.crash_mail, a.ignore_cm, a.long_distance, a.wait, a.attempts, a.dynamic,
                     a.force_call, a.inbound_requests, a.human_callers, a.forced});
}

struct FieldCase {
  std::string name;
  std::vector<std::string> answers;
  std::string field;
};

void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.name;
}

class AskBehaviourFlagsField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(AskBehaviourFlagsField, IsBuiltFromTheAnswers) {
  PromptWindowConsole console(AnswerKeys(GetParam().answers));
  const std::string field = AskBehaviourFlags();
  EXPECT_EQ(field, GetParam().field);
  const std::vector<std::string> slots = Slots(field);
  ASSERT_EQ(slots.size(), 12u);
  EXPECT_EQ(slots[9], "");
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskBehaviourFlagsField,
    ::testing::Values(
        FieldCase{"Calling",
                  {"y", "y", "y", "60", "2,10", "y", "n", "y", "y", "n"},
                  "C M L>0   B  D A=60  T=2,10 X"},
        FieldCase{"CallingWithZeros",
                  {"y", "n", "n", "0", "0,0", "n", "y", "n", "n", "y"},
                  "C  L=0 N   F    T=0,0 "},
        FieldCase{"CallingWithNegativeNumbers",
                  {"y", "y", "n", "-30", "-1,5", "y", "", "y", "y", "n"},
                  "C M L=0   B  D   T=-1,5 "},
        FieldCase{"ReceiveOnly", {"n", "y", "n", "y", "n"}, "   N R B      "},
        FieldCase{"ReceiveOnlyEveryFlagOff", {"n", "n", "y", "n", "n"}, "           "},
        FieldCase{"CallingEveryTextAnswerEmpty",
                  {"y", "", "", "0", "0,0", "", "", "", "", ""},
                  "C  L=0 N       T=0,0 "},
        FieldCase{"UpperCaseYesEverywhere",
                  {"Y", "Y", "Y", "60", "2,10", "Y", "Y", "Y", "Y", "Y"},
                  "C M L>0   B F D A=60  T=2,10 "},
        FieldCase{"BlanksAroundYes",
                  {" y ", " y ", " y ", "60", "2,10", " y ", " N ", " y ", " y ", " y "},
                  "C M L>0   B F D A=60  T=2,10 X"},
        FieldCase{"YesIsNotYesInTheCallingBranch",
                  {"y", "yes", "yes", "60", "2,10", "yes", "yes", "yes", "yes", "yes"},
                  "C  L=0 N     A=60  T=2,10 "},
        FieldCase{"YesIsNotYesForCrashMail", {"yes", "yes", "yes", "yes", "yes"}, "   N        "},
        FieldCase{"UpperCaseNoEverywhere",
                  {"y", "N", "N", "60", "2,10", "N", "N", "N", "N", "N"},
                  "C  L=0 N     A=60  T=2,10 X"},
        FieldCase{"UpperCaseReceiveOnly", {"N", "Y", "Y", "Y", "Y"}, "    R B F     "}),
    [](const auto& info) { return info.param.name; });

struct SlotCase {
  std::string answer;
  std::string flag;
};

void PrintTo(const SlotCase& c, std::ostream* os) {
  *os << "answer \"" << c.answer << "\" gives \"" << c.flag << "\"";
}

class ForceCallAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(ForceCallAnswer, SetsTheFlagOnlyForN) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{.force_call = GetParam().answer}));
  EXPECT_EQ(Slots(AskBehaviourFlags()).at(11), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Answers, ForceCallAnswer,
                         ::testing::Values(SlotCase{"n", "X"}, SlotCase{"N", "X"},
                                           SlotCase{" n ", "X"}, SlotCase{"no", ""},
                                           SlotCase{"Y", ""}, SlotCase{"y", ""}, SlotCase{"", ""}));

class WaitAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(WaitAnswer, FillsTheWaitSlotOnlyWhenPositive) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{.wait = GetParam().answer}));
  EXPECT_EQ(Slots(AskBehaviourFlags()).at(8), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Answers, WaitAnswer,
                         ::testing::Values(SlotCase{"0", ""}, SlotCase{"-1", ""},
                                           SlotCase{"1", "A=1"}, SlotCase{"120", "A=120"},
                                           SlotCase{"32767", "A=32767"}, SlotCase{"", ""}));

class AttemptsAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(AttemptsAnswer, AreWrittenUntested) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{.attempts = GetParam().answer}));
  EXPECT_EQ(Slots(AskBehaviourFlags()).at(10), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Answers, AttemptsAnswer,
                         ::testing::Values(SlotCase{"0,0", "T=0,0"}, SlotCase{"-1,5", "T=-1,5"},
                                           SlotCase{" 2 , 10 ", "T=2,10"},
                                           SlotCase{"-32768,32767", "T=-32768,32767"}));

class InboundRequestsAnswer : public ::testing::TestWithParam<SlotCase> {};

TEST_P(InboundRequestsAnswer, RefusesRequestsUnlessYes) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{.inbound_requests = GetParam().answer}));
  EXPECT_EQ(Slots(AskBehaviourFlags()).at(3), GetParam().flag);
}

INSTANTIATE_TEST_SUITE_P(Answers, InboundRequestsAnswer,
                         ::testing::Values(SlotCase{"y", ""}, SlotCase{"Y", ""}, SlotCase{"", "N"},
                                           SlotCase{"yes", "N"}));

void FillPromptWindow() {
  for (int row = 3; row <= 18; ++row) {
    MoveCursor(row, 1);
    PrintText(std::string(79, '#'));
  }
}

TEST(AskBehaviourFlags, ReceiveOnlyBranchFillsRowsThreeToThirteen) {
  PromptWindowConsole console(AnswerKeys({"n", "y", "n", "y", "n"}));
  FillPromptWindow();
  AskBehaviourFlags();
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
  for (int row = 14; row <= 18; ++row) EXPECT_EQ(console.Row(row), "") << row;
  EXPECT_EQ(console.screen().row, 14);
  EXPECT_EQ(console.screen().column, 1);
}

TEST(AskBehaviourFlags, CallingBranchScrollsOnlyThePromptWindow) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{}));
  // A rule under the prompt window, as the banner has it.
  SetPromptWindow(1, 24);
  MoveCursor(19, 1);
  PrintText(RepeatChar(79, "*"));
  SetPromptWindow(3, 18);
  AskBehaviourFlags();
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
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.Row(2), "");
  EXPECT_EQ(console.Row(19), std::string(79, '*'));
  for (int row = 20; row <= 25; ++row) EXPECT_EQ(console.Row(row), "") << row;
}

TEST(AskBehaviourFlags, CallingBranchAsksItsQuestionsInOrder) {
  // Each prompt row as it stands once answered, checked through a transcript.
  const std::string text =
      testing::TranscriptOf(TypedCalling(CallingAnswers{}), [] { AskBehaviourFlags(); });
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

TEST(AskBehaviourFlags, KeepsNothingFromOneCallToTheNext) {
  PromptWindowConsole console(TypedCalling(CallingAnswers{}) +
                              AnswerKeys({"n", "n", "y", "n", "n"}));
  EXPECT_EQ(AskBehaviourFlags(), "C M L>0   B  D A=60  T=2,10 X");
  EXPECT_EQ(AskBehaviourFlags(), "           ");
}

}  // namespace
}  // namespace skedwiz
