// The real device behind the console: the keyboard and the terminal (or the
// streams standard input and output are redirected to).
//
// On a terminal (both standard input and output) the keyboard is read raw and
// the screen model is drawn cell for cell. With output redirected a plain
// transcript is written; with input redirected its bytes are read as if typed.
// Every change made to the terminal is recorded with its undo and undone, in
// reverse, on every way out.
//
// One header for every platform: terminal.cpp holds what is the same everywhere
// (the step's output, the transcript, driving the renderer), terminal_posix.cpp
// and terminal_windows.cpp the device itself: the functions below its line, and
// ReadKey, DiscardTypedAhead and LocaleCharacterSet, which wait on it, flush
// it and say what it takes.
#pragma once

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

// How long the rest of an escape sequence (or of a character of several bytes)
// may take to come after its first byte. A terminal sends a sequence at once,
// but the program is also used over serial lines and remote logins, where its
// bytes come apart: a byte takes 100 ms at 110 baud, and a packet lost on a
// remote login comes again after at least 200 ms. Half a second covers both.
// The cost is small: a lone Esc erases the answer half a second late, and a key
// pressed that soon after Esc is taken as Alt and that key (refused with a beep,
// the answer left as it was, so the operator sees that the Esc did nothing).
inline constexpr int kSequenceTimeoutMs = 500;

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

struct Terminal {
  int input_fd = -1;
  int output_fd = -1;
  InputMode input_mode = InputMode::kStream;
  OutputMode output_mode = OutputMode::kNone;
  CharacterSet characters = CharacterSet::kAscii;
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
  int emergency_row = 0;  // the row the emergency restore is prepared for
};

// Picks the modes from what the descriptors are and prepares the device.
void OpenTerminal(Terminal& terminal, int input_fd, int output_fd);
// Prepares the device for the modes given.
void OpenTerminalAs(Terminal& terminal, int input_fd, int output_fd, const TerminalSetup& setup);
// Undoes every change OpenTerminal made to the device. Safe to call again.
void CloseTerminal(Terminal& terminal, Screen& screen);

// Sends everything that changed on the screen (and any transcript text) in one write.
void Flush(Terminal& terminal, Screen& screen);
// Flushes, then waits for the next key. A run-ending event (Ctrl+C, a signal
// that ends the process, the end of redirected input) is thrown as an Interruption.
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
// The input is lines of text (redirected, or the terminal's own line editing),
// not keys to edit an answer with.
bool InputIsText(const Terminal& terminal);
// The character set of the environment's locale, decided once.
CharacterSet LocaleCharacterSet();
// The terminal has a new size: everything is drawn again at the next flush.
void ResizeTerminal(Terminal& terminal, int rows, int columns);

// ---- The device: one implementation per platform. ----

// Standard input, output or error closed when the program starts is opened on
// the null device, before anything else can take its number (a pipe taking
// descriptor 0 would be read as the keyboard, a file taking 1 would get the
// transcript). The first thing the program does.
void OpenClosedStandardStreams();

bool IsTerminalDevice(int fd);
// Records and makes the changes the modes need (handlers, raw mode, screen modes).
void OpenDevice(Terminal& terminal, const TerminalSetup& setup);
// Undoes every recorded change, in reverse; the screen modes through `output`.
void CloseDevice(Terminal& terminal, Screen& screen);
// Sends `bytes`; a device that fails or blocks past a run-ending signal is given up.
void WriteToDevice(Terminal& terminal, std::string_view bytes);
// The size the terminal reports; the classic 24x80 when it does not know.
void AskTerminalSize(const Terminal& terminal, int& rows, int& columns);
// The window changed its size since the last look.
bool TakeResizeNotice();
// The bytes the restore in haste (a fatal fault) sends.
void PrepareEmergencyRestore(const Terminal& terminal, std::string_view bytes);
// The character takes exactly one column on this platform's terminals.
bool TakesOneColumn(char32_t character);
// Brings what the terminal shows to the model: the renderer's bytes put into
// the step's output (a Windows console's buffer is written at once instead).
void PresentChanges(Terminal& terminal, const Screen& screen);

// ---- Shared code the device uses. ----

// Renders what changed on the screen into the step's output, without sending it.
void DrawChanges(Terminal& terminal, Screen& screen);
// Sends the step's output.
void SendOutput(Terminal& terminal);
// The scroll region, the cursor's place and its visibility given back, sent.
void SendScreenRestore(Terminal& terminal, const Screen& screen);
// The terminal shows something the program did not draw: its size asked again
// and everything drawn at the next flush.
void ForgetShownScreen(Terminal& terminal);
// What a decoded key is to the answer line: a character that can't enter an
// answer is refused, and so is an editing key typed while the screen is too
// small to show the answer. Ctrl+Z is left to the device.
Key KeyForAnswerLine(const Terminal& terminal, const Key& decoded);

}  // namespace skedwiz
