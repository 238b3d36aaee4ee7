// A pseudo-terminal for the console of the test process itself, its output read
// all the time on a thread of its own into the emulator watcher, so the console
// never waits for its reader and a test can wait for what the terminal shows.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

#include "console/console.h"
#include "support/pty.h"
#include "support/vterm_oracle.h"

namespace skedwiz::testing {

class WatchedTerminal {
 public:
  WatchedTerminal(int rows, int columns);
  ~WatchedTerminal();
  WatchedTerminal(const WatchedTerminal&) = delete;
  WatchedTerminal& operator=(const WatchedTerminal&) = delete;

  PseudoTerminal& pty() { return pty_; }
  int fd() const { return pty_.program_fd(); }

  // Waits (up to a deadline) until `row` starts with `text`.
  bool WaitForRow(int row, const std::string& text);
  std::string Row(int row);
  int Bells();
  bool WaitForBells(int count);
  void Resize(int rows, int columns);
  // Keys typed before the console makes the keyboard raw are echoed by the
  // terminal itself: waits for that echo on row 1.
  bool WaitForEcho(const std::string& text) { return WaitForRow(1, text); }
  // Sends what the console has not drawn yet, and waits until every byte it
  // wrote has reached the emulator.
  bool WaitForAllOutput(Console& console);
  // Empty when the emulator shows the console's screen model.
  std::string Difference(const Console& console);

 private:
  void Read();

  PseudoTerminal pty_;
  ScreenWatch watch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int markers_ = 0;  // written by the test's thread only
  std::atomic<bool> stopping_ = false;
  std::thread reader_;
};

}  // namespace skedwiz::testing
