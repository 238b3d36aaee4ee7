#include "console/terminal.h"

#include <errno.h>
#include <unistd.h>

namespace skedwiz {
namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

Key DecodeByte(unsigned char byte) {
  if (byte == '\n' || byte == '\r') return {KeyKind::kEnter};
  if (byte == 0x7F || byte == 0x08) return {KeyKind::kBackspace};
  if (byte == 0x1B || byte == 0x15) return {KeyKind::kEraseLine};
  if (byte == 0x03) return {KeyKind::kBreak};
  if (byte >= 0x20 && byte <= 0x7E) return {KeyKind::kCharacter, static_cast<char>(byte)};
  return {KeyKind::kRefused};
}

}  // namespace

void OpenTerminal(Terminal& terminal, int input_fd, int output_fd) {
  terminal = Terminal{};
  terminal.input_fd = input_fd;
  terminal.output_fd = output_fd;
  terminal.input_mode = InputMode::kStream;
  terminal.output_mode = output_fd < 0 ? OutputMode::kNone : OutputMode::kTranscript;
}

void CloseTerminal(Terminal& terminal, Screen& screen) { Flush(terminal, screen); }

void Flush(Terminal& terminal, Screen& screen) {
  screen.changes.clear();
  if (terminal.output.empty()) return;
  if (terminal.output_fd >= 0) WriteAll(terminal.output_fd, terminal.output);
  terminal.output.clear();
}

Key ReadKey(Terminal& terminal, Screen& screen) {
  Flush(terminal, screen);
  for (;;) {
    unsigned char byte = 0;
    const ssize_t n = read(terminal.input_fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return {KeyKind::kEndOfInput};
    // A carriage return before a newline is dropped.
    if (byte == '\r') continue;
    return DecodeByte(byte);
  }
}

void Bell(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) terminal.output.push_back('\a');
}

void TranscriptWrite(Terminal& terminal, std::string_view text) {
  if (terminal.output_mode == OutputMode::kTranscript) terminal.output.append(text);
}

void DiscardTypedAhead(Terminal&) {}

bool IsInteractive(const Terminal& terminal) {
  return terminal.input_mode == InputMode::kRaw && terminal.output_mode == OutputMode::kScreen;
}

}  // namespace skedwiz
