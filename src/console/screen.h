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

// A cell holds one character that takes one column (the answer line takes no
// other). Texts written to the screen are UTF-8; a byte that is no printable
// character of it is shown as '?', so the screen never holds a control.
using Cell = char32_t;
inline constexpr Cell kUnshownCharacter = '?';

struct ScreenChange {
  enum class Kind : std::uint8_t {
    kPut,        // `character` was written into the cell (first_row, column)
    kScroll,     // rows first_row..last_row moved up by one; last_row became blank
    kClearRows,  // rows first_row..last_row became blank
    kRegion,     // the scroll region became rows first_row..last_row
  };
  Kind kind = Kind::kPut;
  std::uint8_t first_row = 0;  // kPut: the cell's row
  std::uint8_t last_row = 0;   // kPut: the same row
  std::uint8_t column = 0;     // kPut only
  Cell character = kBlank;     // kPut only
};

struct Screen {
  // cells[row - 1][column - 1]; rows and columns count from 1 everywhere else.
  std::array<std::array<Cell, kScreenColumns>, kScreenRows> cells;
  int row = 1;
  int column = 1;
  // Set after a character went into column 80: the cursor waits at the end of the
  // row (shown in column 80). The next one goes to column 1 of the next row; a line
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
void PutCharacter(Screen& screen, Cell character);
void LineEnd(Screen& screen);
void ScrollRegionUp(Screen& screen);
void ClearRows(Screen& screen, int first_row, int last_row);
void MoveTo(Screen& screen, int row, int column);
void SetScrollRegion(Screen& screen, int top, int bottom);

// Writes the text's characters at the cursor, wrapping at column 80 (no fit rule).
void WriteText(Screen& screen, std::string_view text);
// The fit rule: makes a line end first when `length` characters do not fit into
// the rest of the row and the cursor is not in column 1. Returns whether it made one.
bool FitLineEnd(Screen& screen, std::size_t length);
// Removes the character before the cursor (the answer line's Backspace): the cell
// is blanked and the cursor stands on it, going back across a wrapped row edge.
void EraseBack(Screen& screen);

// The 80 cells of one row as UTF-8 text.
std::string RowText(const Screen& screen, int row);

}  // namespace skedwiz
