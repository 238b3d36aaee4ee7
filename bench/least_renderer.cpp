#include "least_renderer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "console/characters.h"

namespace skedwiz::bench {
namespace {

// A cell whose content on the terminal is not known: no character at all.
constexpr Cell kUnknown = 0xFFFFFFFF;
constexpr int kFirstRow = 1;
constexpr int kLastRow = kScreenRows;
constexpr int kLastColumn = kScreenColumns;

using Mask = std::array<std::array<bool, kScreenColumns>, kScreenRows>;

// What the terminal shows, as far as the renderer knows. A 0 is "not known"; the
// column is also not known after a byte went into column 80.
struct View {
  Grid cells;
  int row = 0;
  int column = 0;
  int region_top = 0;
  int region_bottom = 0;
};

View UnknownView() {
  View view;
  for (auto& row : view.cells) row.fill(kUnknown);
  return view;
}

Cell& CellOf(Grid& grid, int row, int column) {
  return grid[row - 1][column - 1];
}
Cell CellOf(const Grid& grid, int row, int column) {
  return grid[row - 1][column - 1];
}
bool Cares(const Mask& care, int row, int column) {
  return care[row - 1][column - 1];
}

Mask FullMask() {
  Mask mask;
  for (auto& row : mask) row.fill(true);
  return mask;
}

// Sequences.

std::string Csi(int count, char final_byte) {
  return "\x1b[" + (count == 1 ? std::string() : std::to_string(count)) + final_byte;
}

std::string CursorPosition(int row, int column) {
  std::string sequence = "\x1b[";
  if (row != 1) sequence += std::to_string(row);
  if (column != 1) sequence += ";" + std::to_string(column);
  return sequence + "H";
}

std::string ScrollRegion(int top, int bottom) {
  if (top == kFirstRow && bottom == kLastRow) return "\x1b[r";
  return "\x1b[" + (top == 1 ? std::string() : std::to_string(top)) + ";" + std::to_string(bottom) +
         "r";
}

constexpr std::string_view kEraseLine = "\x1b[K";
constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr std::string_view kEraseScreen = "\x1b[2J";

// A cursor move. Moving right may rewrite the cells in between with what the
// model has there, which the terminal then shows: cells rewrite_first up to
// (not including) the target column.
struct Motion {
  std::string bytes;
  int rewrite_first = 0;  // 0: nothing rewritten
};

const Motion& Shortest(const Motion& a, const Motion& b) {
  return b.bytes.size() < a.bytes.size() ? b : a;
}

int RegionTop(const View& view) {
  return view.region_top ? view.region_top : kFirstRow;
}
int RegionBottom(const View& view) {
  return view.region_bottom ? view.region_bottom : kLastRow;
}

// Down-moves stop at the region's last row, up-moves at its first, when they
// start inside the region.
bool CanMoveDown(const View& view, int to_row) {
  return view.row > RegionBottom(view) || to_row <= RegionBottom(view);
}
bool CanMoveUp(const View& view, int to_row) {
  return view.row < RegionTop(view) || to_row >= RegionTop(view);
}

// The shortest bytes to another row keeping the column, when there are any.
std::optional<std::string> Vertical(const View& view, int to_row) {
  const int from_row = view.row;
  std::optional<std::string> best;
  auto offer = [&](std::string candidate) {
    if (!best || candidate.size() < best->size()) best = std::move(candidate);
  };
  if (to_row == from_row) offer("");
  if (to_row > from_row && CanMoveDown(view, to_row)) {
    offer(std::string(static_cast<std::size_t>(to_row - from_row), '\n'));
    offer(Csi(to_row - from_row, 'B'));
  }
  if (to_row < from_row && CanMoveUp(view, to_row)) {
    if (from_row - to_row == 1 && from_row != RegionTop(view)) offer("\x1bM");
    offer(Csi(from_row - to_row, 'A'));
  }
  return best;
}

Motion Rightwards(const Grid& paint, int row, int from_column, int to_column) {
  if (from_column == to_column) return {};
  Motion rewrite{"", from_column};
  for (int column = from_column; column < to_column; ++column)
    AppendUtf8(rewrite.bytes, CellOf(paint, row, column));
  return Shortest(rewrite, Motion{Csi(to_column - from_column, 'C')});
}

// The shortest bytes from a column (0: not known) to another on the same row.
Motion Horizontal(const Grid& paint, int row, int from_column, int to_column) {
  Motion best = Rightwards(paint, row, 1, to_column);
  best.bytes.insert(0, "\r");
  if (from_column == 0) return best;
  if (from_column <= to_column)
    return Shortest(best, Rightwards(paint, row, from_column, to_column));
  const int count = from_column - to_column;
  best = Shortest(best, Motion{std::string(static_cast<std::size_t>(count), '\b')});
  return Shortest(best, Motion{Csi(count, 'D')});
}

void MoveTo(View& view, const Grid& paint, int row, int column, std::string& out) {
  if (view.row == row && view.column == column) return;
  Motion best{CursorPosition(row, column)};
  if (view.row != 0) {
    if (const auto vertical = Vertical(view, row)) {
      Motion along = Horizontal(paint, row, view.column, column);
      along.bytes.insert(0, *vertical);
      best = Shortest(best, along);
    }
  }
  out += best.bytes;
  if (best.rewrite_first != 0) {
    for (int at = best.rewrite_first; at < column; ++at)
      CellOf(view.cells, row, at) = CellOf(paint, row, at);
  }
  view.row = row;
  view.column = column;
}

// Writes one character at the cursor: its UTF-8 bytes.
void Put(View& view, Cell character, std::string& out) {
  AppendUtf8(out, character);
  CellOf(view.cells, view.row, view.column) = character;
  view.column = view.column == kLastColumn ? 0 : view.column + 1;
}

// Drawing the cells that differ.

bool Needed(const View& view, const Grid& model, const Mask& care, int row, int column) {
  return Cares(care, row, column) && CellOf(view.cells, row, column) != CellOf(model, row, column);
}

// The first column from which the row may be blanked to its end (81: none).
int BlankableFrom(const Grid& model, const Mask& care, int row) {
  int column = kLastColumn;
  while (column >= 1 && (!Cares(care, row, column) || CellOf(model, row, column) == kBlank))
    --column;
  return column + 1;
}

void DrawCells(View& view, const Grid& model, const std::vector<int>& columns, std::size_t first,
               int row, std::string& out) {
  for (std::size_t i = first; i < columns.size(); ++i) {
    MoveTo(view, model, row, columns[i], out);
    Put(view, CellOf(model, row, columns[i]), out);
  }
}

void DrawRow(View& view, const Grid& model, const Mask& care, int row, std::string& out) {
  std::vector<int> columns;
  for (int column = 1; column <= kLastColumn; ++column)
    if (Needed(view, model, care, row, column)) columns.push_back(column);
  const int blankable = BlankableFrom(model, care, row);
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i] >= blankable) {
      // The rest only blanks: by EL, or by writing the blanks, whichever is shorter.
      View by_erase = view;
      std::string erase;
      MoveTo(by_erase, model, row, columns[i], erase);
      erase += kEraseLine;
      for (int column = columns[i]; column <= kLastColumn; ++column)
        CellOf(by_erase.cells, row, column) = kBlank;
      View by_write = view;
      std::string write;
      DrawCells(by_write, model, columns, i, row, write);
      const bool erase_wins = erase.size() < write.size();
      out += erase_wins ? erase : write;
      view = erase_wins ? by_erase : by_write;
      return;
    }
    MoveTo(view, model, row, columns[i], out);
    Put(view, CellOf(model, row, columns[i]), out);
  }
}

