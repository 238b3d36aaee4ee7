/*
 * Feeds scripted answers to AskErrorlevelTags through a PromptWindowConsole and checks the field
 * it returns, the rows it leaves on the screen and the questions it asks. The answers have to come
 * in the order of the questions: the count first, then for each tag its level and, from tag 4 on,
 * its extension. A table of cases covers the returned field, and separate tests cover screen rows,
 * the transcript, a second call on the same console and very large counts.
 */
#include "questionnaire/errorlevel_tags.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/console_fixture.h"

namespace skedwiz {
namespace {

using testing::AnswerKeys;
using testing::PromptWindowConsole;

// The name becomes the suffix of the test's name through the lambda of the instantiation below, so
// it may hold only letters, digits and underscores and must be unique in the table.
struct TagsCase {
  std::string name;
  std::vector<std::string> answers;
  std::string field;
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of
// TagsCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const TagsCase& c, std::ostream* os) {
  *os << c.name;
}

class AskErrorlevelTagsField : public ::testing::TestWithParam<TagsCase> {};

TEST_P(AskErrorlevelTagsField, IsBuiltFromTheAnswers) {
  PromptWindowConsole console(AnswerKeys(GetParam().answers));
  EXPECT_EQ(AskErrorlevelTags(console), GetParam().field);
}

// A count that is zero, negative or empty gives an empty field. Each tag adds a space in front of
// itself, so a field that is not empty starts with one. An empty extension still leaves its comma,
// as in "E5=90,", and levels keep their sign up to both ends of the signed 16-bit range.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskErrorlevelTagsField,
    ::testing::Values(
        TagsCase{"FourTags", {"4", "50", "60", "70", "80", "tic"}, " E1=50 E2=60 E3=70 E4=80,TIC"},
        TagsCase{"FiveTags",
                 {"5", "50", "60", "70", "80", "tic", "90", "Pkt"},
                 " E1=50 E2=60 E3=70 E4=80,TIC E5=90,PKT"},
        TagsCase{"TwoTagsOneNegative", {"2", "3", "-1"}, " E1=3 E2=-1"},
        TagsCase{"CountZero", {"0"}, ""}, TagsCase{"CountNegative", {"-3"}, ""},
        TagsCase{"CountEmpty", {""}, ""}, TagsCase{"LevelZero", {"1", "0"}, " E1=0"},
        TagsCase{"ThreeTagsNoExtension", {"3", "1", "2", "3"}, " E1=1 E2=2 E3=3"},
        TagsCase{"EmptyFifthExtension",
                 {"5", "50", "60", "70", "80", "tic", "90", ""},
                 " E1=50 E2=60 E3=70 E4=80,TIC E5=90,"},
        TagsCase{"ExtensionUpperCasedOnly",
                 {"5", "1", "2", "3", "4", "Tic", "5", "t1c"},
                 " E1=1 E2=2 E3=3 E4=4,TIC E5=5,T1C"},
        TagsCase{"NegativeLevel", {"1", "-5"}, " E1=-5"},
        TagsCase{"LevelLimits", {"2", "-32768", "32767"}, " E1=-32768 E2=32767"}),
    [](const auto& info) { return info.param.name; });

TEST(AskErrorlevelTags, ShowsTheHelpTextAndAsksTheFirstLevelOnRow12) {
  PromptWindowConsole console(AnswerKeys({"1", "50"}));
  // Fills the rows with marks first, so that the empty rows 13 to 18 checked at the end prove that
  // old text was cleared and not merely that nothing was printed there.
  for (int row = 3; row <= 18; ++row) {
    MoveCursor(console, row, 1);
    PrintText(console, std::string(79, '#'));
  }
  EXPECT_EQ(AskErrorlevelTags(console), " E1=50");
  const std::vector<std::string> rows = {
      "SKEDWIZ will now create the errorlevel tags for this event. The tags are",
      "numbered for the number of errorlevels that are expected during the event",
      "Example, if you are only running your maintainence for the day. You would",
      "only need E1=###. If you are running BINLEY in the answer and wait for call",
      "mode you would need at least E1=### E2=### and E3=###. E2 & E3 are the",
      "errorlevels that tell BINKLEY what to do after it receives inbound mail",
      "files.",
      "",
      "Enter the number of E=#'s for this event, start with (enter 0 to quit)1",
      "Enter the errorlevel for E1=### or ## 50",
  };
  // Index 0 of the list is screen row 3, so row 12 is rows[9], the last of the ten. The typed
  // answers stand at the end of their questions, as in "quit)1".
  for (int row = 3; row <= 12; ++row) EXPECT_EQ(console.Row(row), rows[row - 3]) << row;
  for (int row = 13; row <= 18; ++row) EXPECT_EQ(console.Row(row), "") << row;
}

TEST(AskErrorlevelTags, CountOfZeroAsksNoTagQuestion) {
  // The spare answer "50" is there so that a level question asked by mistake would get its answer
  // and show up in row 12.
  PromptWindowConsole console(AnswerKeys({"0", "50"}));
  EXPECT_EQ(AskErrorlevelTags(console), "");
  EXPECT_EQ(console.Row(12), "");
  EXPECT_EQ(console.screen().row, 12);
  EXPECT_EQ(console.screen().column, 1);
}

// The first level question stands on row 12, so with one row for each question E4's level is on
// row 15 and its extension on row 16.
TEST(AskErrorlevelTags, ExtensionQuestionFollowsTheLevelQuestionOfTheSameTag) {
  PromptWindowConsole console(AnswerKeys({"4", "50", "60", "70", "80", "tic"}));
  AskErrorlevelTags(console);
  EXPECT_EQ(console.Row(15), "Enter the errorlevel for E4=### or ## 80");
  EXPECT_EQ(console.Row(16), "Enter the extension that will triggerE4= (ex. TIC)tic");
  EXPECT_EQ(console.Row(17), "");
}

TEST(AskErrorlevelTags, CountOf12AsksTwelveLevelsAndNineExtensions) {
  std::vector<std::string> answers = {"12"};
  std::string expected;
  for (int tag = 1; tag <= 12; ++tag) {
    const std::string number = std::to_string(tag);
    answers.push_back(number);
    expected += " E" + number + "=" + number;
    if (tag <= 3) continue;
    answers.push_back("x" + number);
    expected += ",X" + number;
  }
  // The 21 questions after the count do not fit in the window's rows, so they are counted in the
  // transcript instead of being read from the screen.
  std::string field;
  const std::string transcript = testing::TranscriptOf(
      AnswerKeys(answers), [&field](Console& console) { field = AskErrorlevelTags(console); });
  EXPECT_EQ(field, expected);
  EXPECT_EQ(testing::CountOf(transcript, "### or ## "), 12);
  EXPECT_EQ(testing::CountOf(transcript, " (ex. TIC)"), 9);
  EXPECT_NE(transcript.find("Enter the errorlevel for E12=### or ## 12\n"
                            "Enter the extension that will triggerE12= (ex. TIC)x12\n"),
            std::string::npos);
  EXPECT_EQ(transcript.find("triggerE3="), std::string::npos);
}

TEST(AskErrorlevelTags, KeepsNoExtensionFromOneCallToTheNext) {
  // Both calls read from one stream of keys: the first takes six answers and leaves "1" and "7"
  // for the second.
  PromptWindowConsole console(AnswerKeys({"4", "1", "2", "3", "4", "tic", "1", "7"}));
  EXPECT_EQ(AskErrorlevelTags(console), " E1=1 E2=2 E3=3 E4=4,TIC");
  EXPECT_EQ(AskErrorlevelTags(console), " E1=7");
}

// Answers for `count` tags: level n % 256 for tag n, extension "e<n>" from tag 4 on.
struct ManyTags {
  std::string keys;
  std::string field;
};

// Builds the keys and the expected field side by side so that they cannot drift apart. Tag 300,
// for instance, adds the keys "44", Enter, "e300", Enter and the text " E300=44,E300", since 300 %
// 256 is 44.
ManyTags MakeManyTags(int count) {
  ManyTags tags;
  tags.keys = std::to_string(count) + "\n";
  for (int tag = 1; tag <= count; ++tag) {
    const std::string level = std::to_string(tag % 256);
    tags.keys += level + "\n";
    tags.field += " E" + std::to_string(tag) + "=" + level;
    if (tag <= 3) continue;
    tags.keys += "e" + std::to_string(tag) + "\n";
    tags.field += ",E" + std::to_string(tag);
  }
  return tags;
}

TEST(AskErrorlevelTags, BuildsAFieldOfFiveThousandTags) {
  const ManyTags tags = MakeManyTags(5000);
  PromptWindowConsole console(tags.keys);
  EXPECT_EQ(AskErrorlevelTags(console), tags.field);
}

// The largest count the console delivers: the loop must stop after tag 32767
// instead of running on with wrapped tag numbers (which would run out of answers).
TEST(AskErrorlevelTags, LargestCountEndsAfterItsLastTag) {
  const ManyTags tags = MakeManyTags(32767);
  PromptWindowConsole console(tags.keys);
  const std::string field = AskErrorlevelTags(console);
  EXPECT_EQ(field.size(), tags.field.size());
  // Compared with EXPECT_TRUE because EXPECT_EQ would print both huge strings when they differ.
  // The size check before it and the check of the ending after it give a short hint of what went
  // wrong.
  EXPECT_TRUE(field == tags.field);
  EXPECT_TRUE(field.ends_with(" E32766=254,E32766 E32767=255,E32767"));
}

}  // namespace
}  // namespace skedwiz
