// A pseudo-terminal of a given size: the program's side is a real terminal
// (raw mode, window size), the test's side types keys and reads what is drawn.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace skedwiz::testing {

class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int columns);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  int program_fd() const { return slave_; }  // the terminal the program uses
  void Type(std::string_view keys);
  void Resize(int rows, int columns);
  // Closes the test's side: the program's terminal is hung up, as when its
  // window closes. Nothing can be typed or read after it.
  void HangUp();
  // Reads what the program wrote until `count` bytes have come (or the deadline).
  std::string ReadBytes(std::size_t count, std::chrono::milliseconds limit);
  // Reads whatever has come, without waiting.
  std::string ReadAvailable();
  // Waits up to `limit` for a first byte, then reads whatever has come: one call,
  // so the bytes keep their order.
  std::string ReadSome(std::chrono::milliseconds limit);

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The settings of a terminal as `stty -g` prints them, for comparing.
std::string TerminalSettings(int fd);

}  // namespace skedwiz::testing
