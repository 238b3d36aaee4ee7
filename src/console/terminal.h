// The terminal under the console: the keyboard and the screen (or the streams
// standard input and output are redirected to).
//
// On a terminal (both standard input and output) the keyboard is read raw and
// the screen model is drawn cell for cell. With output redirected a plain
// transcript is written; with input redirected its bytes are read as if typed.
// Every change made to the terminal is recorded with its undo and undone, in
// reverse, on every way out.
//
// terminal.cpp is the same on every platform; it calls down into the device
// (terminal_device.h), which each platform provides.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/characters.h"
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
  // What enters an answer and what the screen may send: picked from the locale.
  CharacterSet characters = CharacterSet::kAscii;
};

// How long the next byte of an escape sequence (or of a character of several
// bytes) may take to come after the one before it; a byte that comes later is
// a key of its own, and what was begun is ended (a lone Esc erases). A terminal
// sends a sequence at once; a slow line delivers its bytes one by one, 33 ms
// apart at 300 baud and 92 ms at 110 baud. A person types keys apart: Esc and
// then [ or O and a letter, typed by hand, come 150 ms or more apart and must
// be those keys, not a sequence that swallows two of them. (Any other key typed
// after Esc is a key at once, however soon: keys.h.) The cost: a lone Esc
// erases a tenth of a second late, and a sequence cut by a longer pause (a
// packet lost on a remote login) is refused with a beep, the rest of it typed.
inline constexpr int kSequenceTimeoutMs = 100;

// The standard descriptors, numbered alike by every platform's C library.
inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;

// A run-ending event the device saw. ReadKey throws it; the main flow turns it
// into its end processing.
struct Interruption {
  enum class Cause {
    kBreak,       // Ctrl+C, or SIGINT
    kSignal,      // another signal that ends the process, in `signal_number`
    kEndOfInput,  // redirected input ended while a key was awaited
  };
  Cause cause = Cause::kBreak;
  int signal_number = 0;
};

// What became of the output. Once it is not working nothing more is sent.
enum class OutputState : std::uint8_t {
  kWorking,
  kAbandoned,   // given up so that a run-ending event can end the run
  kFailed,      // a write failed (said once on standard error)
  kReaderGone,  // the transcript's reader has gone away: the run ends
};

// The platform's device under the terminal (terminal_device.h): its changes to
// the terminal's modes with their undo, and what it needs to move bytes and
// events. Owned by the terminal from the open to the close.
struct Device;
struct DeviceDeleter {
  void operator()(Device* device) const;
};

struct Terminal {
  int input_fd = -1;
  int output_fd = -1;
  InputMode input_mode = InputMode::kStream;
  OutputMode output_mode = OutputMode::kNone;
  OutputState output_state = OutputState::kWorking;
  std::string output;  // the bytes of the current step, sent in one write
  std::string input;   // the bytes of the last read (kept, so a read allocates nothing)
  std::chrono::steady_clock::time_point last_read{};  // when bytes last came
  KeyDecoder decoder;
  // What the terminal is known to show; its character set is also what enters
  // an answer (the terminal shows what the locale lets in).
  Renderer renderer;
  // How the screen is drawn (a screen's output only), chosen at the open.
  std::unique_ptr<ScreenBackEnd> screen_back_end;
  std::unique_ptr<Device, DeviceDeleter> device;
  bool size_from_device = true;
  bool end_of_input = false;  // once seen, every later read gives it again
  bool can_suspend = false;   // Ctrl+Z stops the program
  // The plain mode on a terminal: its own line editing already shows each answer.
  bool echoes_answers = false;
  int emergency_row = 0;  // the row the emergency restore is prepared for
};

// Standard input, output or error closed when the program starts is opened on
// the null device, before anything else can take its number (a pipe taking
// descriptor 0 would be read as the keyboard, a file taking 1 would get the
// transcript). The first thing the program does.
void OpenClosedStandardStreams();

// Picks the modes from what the descriptors are and prepares the device.
void OpenTerminal(Terminal& terminal, int input_fd, int output_fd);
// Prepares the device for the modes given.
void OpenTerminalAs(Terminal& terminal, int input_fd, int output_fd, const TerminalSetup& setup);
// Undoes every change OpenTerminal made to the device. Safe to call again.
void CloseTerminal(Terminal& terminal, Screen& screen);

// Sends everything that changed on the screen (and any transcript text) in one
// write, through the screen back-end.
void Flush(Terminal& terminal, Screen& screen);
// Flushes, then waits for the next key; none once the input has ended (the end
// of redirected input, a keyboard gone). A run-ending event (Ctrl+C, a signal
// that ends the process, the transcript's reader gone) is thrown as an
// Interruption.
std::optional<Key> ReadKey(Terminal& terminal, Screen& screen);
void Bell(Terminal& terminal);
// Text for the plain transcript; ignored unless the output is a transcript.
void TranscriptWrite(Terminal& terminal, std::string_view text);
// Throws away every key typed but not yet read.
void DiscardTypedAhead(Terminal& terminal);
// The terminal's line editing has shown the answer and its line end, so the
// transcript leaves them out (the plain mode on a terminal that can't draw).
bool EchoesAnswers(const Terminal& terminal);
// Both standard input and output are terminals and the screen is drawn.
bool IsInteractive(const Terminal& terminal);
// The input is lines of text (redirected, or the terminal's own line editing),
// not keys to edit an answer with.
bool InputIsText(const Terminal& terminal);
// A transcript write failed for another reason than its reader going away.
bool OutputFailed(const Terminal& terminal);
// The terminal has a new size: everything is drawn again at the next flush.
void ResizeTerminal(Terminal& terminal, int rows, int columns);

}  // namespace skedwiz
