// The real device behind the console: the keyboard and the terminal (or the
// streams standard input and output are redirected to).
//
// On a terminal (both standard input and output) the keyboard is read raw and
// the screen model is drawn cell for cell. With output redirected a plain
// transcript is written; with input redirected its bytes are read as if typed.
// Every change made to the terminal is recorded with its undo and undone, in
// reverse, on every way out.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"
#include "console/renderer.h"
#include "console/screen.h"

namespace skedwiz {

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

// How to use the descriptors. OpenTerminal picks this from what they are; tests
// give it explicitly (a screen drawn into a pipe, a terminal of a given size).
struct TerminalSetup {
  InputMode input_mode = InputMode::kStream;
  OutputMode output_mode = OutputMode::kNone;
  int rows = 0;  // the terminal's size; 0: asked from the terminal (and on resizes)
  int columns = 0;
};

// One change made to the device, with what undoes it.
struct TerminalUndo {
  enum class Kind : std::uint8_t {
    kWakePipe,        // the pipe that wakes a key wait when a signal comes
    kSignalAction,    // a signal handler installed; `action` is the old one
    kLineDiscipline,  // the keyboard in raw mode; `settings` are the old ones
    kScreenModes,     // the scroll region set; the cursor's visibility
  };
  Kind kind = Kind::kWakePipe;
  int signal_number = 0;
  struct sigaction action = {};
  termios settings = {};
};

struct Terminal {
  int input_fd = -1;
  int output_fd = -1;
  InputMode input_mode = InputMode::kStream;
  OutputMode output_mode = OutputMode::kNone;
  std::string output;  // the bytes of the current step, sent in one write
  KeyDecoder decoder;
  Renderer renderer;
  bool size_from_device = true;
  bool end_of_input = false;  // once seen, every later read gives it again
  bool output_failed = false;
  bool output_closed = false;  // the transcript's reader has gone away
  bool can_suspend = false;    // Ctrl+Z stops the program
  // The plain mode on a terminal: its own line editing already shows each answer.
  bool echoes_answers = false;
  termios raw_settings = {};
  int emergency_row = 0;           // the row the emergency restore is prepared for
  std::vector<TerminalUndo> undo;  // in the order the changes were made
  // Counted for measurements: write calls made and bytes they took.
  std::size_t write_calls = 0;
  std::size_t bytes_written = 0;
};

// Picks the modes from what the descriptors are and prepares the device.
void OpenTerminal(Terminal& terminal, int input_fd, int output_fd);
// Prepares the device for the modes given.
void OpenTerminalAs(Terminal& terminal, int input_fd, int output_fd, const TerminalSetup& setup);
// Undoes every change OpenTerminal made to the device. Safe to call again.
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
// The terminal's line editing has shown the answer and its line end, so the
// transcript leaves them out (the plain mode on a terminal that can't draw).
bool EchoesAnswers(const Terminal& terminal);
// Both standard input and output are terminals (the key wait is shown only then).
bool IsInteractive(const Terminal& terminal);
// The terminal has a new size: everything is drawn again at the next flush.
void ResizeTerminal(Terminal& terminal, int rows, int columns);

}  // namespace skedwiz
