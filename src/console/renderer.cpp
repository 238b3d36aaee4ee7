// Every byte sequence the program sends to a terminal:
//
//   BEL          0x07   the beep
//   BS           0x08   cursor one column left (Backspace: BS SP BS)
//   LF           0x0A   cursor one row down; on the scroll region's last row the
//                       region scrolls up instead
//   CR           0x0D   cursor to column 1
//   CSI r ; c H  CUP    cursor to row r, column c ("CSI r H" for column 1, "CSI H"
//                       for the top-left cell)
//   CSI c G      CHA    cursor to column c of its row
//   CSI t ; b r  DECSTBM  the scroll region becomes rows t..b (the cursor goes home)
//   CSI r        DECSTBM  the scroll region becomes the whole terminal
//   CSI J        ED     blank from the cursor to the end of the screen
//   CSI 2 K      EL     blank the cursor's row
//   CSI n M      DL     delete n rows at the cursor inside the scroll region, so
//                       the rest of the region moves up and blank rows come in
//   CSI ? 25 h   DECTCEM  cursor visible (on the way out)
//
// A terminal too small for the screen gets a plain form instead, laid out by
// the program row by row: CSI r, CSI H, CSI J, then its rows joined by CR LF,
// none wider than the terminal.
//
// The restore in haste of a fatal fault sends CSI r, CSI r H, CSI ? 25 h, CR LF.
//
// The printable bytes 0x20 to 0x7E and, on a UTF-8 terminal, the UTF-8 bytes of
// any other character a cell holds (the console puts only characters of one
// column there). A cell a terminal could not show is shown as '?', so the
// terminal's cursor stays where the program thinks it is.
//
// The terminal's own wrap at its right edge is never used: the terminal may be
// wider than 80 columns, and an 80-column one waits after its last column
// (pending wrap). After a byte in column 80 the program forgets the cursor's
// column and moves it absolutely before the next byte.
#include "console/renderer.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace skedwiz {
namespace {

constexpr int kUnknown = 0;
constexpr std::string_view kCsi = "\x1b[";

int ShownRows(const Renderer& renderer) {
  return std::min(renderer.rows, kScreenRows);
}

void AppendSequence(std::string& out, int n, char final_byte) {
  out += kCsi;
  out += std::to_string(n);
  out += final_byte;
}

void ForgetCursor(Renderer& renderer) {
  renderer.cursor_row = kUnknown;
  renderer.cursor_column = kUnknown;
}

void CursorPosition(Renderer& renderer, int row, int column, std::string& out) {
  out += kCsi;
  if (row != 1 || column != 1) out += std::to_string(row);
  if (column != 1) {
    out += ';';
    out += std::to_string(column);
  }
  out += 'H';
  renderer.cursor_row = row;
  renderer.cursor_column = column;
}

// Line feeds only move the cursor down to `row`: none of them is given on the
// region's last row (it would scroll) or on the terminal's last row.
constexpr int kMostLineFeeds = 4;
bool LineFeedsMoveDownTo(const Renderer& renderer, int row) {
  if (renderer.cursor_row == kUnknown || renderer.region_bottom == kUnknown) return false;
  if (row <= renderer.cursor_row || row - renderer.cursor_row > kMostLineFeeds) return false;
  if (row > renderer.rows) return false;
  return renderer.region_bottom < renderer.cursor_row || renderer.region_bottom >= row;
}

void MoveWithinRow(Renderer& renderer, int column, std::string& out) {
  if (column == 1) {
    out += '\r';
  } else if (renderer.cursor_column != kUnknown && column == renderer.cursor_column - 1) {
    out += '\b';
  } else {
    AppendSequence(out, column, 'G');
  }
  renderer.cursor_column = column;
}

// Puts the terminal's cursor on a cell with the fewest bytes the known state allows.
void MoveCursorTo(Renderer& renderer, int row, int column, std::string& out) {
  if (renderer.cursor_row == row && renderer.cursor_column == column) return;
  if (renderer.cursor_row == row) {
    MoveWithinRow(renderer, column, out);
    return;
  }
  if (column == 1 && LineFeedsMoveDownTo(renderer, row)) {
    if (renderer.cursor_column != 1) out += '\r';
    out.append(static_cast<std::size_t>(row - renderer.cursor_row), '\n');
    renderer.cursor_row = row;
    renderer.cursor_column = 1;
    return;
  }
  CursorPosition(renderer, row, column, out);
}

// Beyond ASCII and the C1 controls, to a terminal that takes UTF-8.
bool ShownAsUtf8(const Renderer& renderer, Cell cell) {
  return renderer.characters == CharacterSet::kUtf8 && cell >= 0xA0 && IsUnicodeScalar(cell);
}

void AppendCell(const Renderer& renderer, Cell cell, std::string& out) {
  if (IsPrintableAscii(cell)) {
    out += static_cast<char>(cell);
  } else if (ShownAsUtf8(renderer, cell)) {
    AppendUtf8(out, cell);
  } else {
    out += '?';
  }
}

void PutCell(Renderer& renderer, int row, int column, Cell cell, std::string& out) {
  if (row > ShownRows(renderer)) return;
  MoveCursorTo(renderer, row, column, out);
  AppendCell(renderer, cell, out);
  renderer.cursor_column = column == kScreenColumns ? kUnknown : column + 1;
}

void EraseRow(Renderer& renderer, int row, std::string& out) {
  MoveCursorTo(renderer, row, 1, out);
  out += "\x1b[2K";
}

// Sets the terminal's scroll region to the model's, cut to the rows shown. A
// region of one shown row cannot be set (terminals take two rows at least); the
// terminal then keeps the region it had and scrolls of that row are drawn.
void SetRegion(Renderer& renderer, int top, int bottom, std::string& out) {
  renderer.model_region_top = top;
  renderer.model_region_bottom = bottom;
  const int shown_bottom = std::min(bottom, ShownRows(renderer));
  if (top >= shown_bottom) return;
  if (renderer.region_top == top && renderer.region_bottom == shown_bottom) return;
  out += kCsi;
  out += std::to_string(top);
  out += ';';
  out += std::to_string(shown_bottom);
  out += 'r';
  renderer.region_top = top;
  renderer.region_bottom = shown_bottom;
  // Terminals differ in where the cursor goes: the next move is absolute.
  ForgetCursor(renderer);
}

void ClearRows(Renderer& renderer, int first, int last, std::string& out) {
  const int shown = ShownRows(renderer);
  const int visible_last = std::min(last, shown);
  if (first > visible_last) return;
  if (visible_last == shown) {
    // Down to the foot of the model: the rows below it (on a taller terminal)
    // are blank anyway, and one erase does it all.
    MoveCursorTo(renderer, first, 1, out);
    out += "\x1b[J";
    return;
  }
  if (renderer.region_top != kUnknown && first >= renderer.region_top &&
      visible_last == renderer.region_bottom) {
    MoveCursorTo(renderer, first, 1, out);
    AppendSequence(out, visible_last - first + 1, 'M');
    return;
  }
  for (int row = first; row <= visible_last; ++row) EraseRow(renderer, row, out);
}

// False when the terminal cannot do this scroll itself: a row it does not show
// moves into view, or its scroll region is not the model's.
bool ScrollRows(Renderer& renderer, int first, int last, std::string& out) {
  const int visible_last = std::min(last, ShownRows(renderer));
  if (first > visible_last) return true;
  if (last > visible_last) return false;
  if (first == last) {
    EraseRow(renderer, first, out);
    return true;
  }
  if (renderer.region_top != first || renderer.region_bottom != last) return false;
  MoveCursorTo(renderer, last, 1, out);
  out += '\n';
  return true;
}

void PlaceCursor(Renderer& renderer, const Screen& screen, std::string& out) {
  MoveCursorTo(renderer, std::min(screen.row, ShownRows(renderer)), screen.column, out);
}

bool ReplayChange(Renderer& renderer, const ScreenChange& change, std::string& out) {
  switch (change.kind) {
    case ScreenChange::Kind::kPut:
      PutCell(renderer, change.first_row, change.column, change.character, out);
      return true;
    case ScreenChange::Kind::kScroll:
      return ScrollRows(renderer, change.first_row, change.last_row, out);
    case ScreenChange::Kind::kClearRows:
      ClearRows(renderer, change.first_row, change.last_row, out);
      return true;
    case ScreenChange::Kind::kRegion:
      SetRegion(renderer, change.first_row, change.last_row, out);
      return true;
  }
  return false;
}

// Rows blanked one after the other, each range starting where the last ended,
// are blanked as one range (the screen's clear of rows 1-24 and row 25 is one
// erase to the end of the screen).
ScreenChange JoinAdjacentClears(const std::vector<ScreenChange>& changes, std::size_t& i) {
  ScreenChange joined = changes[i];
  if (joined.kind != ScreenChange::Kind::kClearRows) return joined;
  while (i + 1 < changes.size() && changes[i + 1].kind == ScreenChange::Kind::kClearRows &&
         changes[i + 1].first_row == joined.last_row + 1) {
    joined.last_row = changes[++i].last_row;
  }
  return joined;
}

bool Replay(Renderer& renderer, const Screen& screen, std::string& out) {
  SetRegion(renderer, renderer.model_region_top, renderer.model_region_bottom, out);
  for (std::size_t i = 0; i < screen.changes.size(); ++i) {
    if (!ReplayChange(renderer, JoinAdjacentClears(screen.changes, i), out)) return false;
  }
  PlaceCursor(renderer, screen, out);
  return true;
}

void RedrawRow(Renderer& renderer, const Screen& screen, int row, std::string& out) {
  const auto& cells = screen.cells[row - 1];
  int end = kScreenColumns;
  while (end > 0 && cells[end - 1] == static_cast<Cell>(kBlank)) --end;
  for (int column = 1; column <= end; ++column)
    PutCell(renderer, row, column, cells[column - 1], out);
}

void RedrawAll(Renderer& renderer, const Screen& screen, std::string& out) {
  renderer.region_top = kUnknown;
  renderer.region_bottom = kUnknown;
  SetRegion(renderer, screen.region_top, screen.region_bottom, out);
  if (renderer.region_top == kUnknown) {
    out += "\x1b[r";
    renderer.region_top = 1;
    renderer.region_bottom = renderer.rows;
  }
  CursorPosition(renderer, 1, 1, out);
  out += "\x1b[J";
  for (int row = 1; row <= ShownRows(renderer); ++row) RedrawRow(renderer, screen, row, out);
  PlaceCursor(renderer, screen, out);
  renderer.redraw_all = false;
}

void ShowTooSmall(Renderer& renderer, std::vector<std::string> rows, std::string& out) {
  out += "\x1b[r\x1b[H\x1b[J";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out += "\r\n";
    for (std::string_view text = rows[i]; !text.empty();) {
      const Utf8Character next = FirstCharacter(text);
      AppendCell(renderer, next.valid ? next.character : U'?', out);
      text.remove_prefix(next.length);
    }
  }
  renderer.too_small_rows = std::move(rows);
  renderer.region_top = 1;
  renderer.region_bottom = renderer.rows;
  ForgetCursor(renderer);
  renderer.redraw_all = false;
}

