/*
 * Checks the screen model by itself, with no terminal: text, line ends and erases are applied to a
 * Screen, then its cursor and rows are read back. Each test builds its own Screen, so no state
 * passes between them. Much turns on pending_wrap: a byte written in column 80 leaves the cursor
 * there with the flag set, and the next byte, line end or erase decides what becomes of it. Tests
 * of scrolling set the region first and then place the cursor inside it.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace skedwiz {
namespace {

// For a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text is
// erased and "" comes back. Written trailing spaces cannot be told from untouched cells.
std::string Trimmed(const Screen& screen, int row) {
  std::string text = RowText(screen, row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

TEST(Screen, EightyBytesAndALineEndFillExactlyOneRow) {
  Screen screen;
  WriteText(screen, std::string(80, 'x'));
  EXPECT_EQ(screen.row, 1);
  EXPECT_EQ(screen.column, 80);
  EXPECT_TRUE(screen.pending_wrap);
  // The line end replaces the waiting wrap. If both took effect, the cursor would be on row 3 and
  // a blank row would follow every full line.
  LineEnd(screen);
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen.column, 1);
  WriteText(screen, "next");
  EXPECT_EQ(Trimmed(screen, 1), std::string(80, 'x'));
  EXPECT_EQ(Trimmed(screen, 2), "next");
}

TEST(Screen, ByteAfterColumnEightyWrapsToTheNextRow) {
  Screen screen;
  WriteText(screen, std::string(85, 'y'));
  EXPECT_EQ(Trimmed(screen, 1), std::string(80, 'y'));
  EXPECT_EQ(Trimmed(screen, 2), "yyyyy");
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen.column, 6);
  EXPECT_FALSE(screen.pending_wrap);
}

TEST(Screen, LineEndOnTheRegionsLastRowScrollsOnlyTheRegion) {
  Screen screen;
  for (int row = 1; row <= kScreenRows; ++row) {
    MoveTo(screen, row, 1);
    // Each row carries its own number, so after the scroll its text tells where it came from.
    WriteText(screen, "row " + std::to_string(row));
  }
  SetScrollRegion(screen, 3, 18);
  // Column 5, so that the return to column 1 can be seen.
  MoveTo(screen, 18, 5);
  LineEnd(screen);
  EXPECT_EQ(screen.row, 18);
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(Trimmed(screen, 1), "row 1");
  EXPECT_EQ(Trimmed(screen, 2), "row 2");
  // Row 3's old text is lost and rows 4 to 18 each move up by one.
  EXPECT_EQ(Trimmed(screen, 3), "row 4");
  EXPECT_EQ(Trimmed(screen, 17), "row 18");
  EXPECT_EQ(Trimmed(screen, 18), "");
  for (int row = 19; row <= kScreenRows; ++row)
    EXPECT_EQ(Trimmed(screen, row), "row " + std::to_string(row));
}

TEST(Screen, PendingWrapOnTheRegionsLastRowScrollsOnceForAByteAfterIt) {
  Screen screen;
  SetScrollRegion(screen, 3, 18);
  MoveTo(screen, 18, 1);
  WriteText(screen, std::string(80, 'a'));
  EXPECT_EQ(screen.row, 18);
  WriteText(screen, "b");
  // One scroll puts the full row on 17; a second would have put it on 16.
  EXPECT_EQ(Trimmed(screen, 17), std::string(80, 'a'));
  EXPECT_EQ(Trimmed(screen, 18), "b");
}

struct FitCase {
  int column;
  bool pending_wrap;
  std::size_t length;
  bool line_end;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << "column " << c.column << (c.pending_wrap ? " waiting" : "") << ", length " << c.length;
}

class FitRule : public ::testing::TestWithParam<FitCase> {};

// The room is 81 less the column, or 0 while a wrap is waiting; a longer text gets a line end
// first. From column 75 the room is 6, so length 10 moves down and length 6 stays. Column 1 is the
// exception: a new row would give no more room, so 85 bytes simply wrap.
TEST_P(FitRule, MakesALineEndOnlyWhenTheTextDoesNotFitTheRestOfTheRow) {
  const FitCase& c = GetParam();
  Screen screen;
  MoveTo(screen, 5, c.column);
  screen.pending_wrap = c.pending_wrap;
  EXPECT_EQ(FitLineEnd(screen, c.length), c.line_end);
  EXPECT_EQ(screen.row, c.line_end ? 6 : 5);
}

INSTANTIATE_TEST_SUITE_P(Cases, FitRule,
                         ::testing::Values(FitCase{75, false, 10, true},  // room 6
                                           FitCase{75, false, 6, false},  // exactly fits
                                           FitCase{1, false, 85, false},  // column 1: wraps
                                           FitCase{1, false, 80, false},
                                           FitCase{2, false, 80, true},
                                           FitCase{80, true, 1, true},   // room 0
                                           FitCase{80, true, 0, false},  // empty text
                                           FitCase{80, false, 1, false}));

TEST(Screen, EraseBackGoesBackAcrossTheRowEdge) {
  Screen screen;
  MoveTo(screen, 4, 78);
  WriteText(screen, "abcd");  // c at 80, d at row 5 column 1
  EraseBack(screen);
  EXPECT_EQ(screen.row, 5);
  EXPECT_EQ(screen.column, 1);
  // The cursor stands in column 1, so this erase takes the 'c' in column 80 of the row above. No
  // wrap is left waiting, which is why the 'z' below lands in that same cell.
  EraseBack(screen);
  EXPECT_EQ(screen.row, 4);
  EXPECT_EQ(screen.column, 80);
  EXPECT_FALSE(screen.pending_wrap);
  EXPECT_EQ(Trimmed(screen, 4), std::string(77, ' ') + "ab");
  WriteText(screen, "z");
  EXPECT_TRUE(screen.pending_wrap);
  EXPECT_EQ(Trimmed(screen, 4), std::string(77, ' ') + "abz");
}

TEST(Screen, EraseBackNeverLeavesTheTopOfTheScrollRegion) {
  Screen screen;
  MoveTo(screen, 1, 80);
  PutCharacter(screen, 'k');  // outside the region: must stay
  SetScrollRegion(screen, 2, 2);
  MoveTo(screen, 2, 1);
  WriteText(screen, std::string(81, 'a'));  // the first 80 scroll out of the region
  EraseBack(screen);
  // The first erase took the only 'a' left on row 2. This one has nowhere to go inside the region;
  // crossing the edge would blank the 'k' above.
  EraseBack(screen);
  EXPECT_EQ(screen.row, 2);
  EXPECT_EQ(screen.column, 1);
  EXPECT_EQ(Trimmed(screen, 1), std::string(79, ' ') + "k");
  EXPECT_EQ(Trimmed(screen, 2), "");
}

TEST(Screen, EraseBackInPendingWrapBlanksColumnEighty) {
  Screen screen;
  WriteText(screen, std::string(80, 'q'));
  // While a wrap is waiting the cursor is still on the last byte written, so the erase blanks that
  // cell without stepping left.
  EraseBack(screen);
  EXPECT_EQ(screen.column, 80);
  EXPECT_FALSE(screen.pending_wrap);
  EXPECT_EQ(Trimmed(screen, 1), std::string(79, 'q'));
}

}  // namespace
}  // namespace skedwiz
