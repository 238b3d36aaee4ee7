// A console attached to a pipe: tests type bytes and read the screen model.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace skedwiz::testing {

// Owns a pipe whose read end is the console's keyboard. The typed bytes are
// written before the operation under test runs; the write end is closed so a
// missing answer shows as the end of input instead of hanging the test.
class TypedConsole {
 public:
  explicit TypedConsole(std::string_view keys, int output_fd = -1);
  ~TypedConsole();
  TypedConsole(const TypedConsole&) = delete;
  TypedConsole& operator=(const TypedConsole&) = delete;

  const Screen& screen() const { return TheConsole().screen; }
  std::string Row(int row) const;  // the row with its trailing blanks dropped

 private:
  int read_fd_ = -1;
};

// Same, with the prompt window of the program already set (rows 3 to 18).
class PromptWindowConsole {
 public:
  explicit PromptWindowConsole(std::string_view keys, int output_fd = -1);

  const Screen& screen() const { return console_.screen(); }
  std::string Row(int row) const { return console_.Row(row); }

 private:
  TypedConsole console_;
};

}  // namespace skedwiz::testing