// The row under the plain form, where the shell can go on.
int RowAfterTooSmall(const Renderer& renderer) {
  const int shown = static_cast<int>(renderer.too_small_rows.size());
  return std::min(shown + 1, std::max(renderer.rows, 1));
}

// The model's rows that hold text, from a few above the cursor down to its row.
constexpr int kModelRowsWhileTooSmall = 3;
std::vector<std::string> ModelRowsAtCursor(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = std::max(screen.row - kModelRowsWhileTooSmall + 1, 1); row <= screen.row; ++row) {
    std::string text = RowText(screen, row);
    const std::size_t end = text.find_last_not_of(kBlank);
    if (end != std::string::npos) rows.push_back(text.substr(0, end + 1));
  }
  return rows;
}

void AppendRows(std::vector<std::string>& rows, const std::vector<std::string>& more) {
  rows.insert(rows.end(), more.begin(), more.end());
}

// The bytes of the first `count` characters of a text: a cut there splits none.
std::size_t BytesOfCharacters(std::string_view text, std::size_t count) {
  std::size_t bytes = 0;
  for (; count > 0 && bytes < text.size(); --count)
    bytes += FirstCharacter(text.substr(bytes)).length;
  return bytes;
}

}  // namespace

Renderer NewRenderer(int rows, int columns) {
  Renderer renderer;
  renderer.rows = rows;
  renderer.columns = columns;
  // A terminal too small for the model shows the message from the start.
  renderer.redraw_all = TooSmall(renderer);
  return renderer;
}

