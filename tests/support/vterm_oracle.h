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

// Empty when the emulator shows exactly the model: rows 1 to min(25, rows) in
// columns 1 to 80, every other cell blank, the cursor where the model has it.
// Otherwise a description of the first differences.
std::string DifferenceFromModel(const VtermOracle& oracle, const Screen& screen);

}  // namespace skedwiz::testing
