/*
 * Opens a pseudo-terminal pair and keeps both ends: keys are written to master_, what the program
 * draws is polled and read from it, and slave_ is the end handed out for the program. HangUp sets
 * master_ to -1, after which the readers return empty at once and typing a key throws.
 * TerminalSettings flattens a terminal's settings into text, so that two looks can be compared.
 */
#include "support/pty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace skedwiz::testing {

PseudoTerminal::PseudoTerminal(int rows, int columns) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty");
  // Neither end passes through an exec: a copy of the master left open in a child would keep the
  // terminal from hanging up when this one closes.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PseudoTerminal::~PseudoTerminal() {
  close(slave_);
  HangUp();
}

void PseudoTerminal::HangUp() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PseudoTerminal::Type(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t n = write(master_, keys.data(), keys.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("typing into the terminal");
    keys.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PseudoTerminal::Resize(int rows, int columns) {
  winsize size = {};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ioctl(master_, TIOCSWINSZ, &size);
}

std::string PseudoTerminal::ReadBytes(std::size_t count, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string bytes;
  if (master_ < 0) return bytes;
  while (bytes.size() < count) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd = {master_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the deadline check.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    // One read takes up to 4096 bytes, so more than `count` can come back: a count of 1 may return
    // 300.
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

std::string PseudoTerminal::ReadAvailable() {
  std::string bytes;
  if (master_ < 0) return bytes;
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    if (poll(&fd, 1, 0) <= 0) return bytes;
    char buffer[4096];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string PseudoTerminal::ReadSome(std::chrono::milliseconds limit) {
  // With a limit of 0 this reads nothing, and ReadAvailable still takes what is there.
  std::string bytes = ReadBytes(1, limit);
  bytes += ReadAvailable();
  return bytes;
}

std::string TerminalSettings(int fd) {
  termios settings = {};
  if (tcgetattr(fd, &settings) != 0) return "not a terminal";
  char text[64];
  std::string out;
  std::snprintf(text, sizeof text, "%x:%x:%x:%x", settings.c_iflag, settings.c_oflag,
                settings.c_cflag, settings.c_lflag);
  out = text;
  for (cc_t c : settings.c_cc) {
    std::snprintf(text, sizeof text, ":%x", c);
    out += text;
  }
  return out;
}

}  // namespace skedwiz::testing