void ForgetTerminal(Renderer& renderer, int rows, int columns) {
  renderer.rows = rows;
  renderer.columns = columns;
  renderer.region_top = kUnknown;
  renderer.region_bottom = kUnknown;
  ForgetCursor(renderer);
  renderer.redraw_all = true;
}

bool TooSmall(const Renderer& renderer) {
  return renderer.rows < kMinimumRows || renderer.columns < kMinimumColumns;
}

void Render(Renderer& renderer, const Screen& screen, std::string& out) {
  if (TooSmall(renderer)) {
    std::vector<std::string> rows = TooSmallRows(renderer, screen);
    if (renderer.redraw_all || rows != renderer.too_small_rows)
      ShowTooSmall(renderer, std::move(rows), out);
    return;
  }
  renderer.too_small_rows.clear();
  if (!renderer.redraw_all) {
    Renderer attempt = renderer;
    std::string bytes;
    if (Replay(attempt, screen, bytes)) {
      renderer = attempt;
      out += bytes;
      return;
    }
  }
  RedrawAll(renderer, screen, out);
}

void RenderRestore(Renderer& renderer, const Screen& screen, std::string& out) {
  out += "\x1b[r";
  renderer.region_top = 1;
  renderer.region_bottom = renderer.rows;
  if (TooSmall(renderer)) {
    CursorPosition(renderer, RowAfterTooSmall(renderer), 1, out);
  } else {
    // The scroll region's reset sent the cursor home; back to where the model has it.
    CursorPosition(renderer, std::min(screen.row, ShownRows(renderer)), screen.column, out);
  }
  out += "\x1b[?25h";
}

