// What each platform provides under the terminal: the device itself, and
// nothing else. terminal.cpp holds everything that is the same everywhere (the
// key loop, acting on the device's events, the step's drawing through the
// screen back-end, the giving back of the screen, the transcript) and calls
// down into these; a platform file never calls back up. The device only moves
// bytes and events, and changes and gives back the terminal's modes.
//
// terminal_posix.cpp: termios, signals, poll, read and write.
// terminal_windows.cpp: the console's own API, ReadFile and WriteFile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/characters.h"
#include "console/screen.h"
#include "console/terminal.h"

namespace skedwiz {

bool IsTerminalDevice(int fd);
// The character set of the environment's locale, decided once.
CharacterSet LocaleCharacterSet();
// The character takes exactly one column on this platform's terminals.
bool TakesOneColumn(char32_t character);

// Makes the changes the terminal's modes need (handlers, raw mode, screen
// modes), each recorded with its undo in the device it gives the terminal.
// True when Ctrl+Z may stop the program.
bool OpenDevice(Terminal& terminal);
// The screen back-end for the terminal's output (a screen's only).
std::unique_ptr<ScreenBackEnd> OpenScreenBackEnd(Terminal& terminal);
// Undoes every recorded change in one walk, in reverse, and lets the device
// go. The screen has been given back before. Safe to call again.
void CloseDevice(Terminal& terminal);
// Ctrl+Z, after the screen was given back: the keyboard as it was found, the
// program stopped, and the keyboard taken again once it is continued. The
// caller draws the screen anew.
void SuspendDevice(Terminal& terminal);
// Continued after a stop the program did not ask for: the terminal taken again.
void TakeBackDevice(const Terminal& terminal);

// How the output went. The state is the terminal's from then on.
struct OutputResult {
  OutputState state = OutputState::kWorking;
  int error = 0;  // kFailed: the C library's number for the reason
};

// Sends all of `bytes` to the output; in one write unless the device takes
// less at a time. A device that blocks past a run-ending event is abandoned.
OutputResult WriteOutput(Terminal& terminal, std::string_view bytes);

// What the device saw since the last look: one look a turn of the key loop
// (and one at the close). An ending signal stays once seen: the terminal may
// be gone, and every later look ends the run the same way.
struct DeviceEvents {
  int ending_signal = 0;  // the signal's number (POSIX's numbers on every platform)
  bool interrupted = false;
  bool stop_asked = false;
  bool continued = false;  // after a stop the program did not ask for
  bool resized = false;    // the window changed its size
};
DeviceEvents TakeDeviceEvents(Terminal& terminal);

enum class InputWait : std::uint8_t { kBytes, kTimedOut, kWoken, kEnded };
// Waits for input, a run-ending event or another event of the device; with
// `timeout_ms` >= 0 for at most that long (a device that can't time its wait,
// a pipe or the console's own line editing, waits on). What was read is in
// `bytes`.
InputWait WaitForInput(Terminal& terminal, int timeout_ms, std::string& bytes);
// Throws away every key the device holds typed but not yet read.
void DiscardDeviceInput(const Terminal& terminal);

// The size the terminal reports; 0 for what it does not know.
struct TerminalSize {
  int rows = 0;
  int columns = 0;
};
TerminalSize AskDeviceSize(const Terminal& terminal);
// The bytes the restore in haste (a fatal fault) sends.
void PrepareEmergencyRestore(const Terminal& terminal, std::string_view bytes);

}  // namespace skedwiz
