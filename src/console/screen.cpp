/*
 * Changes the model's cells, cursor and scroll region, and logs each change of cells or region as
 * the kind of step that made it. Text passes one character at a time from WriteText to
 * PutCharacter, which calls LineEnd once a full row has left a wrap pending; LineEnd then scrolls
 * the region or moves down. Moves of the cursor alone leave no entry in `changes`, so a reader of
 * the log takes the final position from the model.
 */
#include "console/screen.h"

#include <algorithm>

#include "console/characters.h"

namespace skedwiz {
namespace {

Cell& CellAt(Screen& screen, int row, int column) {
  return screen.cells[row - 1][column - 1];
}

void RecordPut(Screen& screen, int row, int column, Cell character) {
  const auto row_number = static_cast<std::uint8_t>(row);
  screen.changes.push_back({ScreenChange::Kind::kPut, row_number, row_number,
                            static_cast<std::uint8_t>(column), character});
}

void RecordRows(Screen& screen, ScreenChange::Kind kind, int first_row, int last_row) {
  screen.changes.push_back(
      {kind, static_cast<std::uint8_t>(first_row), static_cast<std::uint8_t>(last_row), 0, kBlank});
}

// C0 and C1 controls and Delete move a terminal's cursor or change its modes.
bool IsShowable(char32_t character) {
  return character >= 0x20 && character != 0x7F && !(character >= 0x80 && character < 0xA0);
}

// The character a cell shows for the first character of `text`, and the bytes
// it takes there.
struct ShownCharacter {
  Cell cell = kUnshownCharacter;
  std::size_t length = 1;
};

ShownCharacter FirstShownCharacter(std::string_view text) {
  const Utf8Character first = FirstCharacter(text);
  if (!first.valid || !IsShowable(first.character)) return {kUnshownCharacter, first.length};
  return {first.character, first.length};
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

void PutCharacter(Screen& screen, Cell character) {
  // The wrap is delayed until another character comes, so filling column 80 of the region's last
  // row does not scroll by itself.
  if (screen.pending_wrap) LineEnd(screen);
  CellAt(screen, screen.row, screen.column) = character;
  RecordPut(screen, screen.row, screen.column, character);
  if (screen.column == kScreenColumns) {
    screen.pending_wrap = true;
  } else {
    ++screen.column;
  }
}

void LineEnd(Screen& screen) {
  // With the region 1 to 24, a line end on row 24 scrolls and stays on row 24, while one on row 25
  // only returns to column 1. Both paths end in MoveTo, which also clears the pending wrap.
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
  // Index `row` is the row below, since the array counts from 0. Going from the top down copies
  // each row before it is overwritten.
  for (int row = top; row < bottom; ++row) screen.cells[row - 1] = screen.cells[row];
  BlankRow(screen, bottom);
  RecordRows(screen, ScreenChange::Kind::kScroll, top, bottom);
}

void ClearRows(Screen& screen, int first_row, int last_row) {
  first_row = std::max(first_row, 1);
  last_row = std::min(last_row, kScreenRows);
  if (first_row > last_row) return;
  for (int row = first_row; row <= last_row; ++row) BlankRow(screen, row);
  RecordRows(screen, ScreenChange::Kind::kClearRows, first_row, last_row);
}

void SetScrollRegion(Screen& screen, int top, int bottom) {
  screen.region_top = std::clamp(top, 1, kScreenRows);
  // The lower bound is the top already clamped, so the region holds at least one row: 10 and 5
  // give 10 to 10.
  screen.region_bottom = std::clamp(bottom, screen.region_top, kScreenRows);
  RecordRows(screen, ScreenChange::Kind::kRegion, screen.region_top, screen.region_bottom);
}

void WriteText(Screen& screen, std::string_view text) {
  while (!text.empty()) {
    const ShownCharacter shown = FirstShownCharacter(text);
    PutCharacter(screen, shown.cell);
    text.remove_prefix(shown.length);
  }
}

bool FitLineEnd(Screen& screen, std::size_t length) {
  // The cursor's own cell counts: at column 75 there is room for 81 - 75 = 6 characters.
  const std::size_t room =
      screen.pending_wrap ? 0 : static_cast<std::size_t>(kScreenColumns + 1 - screen.column);
  if (length <= room || (screen.column == 1 && !screen.pending_wrap)) return false;
  LineEnd(screen);
  return true;
}

void EraseBack(Screen& screen) {
  // PutCharacter left the cursor on column 80, so the character to remove is under it and the
  // column stays.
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
  CellAt(screen, screen.row, screen.column) = kBlank;
  RecordPut(screen, screen.row, screen.column, kBlank);
}

std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (const Cell cell : screen.cells[row - 1]) AppendUtf8(text, cell);
  return text;
}

}  // namespace skedwiz