std::string TooSmallMessage(int rows, int columns) {
  return "SKEDWIZ needs a terminal of at least " + std::to_string(kMinimumColumns) + "x" +
         std::to_string(kMinimumRows) + "; this one is " + std::to_string(columns) + "x" +
         std::to_string(rows) + ".";
}

std::vector<std::string> BreakBetweenWords(std::string_view text, int width) {
  const std::size_t room = static_cast<std::size_t>(std::max(width, 1));
  std::vector<std::string> rows;
  std::string row;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t word_start = std::min(text.find_first_not_of(kBlank, at), text.size());
    const std::size_t word_end = std::min(text.find(kBlank, word_start), text.size());
    const std::string_view gap = text.substr(at, word_start - at);
    std::string_view word = text.substr(word_start, word_end - word_start);
    at = word_end;
    // Widths are in characters: a cell shows one, whatever its bytes.
    // Blanks between words on one row stay as they are.
    if (CharacterCount(row) + gap.size() + CharacterCount(word) <= room) {
      row += gap;
      row += word;
      continue;
    }
    // The blanks where a row breaks are dropped.
    if (!row.empty()) rows.push_back(std::exchange(row, {}));
    while (CharacterCount(word) > room) {
      const std::size_t cut = BytesOfCharacters(word, room);
      rows.emplace_back(word.substr(0, cut));
      word.remove_prefix(cut);
    }
    row = word;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::vector<std::string> TooSmallRows(const Renderer& renderer, const Screen& screen) {
  std::vector<std::string> rows =
      BreakBetweenWords(TooSmallMessage(renderer.rows, renderer.columns), renderer.columns);
  const std::vector<std::string> model = ModelRowsAtCursor(screen);
  if (!model.empty()) rows.emplace_back();
  for (const std::string& text : model) AppendRows(rows, BreakBetweenWords(text, renderer.columns));
  // The last rows matter most (the key wait): the first ones give way.
  const std::size_t most = static_cast<std::size_t>(std::max(renderer.rows, 1));
  if (rows.size() > most) rows.erase(rows.begin(), rows.end() - static_cast<std::ptrdiff_t>(most));
  return rows;
}

namespace {

class AnsiScreen final : public ScreenBackEnd {
 public:
  void Draw(Renderer& renderer, const Screen& screen, std::string& out) override {
    Render(renderer, screen, out);
  }
  void Restore(Renderer& renderer, const Screen& screen, std::string& out) override {
    RenderRestore(renderer, screen, out);
  }
};

}  // namespace

std::unique_ptr<ScreenBackEnd> NewAnsiScreen() {
  return std::make_unique<AnsiScreen>();
}

std::string EmergencyRestore(int row) {
  std::string out = "\x1b[r";
  AppendSequence(out, std::max(row, 1), 'H');
  out += "\x1b[?25h\r\n";
  return out;
}

}  // namespace skedwiz
