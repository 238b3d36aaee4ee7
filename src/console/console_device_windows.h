// The Windows console as the device under the terminal: its modes and code
// pages entered and given back, key records read and turned into the bytes a
// POSIX terminal sends for the same keys (so one key grammar serves both), the
// window size, the screen model drawn into the console's buffer with the
// buffer's own calls, writing, and the console's control events turned into
// the same interruptions as the POSIX signals.
//
// Drawing needs no terminal sequences: cells are written where they belong
// (WriteConsoleOutputCharacterW), scrolls of the prompt window are moved in
// the buffer (ScrollConsoleScreenBufferW), the cursor is placed
// (SetConsoleCursorPosition) and hidden while a step draws (the cursor info).
// So every console draws the screen, also one without the sequences (before
// Windows 10, or its legacy console), and a console that would count the
// bytes of a sequence as characters of its rows cannot break them.
//
// Keys as bytes: Enter CR, Backspace DEL, Esc, Ctrl+H BS, Ctrl+U NAK, Ctrl+C
// ETX, a character as its UTF-8 bytes, Alt+character as Esc and the character,
// arrows, editing and function keys as their CSI or SS3 sequences (which the
// key grammar reads whole and ignores). Everything else gives no bytes.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/renderer.h"
#include "console/screen.h"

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
// Output: processed, so the beep sounds; nothing else is needed, since the
// screen is drawn with the buffer's calls.
DWORD ScreenOutputMode(DWORD mode);

// Ctrl+Break is SIGINT's counterpart; closing the console window, logging off
// and shutting down are SIGHUP's.
enum class ConsoleInterruption : std::uint8_t { kNone, kInterrupt, kHangUp };

// One change made to the console, with what undoes it.
struct ConsoleUndo {
  enum class Kind : std::uint8_t {
    kInputMode,        // `value`: the old input mode
    kOutputMode,       // `value`: the old output mode
    kInputCodePage,    // `value`: the old code page
    kOutputCodePage,   // `value`: the old code page
    kControlHandler,   // the control handler installed
    kCursorShape,      // `value`: the cursor's old size; it is made visible again
    kCancelBlockedIo,  // control events cancel the blocking call (CancelBlockedIoOnControl)
    kFaultFilter,      // the restore in haste installed; `filter`: the one it replaced
    kScreenModes,      // the screen drawn into the console's buffer
  };
  Kind kind = Kind::kInputMode;
  DWORD value = 0;
  LPTOP_LEVEL_EXCEPTION_FILTER filter = nullptr;
};

// How the screen's record is undone: at a close with the model and what the
// console shows of it; in haste (a fault) knowing only the row the cursor goes
// under; with neither, not at all.
struct ScreenRestore {
  const Renderer* renderer = nullptr;
  const Screen* screen = nullptr;
  int row_in_haste = 0;
};

// What the console's buffer is known to show of the model.
struct ConsoleDrawing {
  // False: the next drawing blanks the window and writes every row.
  bool known = false;
  // The buffer cell under the model's row 1, column 1: the window's top-left
  // when the window was last drawn whole (the buffer may be larger than it).
  COORD origin{0, 0};
  // The console's own colours, found at the start: blanked cells get them.
  WORD attributes = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  // Scrolls of the prompt window moved in the buffer; false: their rows written again.
  bool scroll_in_buffer = true;
  // The cursor's shape and visibility as the program last set them (or found
  // them): a step hides and shows it without asking the console first.
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  bool cursor_known = false;
};

struct WindowsConsole {
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE output = INVALID_HANDLE_VALUE;
  InputRecordDecoder decoder;
  std::vector<ConsoleUndo> undo;  // in the order the changes were made
  ConsoleDrawing drawing;
};

// Takes the console for full-screen use: processed input, line input and echo
// off (so Ctrl+C arrives as a key), window-size events on, processed output
// (for the beep: the screen is drawn with the buffer's calls, no sequences),
// UTF-8 code pages, the control handler installed. Each change is recorded with its undo; false
// when a handle is not a console (what was changed already is recorded and must be given back).
bool EnterConsoleModes(WindowsConsole& console, HANDLE input, HANDLE output);
// Readies the drawing into the output's buffer: the console's colours noted,
// the cursor's shape recorded with its undo. EnterConsoleModes does it too.
void PrepareConsoleDrawing(WindowsConsole& console);
// Undoes every recorded change, in reverse order. Safe to call again.
void GiveBackConsoleModes(WindowsConsole& console, const ScreenRestore& screen = {});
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

// Brings the console's buffer to the model: what the model's log of changes
// touched since the last drawing (or, when nothing is known of what the
// buffer shows, the whole window) written row by row, a run of each changed
// row in one call, scrolls moved in the buffer; then the cursor placed where
// the model has it. On a window too small for the screen, the renderer's
// plain form instead. The model stands at the window's top-left, rows beyond
// the window not shown, exactly as the renderer lays it out on a terminal. The
// caller clears `screen.changes`.
void DrawOnConsole(WindowsConsole& console, Renderer& renderer, const Screen& screen);
// The console back as the shell expects it after the screen: the cursor where
// the model has it (under the plain form, while the window is too small) and
// visible.
void RestoreConsoleScreen(WindowsConsole& console, const Renderer& renderer, const Screen& screen);
// In haste, before a fatal fault ends the program: the cursor visible, at the
// start of the row under `row` of the drawn screen.
void RestoreConsoleInHaste(WindowsConsole& console, int row);

// The console's buffer as the screen back-end: each step drawn with
// DrawOnConsole, the screen's modes given back with RestoreConsoleScreen. The
// console is the device's, and outlives the back-end.
std::unique_ptr<ScreenBackEnd> NewConsoleBufferScreen(WindowsConsole& console);

// Writes UTF-8 text to the console; false when it did not all go out.
bool WriteConsoleBytes(const WindowsConsole& console, std::string_view bytes);

}  // namespace skedwiz
