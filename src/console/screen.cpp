#include "console/screen.h"

#include <algorithm>

namespace skedwiz {
namespace {

char& Cell(Screen& screen, int row, int column) {
  return screen.cells[row - 1][column - 1];
}

void Record(Screen& screen, ScreenChange::Kind kind, int row, int column, char byte = kBlank) {
  screen.changes.push_back(
      {kind, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), byte});
}

void BlankRow(Screen& screen, int row) {
  screen.cells[row - 1].fill(kBlank);
}

}  // namespace

void MoveTo(Screen& screen, int row, int column) {
  screen.row = std::clamp(row, 1, kScreenRows);
  screen.column = std::clamp(column, 1, kScreenColumns);
  screen.pending_wrap = false;
}

void PutByte(Screen& screen, char byte) {
  if (screen.pending_wrap) LineEnd(screen);
  Cell(screen, screen.row, screen.column) = byte;
  Record(screen, ScreenChange::Kind::kPut, screen.row, screen.column, byte);
  if (screen.column == kScreenColumns) {
    screen.pending_wrap = true;
  } else {
    ++screen.column;
  }
}

void LineEnd(Screen& screen) {
  if (screen.row == screen.region_bottom) {
    ScrollRegionUp(screen);
    MoveTo(screen, screen.region_bottom, 1);
    return;
  }
  // Below the region's last row there is no region to scroll: the cursor stops
  // on the screen's last row.
  MoveTo(screen, std::min(screen.row + 1, kScreenRows), 1);
}

void ScrollRegionUp(Screen& screen) {
  const int top = screen.region_top;
  const int bottom = screen.region_bottom;
  for (int row = top; row < bottom; ++row) screen.cells[row - 1] = screen.cells[row];
  BlankRow(screen, bottom);
  Record(screen, ScreenChange::Kind::kScroll, top, bottom);
}

void ClearRows(Screen& screen, int first_row, int last_row) {
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, kScreenRows);
  if (first_row > last_row) return;
  for (int row = first_row; row <= last_row; ++row) BlankRow(screen, row);
  Record(screen, ScreenChange::Kind::kClearRows, first_row, last_row);
}

void SetScrollRegion(Screen& screen, int top, int bottom) {
  screen.region_top = std::clamp(top, 1, kScreenRows);
  screen.region_bottom = std::clamp(bottom, screen.region_top, kScreenRows);
  Record(screen, ScreenChange::Kind::kRegion, screen.region_top, screen.region_bottom);
}

void WriteText(Screen& screen, std::string_view text) {
  for (char byte : text) PutByte(screen, byte);
}

bool FitLineEnd(Screen& screen, std::size_t length) {
  const std::size_t room =
      screen.pending_wrap ? 0 : static_cast<std::size_t>(kScreenColumns + 1 - screen.column);
  if (length <= room || (screen.column == 1 && !screen.pending_wrap)) return false;
  LineEnd(screen);
  return true;
}

void EraseBack(Screen& screen) {
  if (screen.pending_wrap) {
    screen.pending_wrap = false;
  } else if (screen.column > 1) {
    --screen.column;
  } else if (screen.row > 1 && screen.row != screen.region_top) {
    --screen.row;
    screen.column = kScreenColumns;
  } else {
    // The byte before has scrolled out of the region (or off the screen): there
    // is nothing left on the screen to blank.
    return;
  }
  Cell(screen, screen.row, screen.column) = kBlank;
  Record(screen, ScreenChange::Kind::kPut, screen.row, screen.column, kBlank);
}

std::string RowText(const Screen& screen, int row) {
  const auto& cells = screen.cells[row - 1];
  return std::string(cells.begin(), cells.end());
}

}  // namespace skedwiz
