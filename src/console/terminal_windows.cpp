// The device on Windows: the console's own API for a console (see
// console_device_windows.h), ReadFile and WriteFile, unchanged bytes both
// ways, for pipes and files.
//
// The console's control events are the signals' counterparts: Ctrl+C (as a
// key in raw mode, as an event otherwise) and Ctrl+Break end the run as
// SIGINT does, with the key wait; closing the window, logging off and shutting
// down as SIGHUP does, with status 129 and no key wait.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "console/console_device_windows.h"
#include "console/renderer.h"
#include "console/terminal_device.h"

namespace skedwiz {
namespace {

// Bytes taken from a console in one read. Redirected input is read a byte at
// a time, so nothing after the answers is taken from a stream the program shares.
constexpr std::size_t kConsoleReadSize = 64;
// The number POSIX gives the signal a hang-up sends, so that the exit status
// is the same as there (128 + n).
constexpr int kHangUpSignal = 1;
// After an empty read of a console's line input (Ctrl+C ends the read), the
// control handler, which runs on a thread of its own, may not have recorded
// the event yet: it gets this long before the read is made again.
constexpr DWORD kControlEventDelayMs = 50;

}  // namespace

// The device's state. One terminal at a time has one, as the console is the
// process's.
struct Device {
  WindowsConsole console;
  bool input_is_console = false;
  bool output_is_console = false;
  bool resized = false;  // a window-size event came and was not yet taken
  // An interruption read from the console and not yet acted on; a hang-up
  // stays once seen: every later look ends the run the same way.
  ConsoleInterruption interruption = ConsoleInterruption::kNone;
  bool hung_up = false;
  // The restore in haste after a fault: the bytes that give back the screen
  // modes (or, on a console, the row the cursor goes under), prepared
  // beforehand.
  std::string emergency_bytes;
  int emergency_row = 0;
};

namespace {

// The device the fault filter gives back in haste: a fault can come at any
// moment, with nothing but this to reach the device by. Set from the open to
// the close.
std::atomic<Device*> g_fault_device{nullptr};
static_assert(std::atomic<Device*>::is_always_lock_free);

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsoleHandle(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// The screen on a console whose input is not one (answers piped in): only the
// output's modes change.
void TakeOutputModes(WindowsConsole& console) {
  DWORD mode = 0;
  if (!GetConsoleMode(console.output, &mode)) return;
  PrepareConsoleDrawing(console);
  const DWORD screen_mode = ScreenOutputMode(mode);
  if (screen_mode != mode && !SetConsoleMode(console.output, screen_mode)) return;
  console.undo.push_back({ConsoleUndo::Kind::kOutputMode, mode, nullptr});
}

// A run with a console but not in raw mode still gets Ctrl+C and the close as
// events; without the handler the system would end the process at once,
// before the end processing.
void InstallControlHandler(WindowsConsole& console) {
  if (SetConsoleCtrlHandler(OnConsoleControl, TRUE))
    console.undo.push_back({ConsoleUndo::Kind::kControlHandler, 0, nullptr});
}

// Takes the interruption the console recorded, keeping a hang-up.
void NoteInterruption(Device& device, ConsoleInterruption interruption) {
  if (interruption == ConsoleInterruption::kHangUp) device.hung_up = true;
  if (interruption != ConsoleInterruption::kNone) device.interruption = interruption;
}

// Beyond printable ASCII, the characters of the scripts whose every letter
// takes one column of a console's fixed-width font: Latin (with its
// supplements), Greek and Cyrillic. Others (wide, combining, or of fonts a
// console may lack) would put the screen and the model out of step.
struct CharacterRange {
  char32_t first;
  char32_t last;
};

constexpr CharacterRange kOneColumnCharacters[] = {
    {0x00A0, 0x00AC}, {0x00AE, 0x024F},  // Latin-1 (no soft hyphen), Latin Extended-A and -B
    {0x0370, 0x0377}, {0x037A, 0x037F}, {0x0384, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03FF},  // Greek
    {0x0400, 0x0482}, {0x048A, 0x052F},                    // Cyrillic and its supplement
    {0x1E00, 0x1EFF},                                      // Latin Extended Additional
};

// Keys as records of the console in raw mode.
InputWait ReadRawConsole(Device& device, int timeout_ms, std::string& bytes) {
  ConsoleRead read =
      ReadConsoleBytes(device.console, timeout_ms >= 0 ? static_cast<DWORD>(timeout_ms) : INFINITE);
  NoteInterruption(device, read.interruption);
  if (read.failed) return InputWait::kEnded;
  if (read.resized) device.resized = true;
  if (!read.bytes.empty()) {
    bytes = std::move(read.bytes);
    return InputWait::kBytes;
  }
  if (read.interruption != ConsoleInterruption::kNone || read.resized) return InputWait::kWoken;
  return InputWait::kTimedOut;
}

// A line of the console's own line editing, as UTF-8. Ctrl+C ends the read
// on Windows itself; the control event's cancel ends it everywhere.
InputWait ReadConsoleLine(const Terminal& terminal, std::string& bytes) {
  std::array<wchar_t, kConsoleReadSize> units;
  DWORD count = 0;
  BOOL read = FALSE;
  {
    const CancellableCall cancellable;
    read = ReadConsoleW(HandleOf(terminal.input_fd), units.data(), static_cast<DWORD>(units.size()),
                        &count, nullptr);
  }
  if (!read) {
    if (GetLastError() != ERROR_OPERATION_ABORTED) return InputWait::kEnded;
    count = 0;
  }
  if (count == 0) {
    Sleep(kControlEventDelayMs);
    return InputWait::kWoken;
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(count), nullptr,
                                       0, nullptr, nullptr);
  bytes.assign(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(count), bytes.data(), size,
                      nullptr, nullptr);
  return InputWait::kBytes;
}

// Redirected input, a byte at a time. A control event cancels the read.
InputWait ReadStream(const Terminal& terminal, std::string& bytes) {
  char byte = 0;
  DWORD count = 0;
  BOOL read = FALSE;
  {
    const CancellableCall cancellable;
    read = ReadFile(HandleOf(terminal.input_fd), &byte, 1, &count, nullptr);
  }
  if (!read)
    return GetLastError() == ERROR_OPERATION_ABORTED ? InputWait::kWoken : InputWait::kEnded;
  if (count == 0) return InputWait::kEnded;
  bytes.assign(1, byte);
  return InputWait::kBytes;
}

// A pipe whose reader has gone away.
bool IsReaderGone(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE;
}

// The C library's number for the reason a write failed, for the message.
int ErrorNumberOf(DWORD error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return ENOSPC;
  return EIO;
}

OutputResult WriteToFile(const Terminal& terminal, std::string_view bytes) {
  const HANDLE output = HandleOf(terminal.output_fd);
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    // A failed write gives the output up, also one that a control event
    // cancelled while nobody read the pipe: the run is ending and must not
    // hang on it.
    BOOL wrote = FALSE;
    {
      const CancellableCall cancellable;
      wrote = WriteFile(output, bytes.data(), size, &written, nullptr);
    }
    if (!wrote || written == 0) {
      const DWORD error = GetLastError();
      if (IsReaderGone(error)) return {OutputState::kReaderGone, 0};
      if (error == ERROR_OPERATION_ABORTED) return {OutputState::kAbandoned, 0};
      return {OutputState::kFailed, ErrorNumberOf(error)};
    }
    bytes.remove_prefix(written);
  }
  return {};
}

OutputResult WriteToDevice(const Device& device, const Terminal& terminal, std::string_view bytes) {
  if (bytes.empty()) return {};
  if (!device.output_is_console) return WriteToFile(terminal, bytes);
  WindowsConsole console = device.console;
  console.output = HandleOf(terminal.output_fd);
  if (!WriteConsoleBytes(console, bytes)) return {OutputState::kFailed, EIO};
  return {};
}

// The standard handle a C runtime descriptor stands for.
DWORD StandardHandleOf(int fd) {
  if (fd == 0) return STD_INPUT_HANDLE;
  if (fd == 1) return STD_OUTPUT_HANDLE;
  return STD_ERROR_HANDLE;
}

// A fault that nothing handles: the console's modes and code pages belong to
// the console, not the process, and would stay as the program set them for
// the shell that started it. Given back in haste, then the fault goes on to
// end the program as it would have.
LONG WINAPI OnFatalFault(EXCEPTION_POINTERS* fault) {
  Device* const device = g_fault_device.exchange(nullptr);
  if (device == nullptr) return EXCEPTION_CONTINUE_SEARCH;
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = PreviousFaultFilter(device->console);
  if (!device->output_is_console && !device->emergency_bytes.empty())
    WriteConsoleBytes(device->console, device->emergency_bytes);
  ScreenRestore screen;
  screen.row_in_haste = device->emergency_row;
  GiveBackConsoleModes(device->console, screen);
  if (previous != nullptr) return previous(fault);
  return EXCEPTION_CONTINUE_SEARCH;
}

bool IsOpenDescriptor(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  // -2: the descriptor has no stream behind it (a program started without one).
  return handle != -1 && handle != -2;
}

}  // namespace

bool TakesOneColumn(char32_t character) {
  for (const CharacterRange& range : kOneColumnCharacters)
    if (character >= range.first && character <= range.last) return true;
  return false;
}

void OpenClosedStandardStreams() {
  for (const int fd : {0, 1, 2}) {
    if (IsOpenDescriptor(fd)) continue;
    const int opened = _open("NUL", fd == 0 ? _O_RDONLY | _O_BINARY : _O_WRONLY | _O_BINARY);
    if (opened < 0) continue;
    if (opened != fd) {
      _dup2(opened, fd);
      _close(opened);
    }
    SetStdHandle(StandardHandleOf(fd), HandleOf(fd));
  }
}

bool IsTerminalDevice(int fd) {
  return IsConsoleHandle(HandleOf(fd));
}

// Keys come from the console as UTF-16 and go to it as UTF-8 turned into
// UTF-16: the program's texts are UTF-8 whatever the console's code page.
CharacterSet LocaleCharacterSet() {
  return CharacterSet::kUtf8;
}

void DeviceDeleter::operator()(Device* device) const {
  delete device;
}

// Ctrl+Z stops nothing on Windows: it is refused as any other control key.
bool OpenDevice(Terminal& terminal) {
  terminal.device.reset(new Device);
  Device& device = *terminal.device;
  TakeConsoleInterruption();
  WindowsConsole& console = device.console;
  const HANDLE input = HandleOf(terminal.input_fd);
  const HANDLE output = HandleOf(terminal.output_fd);
  device.input_is_console = IsConsoleHandle(input);
  device.output_is_console = IsConsoleHandle(output);
  const bool screen = terminal.output_mode == OutputMode::kScreen && device.output_is_console;
  const bool raw = terminal.input_mode == InputMode::kRaw && device.input_is_console && screen;
  if (raw) {
    EnterConsoleModes(console, input, output);
  } else {
    console.input = input;
    console.output = output;
    if (screen) TakeOutputModes(console);
    InstallControlHandler(console);
  }
  CancelBlockedIoOnControl();
  console.undo.push_back({ConsoleUndo::Kind::kCancelBlockedIo, 0, nullptr});
  g_fault_device = &device;
  console.undo.push_back(
      {ConsoleUndo::Kind::kFaultFilter, 0, SetUnhandledExceptionFilter(OnFatalFault)});
  if (screen) console.undo.push_back({ConsoleUndo::Kind::kScreenModes, 0, nullptr});
  return false;
}

// A console's buffer is drawn into with its own calls; a screen drawn into a
// pipe or a file (the tests draw so) gets the renderer's bytes, and so does a
// console with no buffer to draw into.
std::unique_ptr<ScreenBackEnd> OpenScreenBackEnd(Terminal& terminal) {
  if (terminal.device && terminal.device->output_is_console)
    return NewConsoleBufferScreen(terminal.device->console);
  return NewAnsiScreen();
}

// The screen was given back before (on a console the cursor placed and
// shown): the modes and code pages go back as they were found.
void CloseDevice(Terminal& terminal) {
  if (!terminal.device) return;
  g_fault_device = nullptr;
  GiveBackConsoleModes(terminal.device->console);
  // The end processing is over: a close of the console waiting for it may now
  // let the system end the process.
  ConsoleRunEnded();
  terminal.device.reset();
}

void SuspendDevice(Terminal&) {}

void TakeBackDevice(const Terminal&) {}

OutputResult WriteOutput(Terminal& terminal, std::string_view bytes) {
  if (bytes.empty() || terminal.output_fd < 0 || !terminal.device) return {};
  return WriteToDevice(*terminal.device, terminal, bytes);
}

DeviceEvents TakeDeviceEvents(Terminal& terminal) {
  DeviceEvents events;
  if (!terminal.device) return events;
  Device& device = *terminal.device;
  NoteInterruption(device, TakeConsoleInterruption());
  if (device.hung_up) events.ending_signal = kHangUpSignal;
  if (device.interruption == ConsoleInterruption::kInterrupt) {
    device.interruption = ConsoleInterruption::kNone;
    events.interrupted = true;
  }
  events.resized = device.resized;
  device.resized = false;
  return events;
}

// A keyboard read from a pipe (tests feed keys so) is read as a stream.
InputWait WaitForInput(Terminal& terminal, int timeout_ms, std::string& bytes) {
  bytes.clear();
  if (terminal.input_fd < 0 || !terminal.device) return InputWait::kEnded;
  Device& device = *terminal.device;
  if (!device.input_is_console || terminal.input_mode == InputMode::kStream)
    return ReadStream(terminal, bytes);
  if (terminal.input_mode == InputMode::kCanonical) return ReadConsoleLine(terminal, bytes);
  return ReadRawConsole(device, timeout_ms, bytes);
}

void DiscardDeviceInput(const Terminal& terminal) {
  FlushConsoleInputBuffer(HandleOf(terminal.input_fd));
}

TerminalSize AskDeviceSize(const Terminal& terminal) {
  WindowsConsole console;
  console.output = HandleOf(terminal.output_fd);
  const ConsoleSize size = ConsoleWindowSize(console);
  return {size.rows, size.columns};
}

void PrepareEmergencyRestore(const Terminal& terminal, std::string_view bytes) {
  if (!terminal.device) return;
  Device& device = *terminal.device;
  if (device.output_is_console) {
    device.emergency_row = std::max(terminal.emergency_row, 1);
    return;
  }
  device.emergency_bytes.assign(bytes);
}

}  // namespace skedwiz
