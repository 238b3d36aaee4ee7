// The question table: the order in which its rules let the questions come, and
// the documents that list the questions, held against it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "questionnaire/question_table.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

// The questions of one event as the rules let them come, by row and tag.
std::vector<std::string> Walk(const Branching& branching) {
  std::vector<std::string> asked;
  for (std::optional<QuestionKey> key = FirstQuestion(); key; key = NextQuestion(*key, branching)) {
    std::string name(RowOf(key->id).prompt.substr(0, 12));
    if (key->tag > 0) name = TagName(key->tag) + (key->id == QuestionId::kExtension ? "," : "=");
    asked.push_back(name);
  }
  return asked;
}

TEST(QuestionTable, TheBranchAndTheCountDecideWhichQuestionsCome) {
  const std::vector<std::string> before_branch = {"Enter the da", "Enter the st", "Enter the en",
                                                  "Do you allow"};
  const std::vector<std::string> closing = {"Do you accep", "Do you allow", "stop times t",
                                            "Enter the nu"};
  struct Case {
    std::string name;
    Branching branching;
    std::vector<std::string> branch;
    std::vector<std::string> tags;
  };
  const std::vector<std::string> calling = {"during MAIL ", "Allow long d", "(enter 0 for",
                                            "The first nu", "any mail of ", "Do you want "};
  const Case cases[] = {
      {"calling, no tags", {true, 0}, calling, {}},
      {"receive-only, three tags", {false, 3}, {"mail but wil"}, {"E1=", "E2=", "E3="}},
      {"calling, five tags", {true, 5}, calling, {"E1=", "E2=", "E3=", "E4=", "E4,", "E5=", "E5,"}},
      {"a count below zero", {false, -3}, {"mail but wil"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> expected = before_branch;
    expected.insert(expected.end(), c.branch.begin(), c.branch.end());
    expected.insert(expected.end(), closing.begin(), closing.end());
    expected.insert(expected.end(), c.tags.begin(), c.tags.end());
    EXPECT_EQ(Walk(c.branching), expected);
  }
}

// The largest count there may be ends after its last tag: no tag number wraps.
TEST(QuestionTable, TheLargestCountEndsAfterItsLastTag) {
  const Branching branching{false, 32767};
  QuestionKey key{QuestionId::kExtension, 32767};
  EXPECT_EQ(NextQuestion(key, branching), std::nullopt);
  EXPECT_TRUE(IsAsked(key, branching));
  EXPECT_FALSE(IsAsked({QuestionId::kExtension, 3}, branching));
  EXPECT_FALSE(IsAsked({QuestionId::kIgnoreCmFlag, 0}, branching));
}

// RowOf finds a row by its id: every row stands at the place of its id.
TEST(QuestionTable, RowsStandInTheOrderOfTheirIds) {
  for (std::size_t i = 0; i < kQuestionTable.size(); ++i)
    EXPECT_EQ(static_cast<std::size_t>(kQuestionTable[i].id), i) << kQuestionTable[i].prompt;
}

// The first prompt of the table that `document` does not list after the ones
// before it (each by its text without trailing blanks); empty when it lists
// them all in order.
std::string FirstNotListedInOrder(const std::string& document) {
  std::size_t from = 0;
  for (const QuestionRow& row : kQuestionTable) {
    std::string_view prompt = row.prompt;
    while (!prompt.empty() && prompt.front() == ' ') prompt.remove_prefix(1);
    while (!prompt.empty() && prompt.back() == ' ') prompt.remove_suffix(1);
    const std::size_t at = document.find(prompt, from);
    if (at == std::string::npos) return std::string(prompt);
    from = at + prompt.size();
  }
  return "";
}

// The part of `text` from the line `heading` to the next line that begins with
// `next_heading` (or to the end).
std::string Section(const std::string& text, std::string_view heading,
                    std::string_view next_heading) {
  const std::size_t start = text.find(std::string(heading) + "\n");
  if (start == std::string::npos) return "";
  const std::size_t end = text.find("\n" + std::string(next_heading), start + heading.size());
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

TEST(QuestionTable, TheManualPageListsEveryQuestionInTheTablesOrder) {
  const std::string page = testing::ReadFileBytes(SKEDWIZ_SOURCE_DIR "/docs/skedwiz.1");
  const std::string questions = Section(page, ".SH QUESTIONS", ".SH");
  ASSERT_NE(questions, "") << "no QUESTIONS section";
  EXPECT_EQ(FirstNotListedInOrder(questions), "");
}

// What the README's table of the questions shows in its "in the line" column
// for a question's row: the flag or the start of the field it fills; nothing
// for the questions whose answer stands in the line as typed.
std::string InTheLine(const QuestionRow& row) {
  switch (row.fill) {
    case FillRule::kFlagOnYes:
    case FillRule::kFlagOnNo:
    case FillRule::kFlagOnN:
      return "`" + std::string(row.flag) + "`";
    case FillRule::kLongDistance:
      return "`L>0`";
    case FillRule::kWait:
      return "`A=";
    case FillRule::kAttempts:
      return "`T=";
    case FillRule::kLevel:
      return "`E1=";
    default:
      return "";
  }
}

// An operator's guide that goes stale when a question is added or moved: the
// README's table names what each question fills, in the table's order.
TEST(QuestionTable, TheReadmeTellsWhatEachQuestionFillsInTheTablesOrder) {
  const std::string readme = testing::ReadFileBytes(SKEDWIZ_SOURCE_DIR "/README.md");
  const std::string guide =
      Section(readme, "## The questions, and what each answer makes the mailer do", "## ");
  ASSERT_NE(guide, "") << "no guide to the questions";
  std::size_t from = guide.find("| question |");
  ASSERT_NE(from, std::string::npos) << "no table of the questions";
  for (const QuestionRow& row : kQuestionTable) {
    const std::string shown = InTheLine(row);
    if (shown.empty()) continue;
    const std::size_t at = guide.find(shown, from);
    ASSERT_NE(at, std::string::npos) << row.prompt << ": " << shown << " not found in its place";
    from = at + shown.size();
  }
}

}  // namespace
}  // namespace skedwiz
