// The device on a POSIX system: termios, signals, poll, read and write.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

#include "console/signals_posix.h"
#include "console/terminal_device.h"

namespace skedwiz {
namespace {

// Bytes taken from a terminal in one read. Redirected input is read a byte at a
// time, so nothing after the answers is taken from a stream the program shares.
constexpr std::size_t kTerminalReadSize = 64;
// Once a run-ending signal has come, the output waits this long at most for a
// device that takes nothing (a transcript pipe nobody reads): the end
// processing must not hang on it. A working terminal takes the bytes at once.
constexpr int kLastOutputWaitMs = 250;

// One change made to the device, with what undoes it, in the order made.
struct UndoRecord {
  enum class Kind : std::uint8_t {
    kWakePipe,        // the pipe that wakes a key wait when a signal comes
    kOwnOutput,       // the output's device opened again, non-blocking (OpenOwnOutput)
    kHandler,         // a signal handler installed; the action it replaced in `action`
    kLineDiscipline,  // the keyboard in raw mode; the settings found in `settings`
  };
  Kind kind = Kind::kWakePipe;
  SavedAction action = {};
  termios settings = {};
};

}  // namespace

// The device's state. One terminal at a time has one, as the signals are the
// process's.
struct Device {
  std::vector<UndoRecord> undo;
  // Where the output is written: the program's own description of the device
  // when it has one, otherwise the output itself.
  int write_fd = -1;
  // A run-ending signal came while output was going out: every later write
  // waits only a short time for the device.
  bool hurried = false;
};

namespace {

termios RawSettings(const termios& settings) {
  termios raw = settings;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // No output processing: the terminal gets exactly the bytes the renderer chose.
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

void Record(Device& device, UndoRecord::Kind kind) {
  UndoRecord undo;
  undo.kind = kind;
  device.undo.push_back(undo);
}

void RecordHandlers(Device& device, const std::vector<SavedAction>& actions) {
  for (const SavedAction& action : actions) {
    UndoRecord undo;
    undo.kind = UndoRecord::Kind::kHandler;
    undo.action = action;
    device.undo.push_back(undo);
  }
}

void EnterRawMode(Device& device, const Terminal& terminal) {
  UndoRecord undo;
  undo.kind = UndoRecord::Kind::kLineDiscipline;
  if (tcgetattr(terminal.input_fd, &undo.settings) != 0) return;
  const termios raw = RawSettings(undo.settings);
  // TCSANOW: keys typed ahead of the program stay to be read.
  if (tcsetattr(terminal.input_fd, TCSANOW, &raw) != 0) return;
  device.undo.push_back(undo);
  ArmEmergencySettings(terminal.input_fd, undo.settings);
}

// True when Ctrl+Z may stop the program.
bool InstallHandlers(Device& device, const Terminal& terminal, bool raw) {
  std::vector<SavedAction> actions;
  InstallEndingHandlers(actions);
  bool can_stop = false;
  // Handlers that matter only once the terminal has been changed.
  if (raw || terminal.output_mode == OutputMode::kScreen) {
    InstallFatalHandlers(actions);
    can_stop = InstallStopHandlers(actions);
  }
  if (terminal.output_mode == OutputMode::kScreen) InstallResizeHandler(actions);
  if (terminal.output_mode == OutputMode::kTranscript) IgnoreBrokenPipe(actions);
  RecordHandlers(device, actions);
  return can_stop;
}

// Waits until the device takes bytes or a signal comes; false when the wait
// is over without the device being ready.
bool WaitForOutputRoom(int fd, int timeout_ms) {
  std::array<pollfd, 2> fds = {pollfd{fd, POLLOUT, 0}, pollfd{WakeFd(), POLLIN, 0}};
  const nfds_t count = WakeFd() >= 0 && timeout_ms < 0 ? 2 : 1;
  const int ready = poll(fds.data(), count, timeout_ms);
  if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainWakePipe();
  return ready > 0 && (fds[0].revents & POLLOUT) != 0;
}

// The output's device opened again, non-blocking, as a description of the
// program's own: a terminal by its name, a pipe through the process's table of
// descriptors. A write then never blocks, so none can wait past a run-ending
// signal that came just before it was entered; the waits for room are polls
// that the wake pipe ends. The description the program was given stays as it
// was found: it is shared with the shell that started the program, and no kill
// can leave it changed. -1 when the device is not one whose writes block, or
// cannot be opened again (a write blocked on it is still interrupted by the
// signal, as the handlers run without SA_RESTART).
int OpenOwnOutput(int fd) {
  struct stat given = {};
  if (fstat(fd, &given) != 0) return -1;
  std::array<char, 64> path = {};
  if (isatty(fd) == 1) {
    if (ttyname_r(fd, path.data(), path.size()) != 0) return -1;
  } else if (S_ISFIFO(given.st_mode)) {
    std::snprintf(path.data(), path.size(), "/proc/self/fd/%d", fd);
  } else {
    return -1;
  }
  const int own = open(path.data(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (own < 0) return -1;
  struct stat opened = {};
  const bool same = fstat(own, &opened) == 0 && opened.st_dev == given.st_dev &&
                    opened.st_ino == given.st_ino && opened.st_rdev == given.st_rdev;
  if (same) return own;
  close(own);
  return -1;
}

void TakeOwnOutput(Device& device, const Terminal& terminal) {
  device.write_fd = terminal.output_fd;
  const int own = OpenOwnOutput(terminal.output_fd);
  if (own < 0) return;
  device.write_fd = own;
  Record(device, UndoRecord::Kind::kOwnOutput);
}

void CloseOwnOutput(Device& device) {
  if (device.write_fd >= 0) close(device.write_fd);
  device.write_fd = -1;
}

// Sends all of `bytes`: one write unless the device takes less at a time. Each
// write first looks whether a run-ending signal has come since the last (the
// key loop's look comes only once a turn, and a step's output may wait long).
OutputResult WriteToDevice(Device& device, std::string_view bytes) {
  const int fd = device.write_fd;
  while (!bytes.empty()) {
    if (RunEndingPending()) device.hurried = true;
    if (device.hurried && !WaitForOutputRoom(fd, kLastOutputWaitMs)) {
      // The pending output is abandoned so that the run can end.
      return {OutputState::kAbandoned, 0};
    }
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // A device that takes nothing more for now: wait for room, or for a
      // signal (the wake pipe); once in a hurry, the wait above is bounded.
      if (!RunEndingPending()) WaitForOutputRoom(fd, -1);
    } else if (n < 0 && errno == EPIPE) {
      return {OutputState::kReaderGone, 0};
    } else if (!(n < 0 && errno == EINTR)) {
      // The terminal is gone (a hang-up), or the file cannot take more.
      return {OutputState::kFailed, n < 0 ? errno : EIO};
    }
  }
  return {};
}

void Undo(Device& device, const Terminal& terminal, const UndoRecord& undo) {
  switch (undo.kind) {
    case UndoRecord::Kind::kLineDiscipline:
      tcsetattr(terminal.input_fd, TCSANOW, &undo.settings);
      return;
    case UndoRecord::Kind::kHandler:
      PutBack(undo.action);
      return;
    case UndoRecord::Kind::kOwnOutput:
      CloseOwnOutput(device);
      return;
    case UndoRecord::Kind::kWakePipe:
      CloseWakePipe();
      ClearSignalFlags();
      return;
  }
}

// The locale the width of a character is asked in: the environment's when it
// is UTF-8, otherwise the C library's own UTF-8 one (a console set up for UTF-8
// by a test). The program's locale itself stays "C" for everything it does.
locale_t WidthLocale() {
  static const locale_t locale = [] {
    if (LocaleCharacterSet() == CharacterSet::kUtf8)
      return newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    return newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  }();
  return locale;
}

// The columns the locale gives a character (-1 for one it does not print).
int CharacterColumns(char32_t character) {
  const locale_t locale = WidthLocale();
  if (locale == static_cast<locale_t>(0)) return -1;
  const locale_t previous = uselocale(locale);
  const int columns = wcwidth(static_cast<wchar_t>(character));
  uselocale(previous);
  return columns;
}

InputWait ReadInput(const Terminal& terminal, std::string& bytes) {
  const std::size_t size = terminal.input_mode == InputMode::kStream ? 1 : kTerminalReadSize;
  bytes.resize(kTerminalReadSize);
  const ssize_t n = read(terminal.input_fd, bytes.data(), size);
  bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (n > 0) return InputWait::kBytes;
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::kWoken;
  return InputWait::kEnded;
}

}  // namespace

bool TakesOneColumn(char32_t character) {
  return CharacterColumns(character) == 1;
}

void OpenClosedStandardStreams() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free number is taken: this one, as the ones below are open.
    const int opened = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
}

bool IsTerminalDevice(int fd) {
  return isatty(fd) == 1;
}

CharacterSet LocaleCharacterSet() {
  // Asked of the locale the environment names for LC_CTYPE, as setlocale(LC_CTYPE,
  // "") would pick it, without making it the program's own.
  static const CharacterSet characters = [] {
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) return CharacterSet::kAscii;
    const bool utf8 = std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
    freelocale(locale);
    return utf8 ? CharacterSet::kUtf8 : CharacterSet::kAscii;
  }();
  return characters;
}

void DeviceDeleter::operator()(Device* device) const {
  delete device;
}

bool OpenDevice(Terminal& terminal) {
  terminal.device.reset(new Device);
  Device& device = *terminal.device;
  ClearSignalFlags();
  if (OpenWakePipe()) Record(device, UndoRecord::Kind::kWakePipe);
  if (terminal.output_fd >= 0) TakeOwnOutput(device, terminal);
  const bool raw = terminal.input_mode == InputMode::kRaw && IsTerminalDevice(terminal.input_fd);
  const bool can_stop = InstallHandlers(device, terminal, raw);
  if (raw) EnterRawMode(device, terminal);
  return can_stop;
}

std::unique_ptr<ScreenBackEnd> OpenScreenBackEnd(Terminal&) {
  return NewAnsiScreen();
}

void CloseDevice(Terminal& terminal) {
  if (!terminal.device) return;
  Device& device = *terminal.device;
  for (auto undo = device.undo.rbegin(); undo != device.undo.rend(); ++undo)
    Undo(device, terminal, *undo);
  // Every handler is back: no fault can reach the restore in haste any more.
  DisarmEmergencyBytes();
  DisarmEmergencySettings();
  terminal.device.reset();
}

// A stop gives back and takes again the keyboard's settings, not the handlers
// that wait for the continue.
void SuspendDevice(Terminal& terminal) {
  if (!terminal.device) return;
  Device& device = *terminal.device;
  for (auto undo = device.undo.rbegin(); undo != device.undo.rend(); ++undo)
    if (undo->kind == UndoRecord::Kind::kLineDiscipline) Undo(device, terminal, *undo);
  StopProgram();
  TakeBackDevice(terminal);
}

void TakeBackDevice(const Terminal& terminal) {
  if (!terminal.device) return;
  for (const UndoRecord& undo : terminal.device->undo) {
    if (undo.kind != UndoRecord::Kind::kLineDiscipline) continue;
    const termios raw = RawSettings(undo.settings);
    tcsetattr(terminal.input_fd, TCSANOW, &raw);
  }
}

OutputResult WriteOutput(Terminal& terminal, std::string_view bytes) {
  if (bytes.empty() || terminal.output_fd < 0 || !terminal.device) return {};
  return WriteToDevice(*terminal.device, bytes);
}

DeviceEvents TakeDeviceEvents(Terminal&) {
  return TakeSignals();
}

// Waits for input, a signal, or the end of the wait given.
InputWait WaitForInput(Terminal& terminal, int timeout_ms, std::string& bytes) {
  bytes.clear();
  if (terminal.input_fd < 0) return InputWait::kEnded;
  std::array<pollfd, 2> fds = {pollfd{terminal.input_fd, POLLIN, 0}, pollfd{WakeFd(), POLLIN, 0}};
  const nfds_t count = WakeFd() >= 0 ? 2 : 1;
  const int ready = poll(fds.data(), count, timeout_ms);
  if (ready == 0) return InputWait::kTimedOut;
  if (ready < 0) return errno == EINTR ? InputWait::kWoken : InputWait::kEnded;
  if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainWakePipe();
  if (fds[0].revents != 0) return ReadInput(terminal, bytes);
  return InputWait::kWoken;
}

void DiscardDeviceInput(const Terminal& terminal) {
  tcflush(terminal.input_fd, TCIFLUSH);
}

TerminalSize AskDeviceSize(const Terminal& terminal) {
  winsize size = {};
  if (ioctl(terminal.output_fd, TIOCGWINSZ, &size) != 0 &&
      ioctl(terminal.input_fd, TIOCGWINSZ, &size) != 0) {
    return {};
  }
  return {size.ws_row, size.ws_col};
}

void PrepareEmergencyRestore(const Terminal& terminal, std::string_view bytes) {
  ArmEmergencyBytes(terminal.output_fd, bytes);
}

}  // namespace skedwiz
