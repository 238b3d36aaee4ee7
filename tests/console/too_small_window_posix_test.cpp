// A terminal too small for the screen: the program lays out its message
// itself, broken between words at the window's width, never relying on the
// terminal's autowrap (the emulator here has it turned off), and shows the rows
// at the cursor below it, so a key wait is never invisible.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"

namespace skedwiz {
namespace {

using testing::DrawnConsole;
using testing::StartPromptWindow;

constexpr const char* kAutowrapOff = "\x1b[?7l";

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

struct Size {
  int rows;
  int columns;
};

// Every width from one that holds the longest word to one short of the
// screen's; the message's words read on whole from row to row.
TEST(TooSmallWindow, TheMessageIsBrokenBetweenWordsAtTheWindowsWidth) {
  for (const Size size :
       {Size{24, 79}, Size{20, 40}, Size{12, 25}, Size{23, 80}, Size{10, 17}, Size{12, 9}}) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    DrawnConsole console(size.rows, size.columns);
    console.oracle().Feed(kAutowrapOff);
    console.Draw();
    const std::string message = TooSmallMessage(size.rows, size.columns);
    std::vector<std::string> shown;
    for (int row = 1; row <= size.rows; ++row) {
      const std::string text = Trimmed(console.oracle().Row(row));
      if (text.empty()) break;
      EXPECT_LE(text.size(), static_cast<std::size_t>(size.columns)) << text;
      for (const std::string& word : Words(text)) shown.push_back(word);
    }
    EXPECT_EQ(shown, Words(message));
  }
}

TEST(TooSmallWindow, AWordLongerThanTheRowIsBrokenWhereTheRowEnds) {
  EXPECT_EQ(BreakBetweenWords("ab  cdefghij k", 4),
            (std::vector<std::string>{"ab", "cdef", "ghij", "k"}));
  EXPECT_EQ(BreakBetweenWords("one  two three", 9),
            (std::vector<std::string>{"one  two", "three"}));
  EXPECT_EQ(BreakBetweenWords("fits  as it is", 14), (std::vector<std::string>{"fits  as it is"}));
}

// Ctrl+C while the window is too small: "*Break*" and the key wait are shown
// under the message, so the operator sees why a key is awaited.
TEST(TooSmallWindow, TheKeyWaitIsShownInThePlainForm) {
  DrawnConsole console(10, 40);
  console.oracle().Feed(kAutowrapOff);
  StartPromptWindow(console);
  PrintText(console, "Days? Mon*Break*");
  PrintLine(console, "");
  PrintLine(console, "");
  PrintText(console, "Hit any key to return to system");
  console.Draw();
  const std::vector<std::string> expected = {
      "SKEDWIZ needs a terminal of at least",
      "80x24; this one is 40x10.",
      "",
      "Days? Mon*Break*",
      "Hit any key to return to system",
      "",
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Trimmed(console.oracle().Row(static_cast<int>(i) + 1)), expected[i]) << i + 1;
  EXPECT_EQ(console.oracle().CursorRow(), 5);
  EXPECT_EQ(console.oracle().CursorColumn(), 32);
}

// A failure report wider than the window reads on whole, its blanks kept
// where the row does not break.
TEST(TooSmallWindow, AFailureReportIsShownBrokenBetweenWords) {
  DrawnConsole console(12, 30);
  console.oracle().Feed(kAutowrapOff);
  StartPromptWindow(console);
  WidenScrollRegion(console);
  PrintLine(console, "");
  PrintLine(console, "Path not found in module SKEDWIZ  at address 1F3A:02C4");
  PrintLine(console, "");
  PrintText(console, "Hit any key to return to system");
  console.Draw();
  const std::vector<std::string> expected = {
      "SKEDWIZ needs a terminal of at",
      "least 80x24; this one is",
      "30x12.",
      "",
      "Path not found in module",
      "SKEDWIZ  at address 1F3A:02C4",
      "Hit any key to return to",
      "system",
  };
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Trimmed(console.oracle().Row(static_cast<int>(i) + 1)), expected[i]) << i + 1;
}

}  // namespace
}  // namespace skedwiz
