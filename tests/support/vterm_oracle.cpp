/*
 * Feeds terminal output to a libvterm emulator and reads back what it shows, turning libvterm's
 * positions from 0 into rows and columns from 1. The emulator is not asked for the scroll region
 * or the cursor's visibility: a separate scan of the same bytes finds those. ScreenWatch therefore
 * keeps both the emulator and all bytes shown on it. The comparison with the screen model works on
 * row texts and the cursor position, and returns a text for failure messages.
 */
#include "support/vterm_oracle.h"

#include <vterm.h>

#include <algorithm>

#include "console/characters.h"
#include "console/screen.h"

namespace skedwiz::testing {

// libvterm hands back the pointer registered with the callbacks, here the oracle. The function
// stands outside the unnamed namespace because the header declares it a friend, which lets it
// reach bells_.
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
  // The emulator keeps this pointer for its callbacks, so the oracle must stay at its address
  // while vterm_ lives.
  vterm_screen_set_callbacks(screen_, &kCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

VtermOracle::~VtermOracle() {
  // The screen and state belong to the terminal and are freed with it.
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
    // Only a cell's first code point is taken, so combining marks are left out of the text.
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

namespace {

// A parameter of a control sequence; 0 when it is left out.
int Parameter(std::string_view parameters, std::size_t index) {
  // Drops one field per step: for index 1, "3;18" becomes "18".
  for (; index > 0; --index) {
    const std::size_t separator = parameters.find(';');
    if (separator == std::string_view::npos) return 0;
    parameters.remove_prefix(separator + 1);
  }
  int value = 0;
  for (const char c : parameters.substr(0, parameters.find(';'))) {
    // A byte that is no digit makes the parameter -1, which IsWholeRegion accepts neither as top
    // nor as bottom.
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// DECSTBM: a top of 0 or left out is row 1, a bottom of 0 or left out the last row.
bool IsWholeRegion(std::string_view parameters, int rows) {
  const int top = Parameter(parameters, 0);
  const int bottom = Parameter(parameters, 1);
  // With 25 rows, "1;25" and an empty string are the whole region, while "3;18" is not.
  return top <= 1 && top >= 0 && (bottom == 0 || bottom >= rows);
}

}  // namespace

TerminalModes ModesAfter(std::string_view bytes, int rows) {
  TerminalModes modes;
  for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') continue;
    if (bytes[i + 1] == 'c') modes = TerminalModes{};
    if (bytes[i + 1] != '[') continue;
    // A sequence ends at its first byte from 0x40 to 0x7E: in ESC [ 3 ; 18 r that is the r, with
    // "3;18" as parameters.
    std::size_t end = i + 2;
    while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E)) ++end;
    // A sequence cut off by the end of the bytes changes no mode.
    if (end == bytes.size()) break;
    const std::string_view parameters = bytes.substr(i + 2, end - i - 2);
    const char final_byte = bytes[end];
    // With a leading ? the same final byte is a different, private sequence and says nothing of
    // the region.
    if (final_byte == 'r' && (parameters.empty() || parameters.front() != '?'))
      modes.whole_region = IsWholeRegion(parameters, rows);
    if ((final_byte == 'h' || final_byte == 'l') && parameters == "?25")
      modes.cursor_visible = final_byte == 'h';
    // The loop's own step then moves past the final byte.
    i = end;
  }
  return modes;
}

void ScreenWatch::Show(std::string_view bytes) {
  sent_ += bytes;
  oracle_.Feed(bytes);
}

std::string ScreenWatch::Text() const {
  std::string text;
  for (int row = 1; row <= oracle_.rows(); ++row) text += oracle_.Row(row);
  return text;
}

std::string ScreenWatch::BeforeCursor() const {
  const std::string row = oracle_.Row(oracle_.CursorRow());
  return row.substr(0, static_cast<std::size_t>(std::max(oracle_.CursorColumn() - 1, 0)));
}

std::string DifferenceFromModel(const VtermOracle& oracle, const Screen& screen) {
  std::string differences;
  const int shown_rows = std::min(oracle.rows(), kScreenRows);
  // Cells outside the model are expected blank, so stray output there is reported too.
  const std::string blank_row(static_cast<std::size_t>(oracle.columns()), ' ');
  for (int row = 1; row <= oracle.rows(); ++row) {
    std::string expected = blank_row;
    if (row <= shown_rows) expected.replace(0, kScreenColumns, RowText(screen, row));
    const std::string shown = oracle.Row(row);
    if (shown == expected) continue;
    differences +=
        "row " + std::to_string(row) + "\n  shown: [" + shown + "]\n  model: [" + expected + "]\n";
  }
  // On a terminal of 24 rows a model cursor on row 25 is expected on row 24.
  const int row = std::min(screen.row, shown_rows);
  if (oracle.CursorRow() != row || oracle.CursorColumn() != screen.column) {
    differences += "cursor shown at " + std::to_string(oracle.CursorRow()) + "," +
                   std::to_string(oracle.CursorColumn()) + ", model at " + std::to_string(row) +
                   "," + std::to_string(screen.column) + "\n";
  }
  return differences;
}

}  // namespace skedwiz::testing