std::string DrawRows(View& view, const Grid& model, const Mask& care) {
  std::string out;
  for (int row = kFirstRow; row <= kLastRow; ++row) DrawRow(view, model, care, row, out);
  return out;
}

void EraseBelowCursor(View& view) {
  for (int row = view.row; row <= kLastRow; ++row) {
    for (int column = row == view.row ? view.column : 1; column <= kLastColumn; ++column)
      CellOf(view.cells, row, column) = kBlank;
  }
}

// The first cell, row by row, that has to change ({0, 0}: none).
std::pair<int, int> FirstNeededCell(const View& view, const Grid& model, const Mask& care) {
  for (int row = kFirstRow; row <= kLastRow; ++row) {
    for (int column = 1; column <= kLastColumn; ++column)
      if (Needed(view, model, care, row, column)) return {row, column};
  }
  return {0, 0};
}

// The first row from `from_row` to the region's last that has a cell to change
// (0: none, or the region is not known).
int FirstNeededRow(const View& view, const Grid& model, const Mask& care, int from_row) {
  if (view.region_top == 0) return 0;
  for (int row = from_row; row <= view.region_bottom; ++row) {
    for (int column = 1; column <= kLastColumn; ++column)
      if (Needed(view, model, care, row, column)) return row;
  }
  return 0;
}

