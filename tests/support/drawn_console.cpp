/*
 * Runs a console in screen mode against a pipe and replays what it writes on an emulator of the
 * same size. Draw flushes the screen model into the pipe, then TakeOutput empties the pipe into
 * the emulator, after which the two can be compared. Writer and reader share one thread, so the
 * pipe must hold all that is written between two reads.
 */
#include "support/drawn_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "support/bytes.h"

namespace skedwiz::testing {

DrawnConsole::DrawnConsole(int rows, int columns, std::string_view keys) : watch_(rows, columns) {
  int key_pipe[2];
  int output_pipe[2];
  if (pipe2(key_pipe, O_CLOEXEC) != 0 || pipe2(output_pipe, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  if (write(key_pipe[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
    throw std::runtime_error("typing keys");
  close(key_pipe[1]);
  keys_fd_ = key_pipe[0];
  output_read_fd_ = output_pipe[0];
  output_write_fd_ = output_pipe[1];
  // The write end stays open in this process, so a blocking read to the end would never return;
  // non-blocking, it stops once the pipe is empty.
  fcntl(output_read_fd_, F_SETFL, O_NONBLOCK);
  // Room for any one step's output, so the console never waits for the reader.
  fcntl(output_write_fd_, F_SETPIPE_SZ, 1 << 20);
  AttachConsoleAs(
      console_, keys_fd_, output_write_fd_,
      TerminalSetup{InputMode::kRaw, OutputMode::kScreen, rows, columns, CharacterSet::kUtf8});
}

DrawnConsole::~DrawnConsole() {
  // Close still writes to and reads from the pipe, so the descriptors are closed after it.
  Close();
  close(keys_fd_);
  close(output_read_fd_);
  close(output_write_fd_);
}

void DrawnConsole::Draw() {
  Flush(console_.terminal, console_.screen);
  TakeOutput();
}

std::string DrawnConsole::TakeOutput() {
  const std::string bytes = ReadToEnd(output_read_fd_);
  watch_.Show(bytes);
  return bytes;
}

void DrawnConsole::Resize(int rows, int columns) {
  watch_.Resize(rows, columns);
  ResizeTerminal(console_.terminal, rows, columns);
}

void DrawnConsole::Close() {
  DetachConsole(console_);
  TakeOutput();
}

}  // namespace skedwiz::testing
