// The 80x25 text screen as a model: cells, cursor, pending wrap and scroll region.
//
// Pure code: no I/O and no globals. Every change of a cell, every scroll, every
// blanking of rows and every change of the scroll region is also appended to
// `changes`, so the terminal renderer can replay exactly what happened since it
// last drew, in order, and choose the cheapest bytes for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr char kBlank = ' ';

struct ScreenChange {
  enum class Kind : std::uint8_t {
    kPut,        // `byte` was written into the cell (row, column)
    kScroll,     // rows first..last moved up by one; row `last` became blank
    kClearRows,  // rows first..last became blank
    kRegion,     // the scroll region became rows first..last
  };
  Kind kind;
  std::uint8_t row;     // kPut: the row; otherwise: the first row
  std::uint8_t column;  // kPut: the column; otherwise: the last row
  char byte;            // kPut: the byte written
};

struct Screen {
  // cells[row - 1][column - 1]; rows and columns count from 1 everywhere else.
  std::array<std::array<char, kScreenColumns>, kScreenRows> cells;
  int row = 1;
  int column = 1;
  // Set after a byte went into column 80: the cursor waits at the end of the row
  // (shown in column 80). The next byte goes to column 1 of the next row; a line
  // end in this state moves down once. Only MoveTo and the primitives below clear it.
  bool pending_wrap = false;
  int region_top = 1;
  int region_bottom = 24;
  std::vector<ScreenChange> changes;

  Screen() {
    for (auto& r : cells) r.fill(kBlank);
  }
};

// Primitives. Every higher operation is built from these.
void PutByte(Screen& screen, char byte);
void LineEnd(Screen& screen);
void ScrollRegionUp(Screen& screen);
void ClearRows(Screen& screen, int first_row, int last_row);
void MoveTo(Screen& screen, int row, int column);
void SetScrollRegion(Screen& screen, int top, int bottom);

// Writes the bytes at the cursor, wrapping at column 80 (no fit rule).
void WriteText(Screen& screen, std::string_view text);
// The fit rule: makes a line end first when `length` does not fit into the rest of
// the row and the cursor is not in column 1. Returns whether it made one.
bool FitLineEnd(Screen& screen, std::size_t length);
// Removes the byte before the cursor (the answer line's Backspace): the cell is
// blanked and the cursor stands on it, going back across a wrapped row edge.
void EraseBack(Screen& screen);

// The 80 cells of one row as text.
std::string RowText(const Screen& screen, int row);

}  // namespace skedwiz
