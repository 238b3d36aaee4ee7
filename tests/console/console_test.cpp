/*
 * Checks how the console lays out printed text, asks questions and refuses bad answers, along with
 * a few small text helpers. Each console test gives its whole input to the constructor, makes the
 * calls, then compares rows, cursor and returned values; rows and columns count from 1. Input is
 * consumed in order across successive questions, so one string may hold a refused answer, its
 * replacement and the answer to the next question. Tests of editing keys pass kTypedKeys, under
 * which bytes such as 0x7f edit the answer. An interrupted question ends in a thrown Interruption
 * rather than a return value.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/console_fixture.h"

namespace skedwiz {
namespace {

using testing::PromptWindowConsole;
using testing::TypedConsole;

// The row of stars and the four texts take five rows, 19 to 23. Drawing also leaves the cursor at
// row 3, column 1, so what a test prints next starts above the banner.
void WriteBanner(Console& console) {
  testing::DrawBanner(console, {"one", "two", "three", "four"});
}

TEST(Console, BannerEndsOnRows19To23AfterTheScrollOfRows1To24) {
  TypedConsole console("");
  WriteBanner(console);
  EXPECT_EQ(console.Row(19), std::string(79, '*'));
  EXPECT_EQ(console.Row(20), "one");
  EXPECT_EQ(console.Row(23), "four");
  EXPECT_EQ(console.Row(24), "");
  EXPECT_EQ(console.Row(25), "");
  EXPECT_EQ(console.screen().row, 3);
  EXPECT_EQ(console.screen().column, 1);
}

TEST(Console, PromptWindowScrollsWithoutTouchingTheBanner) {
  TypedConsole console("");
  WriteBanner(console);
  for (int i = 1; i <= 20; ++i) PrintLine(console, "line " + std::to_string(i));
  EXPECT_EQ(console.Row(1), "");
  EXPECT_EQ(console.Row(2), "");
  EXPECT_EQ(console.Row(3), "line 6");
  EXPECT_EQ(console.Row(17), "line 20");
  EXPECT_EQ(console.Row(18), "");
  EXPECT_EQ(console.Row(19), std::string(79, '*'));
  EXPECT_EQ(console.Row(23), "four");
}

TEST(Console, ClearScreenInsideThePromptWindowLeavesTheBanner) {
  TypedConsole console("");
  WriteBanner(console);
  PrintLine(console, "question");
  ClearScreen(console);
  EXPECT_EQ(console.Row(3), "");
  EXPECT_EQ(console.Row(20), "one");
  // Clearing homes the cursor to the top of the window, row 3, not to row 1 of the screen.
  EXPECT_EQ(console.screen().row, 3);
  EXPECT_EQ(console.screen().column, 1);
}

TEST(Console, PrintTextKeepsAnItemThatDoesNotFitWhole) {
  PromptWindowConsole console("");
  // Ten characters from column 75 would run to column 84, so the whole item moves to row 6 and the
  // cursor ends in column 11.
  MoveCursor(console, 5, 75);
  PrintText(console, "0123456789");
  EXPECT_EQ(console.Row(5), "");
  EXPECT_EQ(console.Row(6), "0123456789");
  PrintText(console, "");
  EXPECT_EQ(console.screen().column, 11);
  MoveCursor(console, 8, 1);
  // An item longer than a row cannot be kept whole by moving it: 85 characters split into 80 and
  // 5.
  PrintText(console, std::string(85, 'w'));
  EXPECT_EQ(console.Row(8), std::string(80, 'w'));
  EXPECT_EQ(console.Row(9), "wwwww");
}

TEST(Console, PrintLineOfEightyLeavesNoEmptyRow) {
  PromptWindowConsole console("");
  // Exactly 80 characters fill the row, and the line end must not add a second row break. An empty
  // line, by contrast, does use up a row.
  PrintLine(console, std::string(80, 'e'));
  PrintLine(console, "next");
  EXPECT_EQ(console.Row(3), std::string(80, 'e'));
  EXPECT_EQ(console.Row(4), "next");
  PrintLine(console, "");
  PrintLine(console, "after empty");
  EXPECT_EQ(console.Row(5), "");
  EXPECT_EQ(console.Row(6), "after empty");
}

TEST(Console, AskTextShowsPromptQuestionMarkAndAnswer) {
  PromptWindowConsole console("  abc  \n");
  EXPECT_EQ(AskText(console, "Name", QuestionMark::kShown), "abc");
  // Three spaces follow the question mark: one from the prompt and two typed. The echo keeps them,
  // while the returned answer is trimmed at both ends.
  EXPECT_EQ(console.Row(3), "Name?   abc");
  EXPECT_EQ(console.screen().row, 4);
  EXPECT_EQ(console.screen().column, 1);
}

TEST(Console, RefusedAnswerShowsEmptyRowMessageAndTheSamePromptAgain) {
  // The comma makes the first line a refused answer, so the second line is read for the same
  // question.
  PromptWindowConsole console("y,n\nY\n");
  EXPECT_EQ(AskText(console, "Go on (y,n)", QuestionMark::kShown), "Y");
  EXPECT_EQ(console.Row(3), "Go on (y,n)? y,n");
  EXPECT_EQ(console.Row(4), "");
  EXPECT_EQ(console.Row(5), "Redo from start");
  EXPECT_EQ(console.Row(6), "Note: a comma needs double quotes around the whole answer.");
  EXPECT_EQ(console.Row(7), "Go on (y,n)? Y");
  EXPECT_EQ(console.screen().row, 8);
}

struct BadIntegerCase {
  const char* keys;
  // The last entry is the prompt asked again with the accepted 7, so the list also fixes how many
  // rows the refusal takes.
  std::vector<std::string> rows;  // rows 3.. as shown
};

class BadInteger : public ::testing::TestWithParam<BadIntegerCase> {};

TEST_P(BadInteger, IsAskedAgainWithItsMessageRows) {
  PromptWindowConsole console(GetParam().keys);
  EXPECT_EQ(AskInteger(console, "Count", QuestionMark::kNone), 7);
  const std::vector<std::string>& rows = GetParam().rows;
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(console.Row(3 + static_cast<int>(i)), rows[i]) << "row " << 3 + i;
}

// A number out of range gets an extra row, Overflow or, with a type mark, Type mismatch, before
// the request to redo. The other refusals go straight to that request, so their second prompt
// stands one row higher.
INSTANTIATE_TEST_SUITE_P(
    Layouts, BadInteger,
    ::testing::Values(
        BadIntegerCase{
            "40000\n7\n",
            {"Count40000", "", "Overflow", "Redo from start",
             "Note: the number is too large: it must lie in -32768 to 32767.", "Count7"}},
        BadIntegerCase{
            "-40000\n7\n",
            {"Count-40000", "", "Overflow", "Redo from start",
             "Note: the number is too large: it must lie in -32768 to 32767.", "Count7"}},
        BadIntegerCase{"40000%\n7\n",
                       {"Count40000%", "", "Type mismatch", "Redo from start",
                        "Note: the type mark after the number does not fit its value.", "Count7"}},
        BadIntegerCase{
            "abc\n7\n",
            {"Countabc", "", "Redo from start", "Note: a number was expected.", "Count7"}},
        BadIntegerCase{"12,\n7\n",
                       {"Count12,", "", "Redo from start",
                        "Note: one number was expected here, with no comma.", "Count7"}}));

TEST(Console, AskIntegerPairGivesBothInTheOrderTyped) {
  // A space alone does not separate the numbers, so the first line is refused; spaces around the
  // comma are accepted.
  PromptWindowConsole console("2 10\n 2 , 10 \n");
  const auto [first, second] = AskIntegerPair(console, "Attempts", QuestionMark::kShown);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(second, 10);
  EXPECT_EQ(console.Row(5), "Redo from start");
  EXPECT_EQ(console.Row(6), "Note: two numbers joined by a comma were expected (as in 2,10).");
}

TEST(Console, AnswerWrapsPastColumnEightyAndBackspaceGoesBackAcrossTheRow) {
  // The prompt ends in column 78: the answer wraps after two characters.
  const std::string prompt(76, 'p');
  // Typing puts a and b in columns 79 and 80 and c and d on row 4. Three backspaces leave only a,
  // so X lands in column 80 and Y wraps to row 4.
  PromptWindowConsole console("abcd\x7f\x7f\x7fXY\n", testing::kTypedKeys);
  EXPECT_EQ(AskText(console, prompt, QuestionMark::kShown), "aXY");
  EXPECT_EQ(console.Row(3), prompt + "? aX");
  EXPECT_EQ(console.Row(4), "Y");
  EXPECT_EQ(console.screen().row, 5);
}

TEST(Console, AnswerEndingInColumnEightyLeavesNoEmptyRow) {
  // 77 prompt characters and 3 typed ones end exactly in column 80; the next question must stand
  // on row 4, not row 5.
  const std::string prompt(77, 'p');
  PromptWindowConsole console("abc\nnext\n");
  EXPECT_EQ(AskText(console, prompt, QuestionMark::kNone), "abc");
  EXPECT_EQ(AskText(console, "", QuestionMark::kNone), "next");
  EXPECT_EQ(console.Row(3), prompt + "abc");
  EXPECT_EQ(console.Row(4), "next");
}

TEST(Console, EscAndCtrlUEraseEverythingTypedSoFar) {
  // The literal is split after \x7f because the a of "again" is a hex digit and would be read as
  // part of the escape.
  PromptWindowConsole console(
      "wrong\x1b\x7f"
      "again\x15"
      "right\n",
      testing::kTypedKeys);
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "right");
  EXPECT_EQ(console.Row(3), "Qright");
}

TEST(Console, AnswerLineHoldsAtMost255Characters) {
  // The last 45 characters are dropped, yet Enter still ends the line.
  PromptWindowConsole console(std::string(300, 'k') + "\n", testing::kTypedKeys);
  EXPECT_EQ(AskText(console, "", QuestionMark::kNone), std::string(255, 'k'));
}

TEST(Console, CtrlCWritesBreakRightAfterTheTypedTextAndInterrupts) {
  PromptWindowConsole console(
      "ab\x03"
      "cd\n",
      testing::kTypedKeys);
  try {
    AskText(console, "Q? ", QuestionMark::kNone);
    FAIL() << "no interruption";
  } catch (const Interruption& interruption) {
    EXPECT_EQ(interruption.cause, Interruption::Cause::kBreak);
  }
  // The c and d after Ctrl-C are not echoed.
  EXPECT_EQ(console.Row(3), "Q? ab*Break*");
}

TEST(Console, EndOfInputWhileAnAnswerIsAwaitedInterrupts) {
  // The first question uses up all the input, so the second finds nothing at all, not even an
  // unfinished line.
  PromptWindowConsole console("first\n");
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "first");
  try {
    AskText(console, "Q", QuestionMark::kNone);
    FAIL() << "no interruption";
  } catch (const Interruption& interruption) {
    EXPECT_EQ(interruption.cause, Interruption::Cause::kEndOfInput);
  }
}

TEST(Console, LastAnswerWithoutItsNewlineStillCounts) {
  PromptWindowConsole console("tail");
  EXPECT_EQ(AskText(console, "Q", QuestionMark::kNone), "tail");
}

TEST(TextRules, IsYes) {
  for (const char* yes : {"y", "Y"}) EXPECT_TRUE(IsYes(yes)) << yes;
  // Only the single letter counts: a longer word or a leading space is not trimmed or shortened
  // into a yes.
  for (const char* no : {"yes", "n", "", " y", "YY"}) EXPECT_FALSE(IsYes(no)) << no;
}

TEST(TextRules, UpperCaseChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCase("tic"), "TIC");
  // The brace directly follows z in ASCII, so it catches a range check that is one too wide.
  EXPECT_EQ(UpperCase("t1c,!-z{"), "T1C,!-Z{");
  EXPECT_EQ(UpperCase("\xe9\xe0"), "\xe9\xe0");
}

TEST(TextRules, NumberText) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {120, "120"}, {32767, "32767"}, {-32768, "-32768"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(NumberText(n), text);
}

TEST(TextRules, RepeatCharRepeatsItsCharacter) {
  EXPECT_EQ(RepeatChar(79, '*'), std::string(79, '*'));
  EXPECT_EQ(RepeatChar(1, 'a'), "a");
  EXPECT_EQ(RepeatChar(0, 'x'), "");
  // A negative count gives an empty string; converted unchecked to an unsigned size it would be
  // enormous.
  EXPECT_EQ(RepeatChar(-3, 'x'), "");
}

// Up and F1 leave a question only where the asking lets them; elsewhere Up
// beeps, F1 is ignored as other function keys are, and the answer goes on.
TEST(Console, UpAndF1LeaveAQuestionOnlyWhereTheAskingLetsThem) {
  // Up, F1, y and Enter go to the first question, the next Up to the second, and 4 with F1 in its
  // other encoding to the third.
  PromptWindowConsole console(
      "\x1b[A\x1bOPy\r\x1b[A"
      "4\x1b[11~",
      testing::kTypedKeys);
  const AskedLine first = AskAnswer(console, "First", QuestionMark::kShown, Wanted::kText, {});
  EXPECT_EQ(first.end, AskEnd::kAnswered);
  EXPECT_EQ(first.text, "y");
  AnswerLineKeys keys;
  keys.up = UpKey::kLeaves;
  EXPECT_EQ(AskAnswer(console, "Second", QuestionMark::kShown, Wanted::kInteger, keys).end,
            AskEnd::kUp);
  keys.help = HelpKey::kLeaves;
  const AskedLine helped =
      AskAnswer(console, "Third", QuestionMark::kShown, Wanted::kInteger, keys);
  EXPECT_EQ(helped.end, AskEnd::kHelp);
  // The text typed before F1 is handed back in line, though the question was not answered.
  EXPECT_EQ(helped.line, "4");
  // F1 ends the row: what comes next stands below it.
  EXPECT_EQ(console.Row(4), "Second? Third? 4");
  EXPECT_EQ(console.screen().row, 5);
}

// An answer line opens with the text given, ready to edit; a question shown
// as answered reads as if that had been typed.
TEST(Console, AnAnswerLineOpensWithTheTextGivenAndAnAnsweredQuestionIsShownAsTyped) {
  // Backspace turns the opening 2,10 into 2,1 and the 5 makes it 2,15. The literal is split
  // because 5 is a hex digit.
  PromptWindowConsole console(
      "\x7f"
      "5\r",
      testing::kTypedKeys);
  PrintAnswered(console, "First", QuestionMark::kShown, " two words ");
  AnswerLineKeys keys;
  keys.in_line = "2,10";
  const AskedLine pair =
      AskAnswer(console, "Pair", QuestionMark::kShown, Wanted::kIntegerPair, keys);
  EXPECT_EQ(pair.first, 2);
  EXPECT_EQ(pair.second, 15);
  EXPECT_EQ(pair.line, "2,15");
  EXPECT_EQ(console.Row(3), "First?  two words");
  EXPECT_EQ(console.Row(4), "Pair? 2,15");
}

// Tab puts the recalled answer into an empty line only: on a line that holds
// text, or with nothing to recall, it beeps and changes nothing.
TEST(Console, TabRecallsIntoAnEmptyLineOnly) {
  struct Case {
    std::string keys;
    std::optional<std::string> recalled;
    std::string line;
  };
  // The second Tab in the Mon case finds the line already filled, so the recalled text is not
  // inserted twice.
  const Case cases[] = {
      {"\t\r", "Tue|Thu", "Tue|Thu"}, {"\t\t\r", "Mon", "Mon"}, {"x\t\r", "Tue|Thu", "x"},
      {"\t\r", std::nullopt, ""},     {"\tx\r", "", "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Shown(c.keys));
    PromptWindowConsole console(c.keys, testing::kTypedKeys);
    AnswerLineKeys keys;
    keys.recalled = c.recalled;
    EXPECT_EQ(AskAnswer(console, "Days", QuestionMark::kNone, Wanted::kText, keys).line, c.line);
  }
}

// Lines of text know neither key: a tab or F1's bytes refuse the line.
TEST(Console, LinesOfTextRefuseATabAndF1) {
  // Both keys are enabled below, yet the first two lines are refused and only the third answers.
  PromptWindowConsole console("\tMon\n\x1bOP\nMon\n", testing::kUtf8Text);
  AnswerLineKeys keys;
  keys.recalled = "Tue";
  keys.help = HelpKey::kLeaves;
  const AskedLine asked = AskAnswer(console, "Days", QuestionMark::kNone, Wanted::kText, keys);
  EXPECT_EQ(asked.end, AskEnd::kAnswered);
  EXPECT_EQ(asked.text, "Mon");
  EXPECT_EQ(console.Row(5), "Redo from start");
}

TEST(Console, UpAtAQuestionOutsideAnEventIsRefused) {
  // AskText takes no key settings, so Up cannot leave the question and the letters after it form
  // the answer.
  PromptWindowConsole console("\x1b[Ano\r", testing::kTypedKeys);
  EXPECT_EQ(AskText(console, "Folder", QuestionMark::kNone), "no");
}

}  // namespace
}  // namespace skedwiz
