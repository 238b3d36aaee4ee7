// The Windows console as the device under the terminal: its modes and code
// pages entered and given back, key records read and turned into the bytes a
// POSIX terminal sends for the same keys (so one key grammar serves both), the
// window size, writing, and the console's control events turned into the same
// interruptions as the POSIX signals.
//
// Keys as bytes: Enter CR, Backspace DEL, Esc, Ctrl+H BS, Ctrl+U NAK, Ctrl+C
// ETX, a character as its UTF-8 bytes, Alt+character as Esc and the character,
// arrows, editing and function keys as their CSI or SS3 sequences (which the
// key grammar reads whole and ignores). Everything else gives no bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz {

// A character beyond the first 65536 comes as two records, one for each half
// of its UTF-16 pair; the first half waits here for the second.
struct InputRecordDecoder {
  wchar_t high_surrogate = 0;
};

struct InputRecordBytes {
  std::string bytes;
  bool resized = false;  // the window (its buffer) changed size
};

// The bytes a POSIX terminal sends for what the record reports. Pure.
InputRecordBytes BytesOfInputRecord(InputRecordDecoder& decoder, const INPUT_RECORD& record);

// The console modes for full-screen use, from the modes found. Pure.
// Input: processed input, line input, echo, mouse and terminal-sequence input
// off (Ctrl+C arrives as a key, keys come as records), window-size events on.
DWORD RawInputMode(DWORD mode);
// Output: the renderer's sequences understood, and a line feed only moves down,
// as on a POSIX terminal in raw mode.
DWORD ScreenOutputMode(DWORD mode);

// Ctrl+Break is SIGINT's counterpart; closing the console window, logging off
// and shutting down are SIGHUP's.
enum class ConsoleInterruption : std::uint8_t { kNone, kInterrupt, kHangUp };

// One change made to the console or to the program's hold on it, with what
// undoes it.
struct ConsoleUndo {
  enum class Kind : std::uint8_t {
    kInputMode,        // `value`: the old input mode
    kOutputMode,       // `value`: the old output mode
    kInputCodePage,    // `value`: the old code page
    kOutputCodePage,   // `value`: the old code page
    kControlHandler,   // the control handler installed
    kCancelBlockedIo,  // control events cancel the blocking call (CancelBlockedIoOnControl)
    kFaultFilter,      // the restore in haste installed; `filter`: the one it replaced
    kScreenModes,      // the screen drawn: its modes given back by the bytes of the giving back
  };
  Kind kind = Kind::kInputMode;
  DWORD value = 0;
  LPTOP_LEVEL_EXCEPTION_FILTER filter = nullptr;
};

struct WindowsConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  InputRecordDecoder decoder;
  std::vector<ConsoleUndo> undo;  // in the order the changes were made
};

// Takes the console for full-screen use: processed input, line input and echo
// off (so Ctrl+C arrives as a key), window-size events on, the renderer's
// sequences understood on output, UTF-8 code pages, the control handler
// installed. Each change is recorded with its undo; false when a handle is not
// a console (what was changed already is recorded and must be given back).
bool EnterConsoleModes(WindowsConsole& console, HANDLE input, HANDLE output);
// Undoes every recorded change, in reverse order; where the screen's record
// stands, `screen_restore` (the bytes that give back its modes) is written.
// Safe to call again.
void GiveBackConsoleModes(WindowsConsole& console, std::string_view screen_restore = {});
// The fault filter the program's replaced (null for none).
LPTOP_LEVEL_EXCEPTION_FILTER PreviousFaultFilter(const WindowsConsole& console);

struct ConsoleRead {
  std::string bytes;
  bool resized = false;
  ConsoleInterruption interruption = ConsoleInterruption::kNone;
  bool failed = false;  // the input could not be read (GetLastError tells why)
};

// Waits for keys, a resize or an interruption, at most `timeout_ms`
// milliseconds (INFINITE: no limit); an empty read when the time ran out.
ConsoleRead ReadConsoleBytes(WindowsConsole& console, DWORD timeout_ms);
// The console's control handler: records the event as an interruption and
// wakes the key wait; a close, log-off or shut-down also waits (a few seconds
// at most) for ConsoleRunEnded, since the system ends the process as soon as
// the handler returns. TRUE for the events it handles.
BOOL WINAPI OnConsoleControl(DWORD event);
// The interruption that came and has not yet been taken; taking it clears it.
ConsoleInterruption TakeConsoleInterruption();
// The end processing is done: a close, log-off or shut-down waiting for it may
// let the system end the process.
void ConsoleRunEnded();
// A key wait on a pipe or a file is a plain read, and output to a pipe nobody
// reads a plain write, that no event ends: from now on a control event, once
// recorded, also cancels the calling thread's call inside a CancellableCall.
// Until StopCancellingBlockedIo. Other calls (the event file's) are never cancelled.
void CancelBlockedIoOnControl();
void StopCancellingBlockedIo();

// Marks, for its lifetime, the one blocking call a control event may cancel.
struct CancellableCall {
  CancellableCall();
  ~CancellableCall();
  CancellableCall(const CancellableCall&) = delete;
  CancellableCall& operator=(const CancellableCall&) = delete;
};

struct ConsoleSize {
  int rows = 0;
  int columns = 0;
};

// The visible window (not the whole buffer); zero rows and columns when unknown.
ConsoleSize ConsoleWindowSize(const WindowsConsole& console);

// Writes UTF-8 text to the console; false when it did not all go out.
bool WriteConsoleBytes(const WindowsConsole& console, std::string_view bytes);

}  // namespace skedwiz
