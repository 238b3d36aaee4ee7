#include "support/vterm_oracle.h"

#include <vterm.h>

#include <algorithm>

#include "console/characters.h"
#include "console/screen.h"

namespace skedwiz::testing {

int CountBell(void* user) {
  ++static_cast<VtermOracle*>(user)->bells_;
  return 1;
}

namespace {

const VTermScreenCallbacks kCallbacks = {
    nullptr,    // damage
    nullptr,    // moverect
    nullptr,    // movecursor
    nullptr,    // settermprop
    CountBell,  // bell
    nullptr,    // resize
    nullptr,    // sb_pushline
    nullptr,    // sb_popline
};

}  // namespace

VtermOracle::VtermOracle(int rows, int columns) : rows_(rows), columns_(columns) {
  vterm_ = vterm_new(rows, columns);
  vterm_set_utf8(vterm_, 1);
  screen_ = vterm_obtain_screen(vterm_);
  state_ = vterm_obtain_state(vterm_);
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermOracle::~VtermOracle() {
  vterm_free(vterm_);
}

void VtermOracle::Feed(std::string_view bytes) {
  vterm_input_write(vterm_, bytes.data(), bytes.size());
}

void VtermOracle::Resize(int rows, int columns) {
  vterm_set_size(vterm_, rows, columns);
  rows_ = rows;
  columns_ = columns;
}

std::string VtermOracle::Row(int row) const {
  std::string text;
  for (int column = 0; column < columns_; ++column) {
    VTermScreenCell cell = {};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column}, &cell);
    const uint32_t c = cell.chars[0];
    AppendUtf8(text, c == 0 ? U' ' : static_cast<char32_t>(c));
  }
  return text;
}

int VtermOracle::CursorRow() const {
  VTermPos pos = {};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.row + 1;
}

int VtermOracle::CursorColumn() const {
  VTermPos pos = {};
  vterm_state_get_cursorpos(state_, &pos);
  return pos.col + 1;
}

std::string DifferenceFromModel(const VtermOracle& oracle, const Screen& screen) {
  std::string differences;
  const int shown_rows = std::min(oracle.rows(), kScreenRows);
  const std::string blank_row(static_cast<std::size_t>(oracle.columns()), ' ');
  for (int row = 1; row <= oracle.rows(); ++row) {
    std::string expected = blank_row;
    if (row <= shown_rows) expected.replace(0, kScreenColumns, RowText(screen, row));
    const std::string shown = oracle.Row(row);
    if (shown == expected) continue;
    differences +=
        "row " + std::to_string(row) + "\n  shown: [" + shown + "]\n  model: [" + expected + "]\n";
  }
  const int row = std::min(screen.row, shown_rows);
  if (oracle.CursorRow() != row || oracle.CursorColumn() != screen.column) {
    differences += "cursor shown at " + std::to_string(oracle.CursorRow()) + "," +
                   std::to_string(oracle.CursorColumn()) + ", model at " + std::to_string(row) +
                   "," + std::to_string(screen.column) + "\n";
  }
  return differences;
}

}  // namespace skedwiz::testing
