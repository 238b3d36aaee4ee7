// The console drawing its screen into a pipe, as on a terminal of a given size,
// with an emulator of that size reading the pipe: after each step the test asks
// whether the emulator shows the model.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "support/vterm_oracle.h"

namespace skedwiz::testing {

class DrawnConsole {
 public:
  // `keys` are typed ahead; the keyboard then ends (no test can hang on it).
  DrawnConsole(int rows, int columns, std::string_view keys = "");
  ~DrawnConsole();
  DrawnConsole(const DrawnConsole&) = delete;
  DrawnConsole& operator=(const DrawnConsole&) = delete;

  operator Console&() { return console_; }
  Screen& screen() { return console_.screen; }
  Terminal& terminal() { return console_.terminal; }
  VtermOracle& oracle() { return watch_.oracle(); }
  // Sends what changed (as the console does before each key wait) and shows it
  // to the emulator.
  void Draw();
  // Shows the emulator whatever the console has written so far.
  std::string TakeOutput();
  // Empty when the emulator shows the model.
  std::string Difference() const { return DifferenceFromModel(watch_.oracle(), console_.screen); }
  // The terminal changes size; the emulator with it.
  void Resize(int rows, int columns);
  // Gives the device back and shows the emulator the last bytes.
  void Close();
  const std::string& output() const { return watch_.sent(); }

 private:
  Console console_;
  ScreenWatch watch_;
  int keys_fd_ = -1;
  int output_read_fd_ = -1;
  int output_write_fd_ = -1;
};

}  // namespace skedwiz::testing
