// A terminal emulator (libvterm) fed with every byte the program writes: what a
// real terminal of that size would show.
#pragma once

#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;
struct VTermState;

namespace skedwiz {
struct Screen;
}

namespace skedwiz::testing {

class VtermOracle {
 public:
  VtermOracle(int rows, int columns);
  ~VtermOracle();
  VtermOracle(const VtermOracle&) = delete;
  VtermOracle& operator=(const VtermOracle&) = delete;

  void Feed(std::string_view bytes);
  // The window changes size (what it showed stays where it fits).
  void Resize(int rows, int columns);
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // Row `row` (from 1), all columns in UTF-8, a blank for an empty cell.
  std::string Row(int row) const;
  int CursorRow() const;  // from 1
  int CursorColumn() const;
  int bells() const { return bells_; }

 private:
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermState* state_ = nullptr;
  int rows_;
  int columns_;
  int bells_ = 0;
  friend int CountBell(void* user);
};

// The terminal's scroll region and cursor visibility after a byte stream, as
// a terminal keeps them: DECSTBM (ESC [ t ; b r), DECTCEM (ESC [ ? 25 h / l),
// and a full reset (ESC c).
struct TerminalModes {
  bool whole_region = true;
  bool cursor_visible = true;
};

TerminalModes ModesAfter(std::string_view bytes, int rows);

// The one emulator watching what a program or a console sends: every byte is
// shown on it and kept, for the modes it leaves and for failure messages.
class ScreenWatch {
 public:
  ScreenWatch(int rows, int columns) : oracle_(rows, columns) {}

  void Show(std::string_view bytes);
  void Resize(int rows, int columns) { oracle_.Resize(rows, columns); }
  const VtermOracle& oracle() const { return oracle_; }
  // To show what stood on the terminal before the watch began.
  VtermOracle& oracle() { return oracle_; }
  const std::string& sent() const { return sent_; }
  TerminalModes Modes() const { return ModesAfter(sent_, oracle_.rows()); }
  // The rows one after the other, so a text that wraps at the right edge reads on.
  std::string Text() const;
  // The text on the cursor's row before the cursor.
  std::string BeforeCursor() const;

 private:
  VtermOracle oracle_;
  std::string sent_;
};

// Empty when the emulator shows exactly the model: rows 1 to min(25, rows) in
// columns 1 to 80, every other cell blank, the cursor where the model has it.
// Otherwise a description of the first differences.
std::string DifferenceFromModel(const VtermOracle& oracle, const Screen& screen);

}  // namespace skedwiz::testing
