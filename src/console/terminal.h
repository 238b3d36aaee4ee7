// The real device behind the console: the keyboard and the terminal (or the
// streams standard input and output are redirected to).
#pragma once

#include <string>
#include <string_view>

#include "console/screen.h"

namespace skedwiz {

enum class KeyKind {
  kCharacter,   // a printable byte, in `byte`
  kEnter,
  kBackspace,   // Backspace, Ctrl+H
  kEraseLine,   // Esc, Ctrl+U
  kBreak,       // Ctrl+C typed, or SIGINT
  kRefused,     // a key the answer line does not take: beep
  kSignal,      // SIGHUP or SIGTERM, in `signal_number`
  kEndOfInput,  // redirected input has ended
};

struct Key {
  KeyKind kind = KeyKind::kRefused;
  char byte = 0;
  int signal_number = 0;
};

enum class InputMode {
  kStream,     // not a terminal: bytes read as if typed
  kRaw,        // a terminal, raw mode (full-screen use)
  kCanonical,  // a terminal, its own line editing (output redirected)
};

enum class OutputMode {
  kNone,        // nothing is written (tests that only look at the model)
  kScreen,      // a terminal: the model is drawn on it
  kTranscript,  // not a terminal: a plain transcript
};

struct Terminal {
  int input_fd = -1;
  int output_fd = -1;
  InputMode input_mode = InputMode::kStream;
  OutputMode output_mode = OutputMode::kNone;
  std::string output;  // the bytes of the current step, sent in one write
};

// Picks the modes from what the descriptors are and prepares the device.
void OpenTerminal(Terminal& terminal, int input_fd, int output_fd);
// Undoes every change OpenTerminal made to the device.
void CloseTerminal(Terminal& terminal, Screen& screen);

// Sends everything that changed on the screen (and any transcript text) in one write.
void Flush(Terminal& terminal, Screen& screen);
// Flushes, then waits for the next key.
Key ReadKey(Terminal& terminal, Screen& screen);
void Bell(Terminal& terminal);
// Text for the plain transcript; ignored unless the output is a transcript.
void TranscriptWrite(Terminal& terminal, std::string_view text);
// Throws away every key typed but not yet read.
void DiscardTypedAhead(Terminal& terminal);
// Both standard input and output are terminals (the key wait is shown only then).
bool IsInteractive(const Terminal& terminal);

}  // namespace skedwiz
