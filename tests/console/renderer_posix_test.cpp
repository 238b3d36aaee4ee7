// The screen drawn on terminals of three sizes: after every step an emulator fed
// with the program's bytes shows exactly the model, cell for cell, with the
// cursor where the model has it.
#include "console/renderer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "support/console_fixture.h"
#include "support/drawn_console.h"

namespace skedwiz {
namespace {

using testing::DrawnConsole;
using testing::StartPromptWindow;

// Checks drawing against an emulated terminal: a test changes the console's model through calls
// such as PrintText, PutCharacter and EraseBack, Draw sends the bytes for the change, and
// Difference compares emulator and model, an empty string meaning they agree. The fixture joins
// Draw and Difference in Step and repeats its tests at three terminal sizes, each test beginning
// with Banner. Model and terminal carry over from one step to the next within a test, so the order
// of calls matters. The tests outside the fixture cover resizing, giving the terminal back and the
// exact bytes sent.
struct TerminalSize {
  int rows;
  int columns;
};

// Columns are printed first, as in 80x25, though the struct and the DrawnConsole constructor take
// rows first.
void PrintTo(const TerminalSize& size, std::ostream* os) {
  *os << size.columns << "x" << size.rows;
}

const std::string kRule(79, '*');
const std::vector<std::string> kBannerLines = {
    "This program writes one event line at a time.",
    "Written by the SKEDWIZ contributors.",
    "Report problems to the people who gave you this copy.",
    "Free to use, copy and change.",
};

class DrawnScreen : public ::testing::TestWithParam<TerminalSize> {
 protected:
  DrawnConsole console_{GetParam().rows, GetParam().columns};

  Screen& screen() { return console_.screen(); }

  // A fatal assertion leaves only this function, not the test, so callers that must stop at the
  // first bad step wrap it in ASSERT_NO_FATAL_FAILURE.
  void Step(const std::string& what) {
    console_.Draw();
    const std::string difference = console_.Difference();
    ASSERT_EQ(difference, "") << "after " << what;
  }

  // What the console does for a typed key, a Backspace, an Enter.
  void Type(char byte) {
    PutCharacter(screen(), static_cast<unsigned char>(byte));
    Step(std::string("typing ") + byte);
  }
  void Backspace() {
    EraseBack(screen());
    Step("Backspace");
  }

  // The program's start: old output on the terminal, then the banner.
  void Banner() {
    std::string old;
    // 50 rows of 140 characters exceed the largest size tested, 43 rows of 132 columns, so stale
    // text fills the terminal at each size and any left behind shows up in Difference.
    for (int row = 0; row < 50; ++row) old += std::string(140, 'o') + "\r\n";
    console_.oracle().Feed(old);
    testing::DrawBanner(console_, kBannerLines, [this](const std::string& what) { Step(what); });
  }
};

TEST_P(DrawnScreen, BannerScrollsRowsOneToTwentyFourAndStays) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  EXPECT_EQ(console_.oracle().Row(19).substr(0, 80), kRule + " ");
  EXPECT_EQ(console_.oracle().Row(20).substr(0, 45), kBannerLines[0]);
  EXPECT_EQ(console_.oracle().Row(24), std::string(GetParam().columns, ' '));
}

TEST_P(DrawnScreen, TypingWrapsPastColumnEightyAndBackspaceCrossesBack) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  PrintText(console_, "Please type a long answer");
  PrintText(console_, "? ");
  Step("prompt");
  // The prompt takes 25 + 2 = 27 columns, so 53 letters fill columns 28 to 80 and the other 32
  // wrap onto the next row.
  for (int i = 0; i < 85; ++i) ASSERT_NO_FATAL_FAILURE(Type(static_cast<char>('a' + i % 26)));
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(Backspace());
  // 85 typed, 10 erased and 3 typed again leave 78 characters, exactly what the loop below erases
  // to get back to the end of the prompt.
  for (char byte : std::string("xyz")) ASSERT_NO_FATAL_FAILURE(Type(byte));
  // Esc: the whole answer goes, across the row edge, in one step.
  for (int i = 0; i < 78; ++i) EraseBack(screen());
  Step("Esc");
  ASSERT_NO_FATAL_FAILURE(Type('q'));
  LineEnd(screen());
  Step("Enter");
}

