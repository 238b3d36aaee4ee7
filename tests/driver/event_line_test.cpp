/*
 * Checks how the five texts of an event line become one string and how that string is laid out on
 * an 80-column screen. The joining is tested on the string alone, with exact blank counts. The
 * display is tested by running ShowEventLine on a fresh console and reading back its rows and the
 * cursor. The long-line cases also pass through EventLineText first, so that their length is
 * confirmed before the row breaks are judged.
 */
#include "driver/event_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "driver/main_flow.h"
#include "support/console_fixture.h"

namespace skedwiz {
namespace {

const std::string kElevenBlanks(11, ' ');

struct TextCase {
  // Also used as the suffix of the generated test name, so GoogleTest needs it unique and made of
  // letters, digits or underscores.
  const char* name;
  EventLine line;
  std::string text;
};

// GoogleTest finds this overload by the argument's type and prints the name in place of the raw
// bytes of the struct.
void PrintTo(const TextCase& param, std::ostream* out) {
  *out << param.name;
}

class EventLineTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(EventLineTextTest, JoinsTheFiveTextsWithSingleBlanks) {
  EXPECT_EQ(EventLineText(GetParam().line), GetParam().text);
}

// An empty field still gets its separator: eleven blanks of flags between two separators and no
// tags give 13 blanks, and four empty fields after "Event" leave four.
INSTANTIATE_TEST_SUITE_P(
    Lines, EventLineTextTest,
    ::testing::Values(
        TextCase{"ThirteenBlanksAfterTheTimeWindow",
                 {"Event", "Tue|Thu", "22:00 23:30", kElevenBlanks, ""},
                 "Event Tue|Thu 22:00 23:30" + std::string(13, ' ')},
        TextCase{"TagsStandTwoBlanksAfterTheFlags",
                 {"Event", "All", "00:00 06:00", "B  T=3,5" + std::string(9, ' '), " E1=100"},
                 "Event All 00:00 06:00 B  T=3,5" + std::string(9, ' ') + "  E1=100"},
        TextCase{"EmptyFieldsLeaveTheirSeparators", {"Event", "", "", "", ""}, "Event    "},
        TextCase{"NothingIsTrimmed",
                 {"Event", " Mon ", " 01:00 02:00 ", " F ", " E2=7 "},
                 "Event  Mon   01:00 02:00   F   E2=7 "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowEventLine, ShowsTheLineUnderItsHeading) {
  testing::PromptWindowConsole console("");
  ShowEventLine(console, {"Event", "Tue|Thu", "22:00 23:30", kElevenBlanks, " E1=100"});
  EXPECT_EQ(console.Row(3), "This is what the event line looks like:");
  // The tags bring a blank of their own, so 14 blanks stand before E1: 1 + 11 + 1 + 1.
  EXPECT_EQ(console.Row(4), "Event Tue|Thu 22:00 23:30" + std::string(13, ' ') + " E1=100");
  EXPECT_EQ(console.Row(5), "");
  EXPECT_EQ(console.screen().row, 5);
  EXPECT_EQ(console.screen().column, 1);
}

// A 200-character line: a field or separating blank that does not fit into the
// rest of a row starts the next row; only a field longer than a row wraps inside.
struct LongLineCase {
  const char* name;
  EventLine line;
  std::vector<std::string> rows;  // rows 4 onwards, trailing blanks dropped
};

void PrintTo(const LongLineCase& param, std::ostream* out) {
  *out << param.name;
}

class ShowLongEventLineTest : public ::testing::TestWithParam<LongLineCase> {};

TEST_P(ShowLongEventLineTest, BreaksTheRowsBetweenFields) {
  const LongLineCase& param = GetParam();
  ASSERT_EQ(EventLineText(param.line).size(), 200u);
  testing::PromptWindowConsole console("");
  ShowEventLine(console, param.line);
  EXPECT_EQ(console.Row(3), "This is what the event line looks like:");
  for (std::size_t i = 0; i < param.rows.size(); ++i)
    EXPECT_EQ(console.Row(4 + static_cast<int>(i)), param.rows[i]) << "row " << 4 + i;
  // Both cases fill three rows, 4 to 6, so the cursor must rest at the start of row 7.
  const int next_row = 4 + static_cast<int>(param.rows.size());
  EXPECT_EQ(console.Row(next_row), "");
  EXPECT_EQ(console.screen().row, next_row);
  EXPECT_EQ(console.screen().column, 1);
}

const std::string kAllDays = "Mon|Tue|Wed|Thu|Fri|Sat|Sun";
const std::string kFlags74(74, 'f');
const std::string kTags79 = " " + std::string(78, 'e');
const std::string kFlags53(53, 'f');
const std::string kTags120 = " " + std::string(119, 'e');

// In the first case the row holds 46 characters before the flags, and 74 more do not fit. In the
// second, 26 + 53 makes 79, the separator takes column 80, and the 120 characters of tags split
// into 80 and 40.
INSTANTIATE_TEST_SUITE_P(
    Lines, ShowLongEventLineTest,
    ::testing::Values(LongLineCase{"EachFieldOnTheRowItFits",
                                   {"Event", kAllDays, "22:00 23:30", kFlags74, kTags79},
                                   {"Event " + kAllDays + " 22:00 23:30", kFlags74, kTags79}},
                      LongLineCase{"AFieldLongerThanARowWrapsInsideItself",
                                   {"Event", "Tue|Thu", "22:00 23:30", kFlags53, kTags120},
                                   {"Event Tue|Thu 22:00 23:30 " + kFlags53, kTags120.substr(0, 80),
                                    kTags120.substr(80)}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skedwiz
