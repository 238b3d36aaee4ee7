// The too-small window's plain form with characters of several bytes: rows are
// as wide as the window in characters, and no character is ever split between
// two rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/characters.h"
#include "console/console.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"

namespace skedwiz {
namespace {

using testing::DrawnConsole;
using testing::StartPromptWindow;

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool IsWholeUtf8(std::string_view text) {
  while (!text.empty()) {
    const Utf8Character next = FirstCharacter(text);
    if (!next.valid) return false;
    text.remove_prefix(next.length);
  }
  return true;
}

struct BreakCase {
  std::string text;
  int width;
  std::vector<std::string> rows;
};

TEST(TooSmallCharacters, RowsAreCountedInCharactersAndNoCharacterIsSplit) {
  const std::vector<BreakCase> cases = {
      {"été à Zürich", 6, {"été à", "Zürich"}}, {"été à Zürich", 5, {"été à", "Züric", "h"}},
      {"ÉÉÉÉÉÉÉ", 3, {"ÉÉÉ", "ÉÉÉ", "É"}},      {"Дни недели", 10, {"Дни недели"}},
      {"Дни недели", 9, {"Дни", "недели"}},     {"a€€€€b", 4, {"a€€€", "€b"}},
      {"𐍈𐍈𐍈 x", 2, {"𐍈𐍈", "𐍈", "x"}},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.text + " at " + std::to_string(c.width));
    const std::vector<std::string> rows = BreakBetweenWords(c.text, c.width);
    EXPECT_EQ(rows, c.rows);
    for (const std::string& row : rows) {
      EXPECT_TRUE(IsWholeUtf8(row)) << row;
      EXPECT_LE(CharacterCount(row), static_cast<std::size_t>(c.width)) << row;
    }
  }
}

// What a terminal of that width shows: the answer read on whole, character
// for character, none of it cut off or shown as something else.
TEST(TooSmallCharacters, AnAnswerInUtf8IsShownWholeOnANarrowTerminal) {
  DrawnConsole console(10, 12);
  console.oracle().Feed("\x1b[?7l");
  StartPromptWindow(console);
  PrintText(console, "Días: Mañana Sábado éééééééééééééé");
  console.Draw();
  std::string shown;
  for (int row = 1; row <= 10; ++row) {
    const std::string text = Trimmed(console.oracle().Row(row));
    EXPECT_LE(CharacterCount(text), 12u) << text;
    shown += text + "|";
  }
  EXPECT_NE(shown.find("|Días: Mañana|Sábado|éééééééééééé|éé|"), std::string::npos) << shown;
}

}  // namespace
}  // namespace skedwiz