TEST_P(DrawnScreen, PromptEndingInColumnEightyWaitsThere) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  PrintText(console_, std::string(78, 'p'));
  PrintText(console_, "? ");
  Step("prompt to column 80");
  ASSERT_NO_FATAL_FAILURE(Type('1'));
  ASSERT_NO_FATAL_FAILURE(Backspace());
  ASSERT_NO_FATAL_FAILURE(Type('2'));
  LineEnd(screen());
  Step("Enter");
  PrintLine(console_, std::string(80, 'e'));
  Step("80 characters and a line end");
  PrintText(console_, "next");
  Step("next row");
}

TEST_P(DrawnScreen, PromptWindowScrollsAloneAlsoWhileTyping) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  // The prompt window ends at row 18, so 22 lines cannot fit and must scroll it, with the banner
  // below left in place.
  for (int i = 1; i <= 22; ++i) {
    PrintLine(console_, "line " + std::to_string(i));
    Step("line " + std::to_string(i));
  }
  PrintText(console_, "Answer at the foot");
  PrintText(console_, "? ");
  Step("prompt on row 18");
  // The prompt takes 20 columns, so 170 letters fill 60 cells, then 80, then 30: two wraps on the
  // window's last row, each scrolling it. The 100 erasures take those 30 and 70 more, stopping
  // with 10 letters left on the middle row.
  for (int i = 0; i < 170; ++i) ASSERT_NO_FATAL_FAILURE(Type(static_cast<char>('A' + i % 26)));
  for (int i = 0; i < 100; ++i) ASSERT_NO_FATAL_FAILURE(Backspace());
  LineEnd(screen());
  Step("Enter");
  ClearPromptArea(console_);
  Step("ClearPromptArea");
  ClearScreen(console_);
  Step("ClearScreen at the end");
}

TEST_P(DrawnScreen, FailureReportRunsDownAcrossTheBanner) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  MoveCursor(console_, 16, 1);
  PrintText(console_, "Add another event to your file ? ");
  Step("prompt");
  // Without this the report would scroll inside the prompt window and not reach the banner. From
  // row 16, 14 line ends run past row 25, so the widened region has to scroll as well.
  WidenScrollRegion(console_);
  for (int i = 1; i <= 14; ++i) {
    PrintLine(console_, "report line " + std::to_string(i));
    Step("report line " + std::to_string(i));
  }
  PrintText(console_, "Hit any key to return to system");
  Step("key wait");
}

TEST_P(DrawnScreen, EveryMixOfOperationsIsShownExactly) {
  ASSERT_NO_FATAL_FAILURE(Banner());
  std::mt19937 random(20240611u + static_cast<unsigned>(GetParam().rows));
  auto pick = [&](int low, int high) { return std::uniform_int_distribution(low, high)(random); };
  for (int step = 0; step < 1500; ++step) {
    // The limits below are running totals in percent: 0 to 29 types a character, 30 to 41 erases
    // one, and 71, being under 76, moves the cursor.
    const int what = pick(0, 99);
    const Screen& model = screen();
    if (what < 30) {
      PutCharacter(screen(), static_cast<Cell>(pick(0x20, 0x7E)));
    } else if (what < 42) {
      EraseBack(screen());
    } else if (what < 54) {
      PrintText(console_, std::string(static_cast<std::size_t>(pick(0, 90)),
                                      static_cast<char>(pick('a', 'z'))));
    } else if (what < 66) {
      PrintLine(console_, std::string(static_cast<std::size_t>(pick(0, 85)),
                                      static_cast<char>(pick('A', 'Z'))));
    } else if (what < 76) {
      MoveCursor(console_, pick(model.region_top, model.region_bottom), pick(1, 80));
    } else if (what < 84) {
      LineEnd(screen());
    } else if (what < 88) {
      ClearPromptArea(console_);
    } else if (what < 90) {
      ClearScreen(console_);
    } else if (what < 93) {
      // Picked before the bottom row because it is that row's lowest value; the window therefore
      // has at least one row.
      const int top = pick(1, 25);
      SetPromptWindow(console_, top, pick(top, 25));
    } else if (what < 95) {
      WidenScrollRegion(console_);
    } else {
      // Several steps before the next drawing.
      continue;
    }
    // One time in four the check is skipped, so the next Draw has to show the changes of several
    // operations at once.
    if (pick(0, 3) == 0) continue;
    ASSERT_NO_FATAL_FAILURE(Step("step " + std::to_string(step)));
  }
}