// DL of every row from the cursor's to the region's last: blanks them (the rows
// below the region do not move). The cursor is in column 1 already, so it stays
// there whether or not the terminal moves it to the margin.
std::string DeleteLinesBelow(View& view) {
  for (int row = view.row; row <= view.region_bottom; ++row) view.cells[row - 1].fill(kBlank);
  return Csi(view.region_bottom - view.row + 1, 'M');
}

// Brings every cell that matters to what the model shows: directly, or after an
// ED from the first cell to change or from the start of its row, after ED 2, or
// after DL of the region's rows from its first row or the first row to change.
void DrawDifferences(View& view, const Grid& model, const Mask& care, std::string& out) {
  const auto [first_row, first_column] = FirstNeededCell(view, model, care);
  if (first_row == 0) return;
  View best_view = view;
  std::string best = DrawRows(best_view, model, care);
  auto offer = [&](View candidate, std::string bytes) {
    bytes += DrawRows(candidate, model, care);
    if (bytes.size() < best.size()) {
      best = std::move(bytes);
      best_view = candidate;
    }
  };
  {
    View candidate = view;
    for (auto& row : candidate.cells) row.fill(kBlank);
    offer(candidate, std::string(kEraseScreen));
  }
  for (const int column : {first_column, 1}) {
    View candidate = view;
    std::string bytes;
    MoveTo(candidate, model, first_row, column, bytes);
    bytes += kEraseBelow;
    EraseBelowCursor(candidate);
    offer(candidate, bytes);
  }
  for (const int row : {FirstNeededRow(view, model, care, view.region_top), view.region_top}) {
    if (row == 0) continue;
    View candidate = view;
    std::string bytes;
    MoveTo(candidate, model, row, 1, bytes);
    bytes += DeleteLinesBelow(candidate);
    offer(candidate, bytes);
  }
  out += best;
  view = best_view;
}

// The changes of a step.

// Which cells of the state before `change` still matter afterwards, given which
// matter after it: a cell that the change overwrites, blanks or scrolls away
// does not.
Mask CareBefore(const Mask& after, const ScreenChange& change) {
  Mask before = after;
  switch (change.kind) {
    case ScreenChange::Kind::kPut:
      before[change.first_row - 1][change.column - 1] = false;
      break;
    case ScreenChange::Kind::kClearRows:
      for (int row = change.first_row; row <= change.last_row; ++row) before[row - 1].fill(false);
      break;
    case ScreenChange::Kind::kScroll:
      before[change.first_row - 1].fill(false);
      for (int row = change.first_row; row < change.last_row; ++row) before[row] = after[row - 1];
      break;
    case ScreenChange::Kind::kRegion:
      break;
  }
  return before;
}

// care[i]: the cells that matter right after change i.
std::vector<Mask> CareAfterEachChange(const std::vector<ScreenChange>& changes) {
  std::vector<Mask> care(changes.size());
  Mask mask = FullMask();
  for (std::size_t i = changes.size(); i-- > 0;) {
    care[i] = mask;
    mask = CareBefore(mask, changes[i]);
  }
  return care;
}

