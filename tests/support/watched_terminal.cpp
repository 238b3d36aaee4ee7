/*
 * Feeds the pseudo-terminal's output to the emulator on a reader thread and signals after each
 * chunk, while the test's thread waits on that signal or looks at the emulator. One mutex guards
 * the emulator on both sides. What the console writes can satisfy a wait only after Read() has
 * passed it on.
 */
#include "support/watched_terminal.h"

#include <unistd.h>

#include <chrono>

#include "console/console.h"
#include "support/program_run.h"

namespace skedwiz::testing {
namespace {

using namespace std::chrono_literals;

}  // namespace

// The thread starts within the initialiser list, so reader_ must stay the last member: Read() uses
// the others at once.
WatchedTerminal::WatchedTerminal(int rows, int columns)
    : pty_(rows, columns), watch_(rows, columns), reader_([this] { Read(); }) {}

WatchedTerminal::~WatchedTerminal() {
  stopping_ = true;
  reader_.join();
}

bool WatchedTerminal::WaitForRow(int row, const std::string& text) {
  std::unique_lock lock(mutex_);
  // rfind at position 0 tests for a prefix, so whatever follows `text` on the row does not matter.
  return changed_.wait_for(lock, kProgramDeadline,
                           [&] { return watch_.oracle().Row(row).rfind(text, 0) == 0; });
}

std::string WatchedTerminal::Row(int row) {
  std::lock_guard lock(mutex_);
  return watch_.oracle().Row(row);
}

int WatchedTerminal::Bells() {
  std::lock_guard lock(mutex_);
  return watch_.oracle().bells();
}

bool WatchedTerminal::WaitForBells(int count) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kProgramDeadline,
                           [&] { return watch_.oracle().bells() >= count; });
}

void WatchedTerminal::Resize(int rows, int columns) {
  std::lock_guard lock(mutex_);
  pty_.Resize(rows, columns);
  watch_.Resize(rows, columns);
}

// A marker written to the terminal after the console's last write arrives after
// every byte of it; the emulator ignores it (an operating system command of no
// meaning).
bool WatchedTerminal::WaitForAllOutput(Console& console) {
  Flush(console.terminal, console.screen);
  // The number keeps an earlier call's marker, which sent() may still hold, from ending this wait.
  const std::string marker = "\x1b]7777;watched " + std::to_string(++markers_) + "\x07";
  if (write(pty_.program_fd(), marker.data(), marker.size()) != static_cast<ssize_t>(marker.size()))
    return false;
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kProgramDeadline,
                           [&] { return watch_.sent().find(marker) != std::string::npos; });
}

std::string WatchedTerminal::Difference(const Console& console) {
  std::lock_guard lock(mutex_);
  return DifferenceFromModel(watch_.oracle(), console.screen);
}

void WatchedTerminal::Read() {
  while (!stopping_) {
    // The 20 ms limit lets the loop see stopping_ when no output comes, so the destructor's join
    // can end.
    const std::string bytes = pty_.ReadBytes(1, 20ms);
    if (bytes.empty()) continue;
    std::lock_guard lock(mutex_);
    watch_.Show(bytes);
    changed_.notify_all();
  }
}

}  // namespace skedwiz::testing