// The sizes are the model's own 25 rows, one row fewer, which is the smallest height accepted, and
// a terminal larger than the model in both directions.
INSTANTIATE_TEST_SUITE_P(Sizes, DrawnScreen,
                         ::testing::Values(TerminalSize{25, 80}, TerminalSize{24, 80},
                                           TerminalSize{43, 132}));

TEST(DrawnScreenResize, TooSmallShowsTheSizesAndGrowingRedrawsEverything) {
  DrawnConsole console(25, 80);
  ClearScreen(console);
  MoveCursor(console, 20, 1);
  PrintLine(console, kRule);
  SetPromptWindow(console, testing::kPromptTop, testing::kPromptBottom);
  PrintText(console, "Enter the day? ");
  console.Draw();
  ASSERT_EQ(console.Difference(), "");
  console.Resize(20, 70);
  console.Draw();
  EXPECT_EQ(console.oracle().Row(1).substr(0, 62),
            "SKEDWIZ needs a terminal of at least 80x24; this one is 70x20.");
  // The model still takes text while the size message covers the screen; the check after growing
  // to 24x80 requires that text to be shown.
  PrintText(console, "typed while too small");
  console.Draw();
  console.Resize(24, 80);
  console.Draw();
  EXPECT_EQ(console.Difference(), "");
  console.Resize(43, 132);
  console.Draw();
  EXPECT_EQ(console.Difference(), "");
  PrintLine(console, "and on");
  console.Draw();
  EXPECT_EQ(console.Difference(), "");
}

TEST(DrawnScreenRestore, ScrollRegionResetAndCursorBackWhereTheModelHasIt) {
  DrawnConsole console(25, 80);
  StartPromptWindow(console);
  PrintText(console, "done");
  console.Draw();
  console.Close();
  const std::string output = console.output();
  // The last reset is the one Close sends. Resetting the scroll region homes the cursor on such
  // terminals, so the cursor move has to follow it: "done" began in column 1 of row 3, which
  // leaves the cursor in column 5.
  const std::size_t reset = output.rfind("\x1b[r");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_EQ(output.substr(reset), "\x1b[r\x1b[3;5H\x1b[?25h");
  EXPECT_EQ(console.oracle().CursorRow(), 3);
  EXPECT_EQ(console.oracle().CursorColumn(), 5);
  // Once given back, nothing more is drawn.
  PrintText(console, "late");
  console.Close();
  EXPECT_EQ(console.output().substr(reset), "\x1b[r\x1b[3;5H\x1b[?25h");
}

// Exact bytes for the steps that happen at every key.
struct BytesCase {
  const char* what;
  std::string expected;
};

TEST(DrawnScreenBytes, EchoBackspaceAndLineEndUseTheTerminalsOwnMoves) {
  DrawnConsole console(25, 80);
  StartPromptWindow(console);
  PrintText(console, "Days? ");
  console.Draw();
  PutCharacter(console.screen(), 'M');
  console.Draw();
  EXPECT_EQ(console.output().substr(console.output().size() - 1), "M");
  const std::size_t before = console.output().size();
  EraseBack(console.screen());
  console.Draw();
  EXPECT_EQ(console.output().substr(before), "\b \b");
  const std::size_t at_row = console.output().size();
  LineEnd(console.screen());
  console.Draw();
  EXPECT_EQ(console.output().substr(at_row), "\r\n");
  MoveCursor(console, 18, 1);
  PrintText(console, "x");
  console.Draw();
  const std::size_t at_foot = console.output().size();
  LineEnd(console.screen());
  console.Draw();
  // On the window's last row the same CR LF scrolls the window.
  EXPECT_EQ(console.output().substr(at_foot), "\r\n");
  EXPECT_EQ(console.Difference(), "");
}

TEST(DrawnScreenBytes, ClearingTheWholeScreenIsOneErase) {
  DrawnConsole console(25, 80);
  console.Draw();
  const std::size_t before = console.output().size();
  ClearScreen(console);  // rows 1 to 24, then row 25: one erase to the end of the screen
  console.Draw();
  const std::string step = console.output().substr(before);
  EXPECT_EQ(step.substr(step.size() - 3), "\x1b[J") << step;
  // Clearing prints no text, so an M here could only end a control sequence such as delete line;
  // the next check rules out erasing row by row.
  EXPECT_EQ(step.find('M'), std::string::npos) << step;
  EXPECT_EQ(step.find("\x1b[2K"), std::string::npos) << step;
  EXPECT_EQ(console.Difference(), "");
}

}  // namespace
}  // namespace skedwiz