void SetRegion(View& view, int top, int bottom, std::string& out) {
  if (view.region_top == top && view.region_bottom == bottom) return;
  out += ScrollRegion(top, bottom);
  view.region_top = top;
  view.region_bottom = bottom;
  view.row = 1;  // DECSTBM homes the cursor
  view.column = 1;
}

bool AnyCare(const Mask& care, int first_row, int last_row) {
  for (int row = first_row; row <= last_row; ++row) {
    for (bool cell : care[row - 1])
      if (cell) return true;
  }
  return false;
}

void Scroll(View& view, int top, int bottom, const Mask& care_after, std::string& out) {
  // A scroll whose rows are all drawn anew later in the step is not sent.
  if (!AnyCare(care_after, top, bottom)) return;
  SetRegion(view, top, bottom, out);
  std::string move = CursorPosition(bottom, 1);
  int column = 1;
  if (view.row != 0) {
    const auto vertical = Vertical(view, bottom);
    if (vertical && vertical->size() <= move.size()) {
      move = *vertical;
      column = view.column;
    }
  }
  out += move + "\n";
  for (int row = top; row < bottom; ++row) view.cells[row - 1] = view.cells[row];
  view.cells[bottom - 1].fill(kBlank);
  view.row = bottom;
  view.column = column;
}

void PlaceCursor(View& view, const Grid& model, const ModelStep& step, std::string& out) {
  // A cursor waiting at the end of the row is where a byte in column 80 left it.
  if (step.pending_wrap && view.row == step.row && view.column == 0) return;
  MoveTo(view, model, step.row, step.column, out);
}

std::string DrawStep(View& view, Grid& model, const ModelStep& step) {
  const std::vector<Mask> care = CareAfterEachChange(step.changes);
  std::string out;
  bool drawn = true;
  std::size_t last_drawn = 0;
  for (std::size_t i = 0; i < step.changes.size(); ++i) {
    const ScreenChange& change = step.changes[i];
    const bool boundary =
        change.kind == ScreenChange::Kind::kScroll || change.kind == ScreenChange::Kind::kRegion;
    if (boundary && !drawn) {
      DrawDifferences(view, model, care[last_drawn], out);
      drawn = true;
    }
    ApplyChange(model, change);
    if (change.kind == ScreenChange::Kind::kScroll) {
      Scroll(view, change.first_row, change.last_row, care[i], out);
    } else if (change.kind == ScreenChange::Kind::kRegion) {
      SetRegion(view, change.first_row, change.last_row, out);
    } else {
      drawn = false;
      last_drawn = i;
    }
  }
  DrawDifferences(view, model, FullMask(), out);
  PlaceCursor(view, model, step, out);
  return out;
}

// The first step, with the model's first scroll region set on the terminal
// before anything is drawn (free while the cursor is unknown anyway) or only
// when the first scroll needs it, whichever is shorter.
std::string DrawFirstStep(View& view, Grid& model, const ModelStep& step) {
  View lazy_view = view;
  Grid lazy_model = model;
  const std::string lazy = DrawStep(lazy_view, lazy_model, step);
  const Screen fresh;
  std::string eager;
  SetRegion(view, fresh.region_top, fresh.region_bottom, eager);
  eager += DrawStep(view, model, step);
  if (eager.size() <= lazy.size()) return eager;
  view = lazy_view;
  model = lazy_model;
  return lazy;
}

}  // namespace

std::vector<std::string> LeastOutput(const std::vector<ModelStep>& steps) {
  View view = UnknownView();
  Grid model = BlankGrid();
  std::vector<std::string> output;
  for (const ModelStep& step : steps) {
    output.push_back(output.empty() ? DrawFirstStep(view, model, step)
                                    : DrawStep(view, model, step));
  }
  if (!steps.empty()) {
    std::string& last = output.back();
    SetRegion(view, kFirstRow, kLastRow, last);
    PlaceCursor(view, model, steps.back(), last);
  }
  return output;
}

}  // namespace skedwiz::bench
