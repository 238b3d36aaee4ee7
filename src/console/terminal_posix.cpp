// The device on a POSIX system: termios, signals, poll, read and write.
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "console/signals.h"
#include "console/terminal.h"

namespace skedwiz {
namespace {

// Bytes taken from a terminal in one read. Redirected input is read a byte at a
// time, so nothing after the answers is taken from a stream the program shares.
constexpr std::size_t kTerminalReadSize = 64;
constexpr int kDefaultRows = 24;
constexpr int kDefaultColumns = 80;
// Once a run-ending signal has come, the output waits this long at most for a
// device that takes nothing (a transcript pipe nobody reads): the end
// processing must not hang on it. A working terminal takes the bytes at once.
// The signal's handler makes the output non-blocking as well, so a write
// entered just after the signal cannot block either (signals.h).
constexpr int kLastOutputWaitMs = 250;

// One change made to the device, recorded in the order made.
enum class Change : std::uint8_t {
  kWakePipe,        // the pipe that wakes a key wait when a signal comes
  kOutputFlags,     // the output made non-blocking by a run-ending signal
  kHandlers,        // signal handlers installed; the old actions in `actions`
  kLineDiscipline,  // the keyboard in raw mode; the old settings in `settings`
  kScreenModes,     // the scroll region set; the cursor's visibility
};

// The device's state: one terminal at a time, as the signals are the process's.
struct Device {
  std::vector<Change> changes;
  std::vector<SavedAction> actions;
  termios settings = {};      // as found
  termios raw_settings = {};  // as the program uses them
  // A run-ending signal came while output was going out: every later write
  // waits only a short time for the device.
  bool hurried = false;
};

Device g_device;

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

void EnterRawMode(const Terminal& terminal) {
  if (tcgetattr(terminal.input_fd, &g_device.settings) != 0) return;
  g_device.raw_settings = RawSettings(g_device.settings);
  // TCSANOW: keys typed ahead of the program stay to be read.
  if (tcsetattr(terminal.input_fd, TCSANOW, &g_device.raw_settings) != 0) return;
  g_device.changes.push_back(Change::kLineDiscipline);
  ArmEmergencySettings(terminal.input_fd, g_device.settings);
}

void InstallHandlers(Terminal& terminal, bool raw) {
  InstallEndingHandlers(g_device.actions);
  // Handlers that matter only once the terminal has been changed.
  if (raw || terminal.output_mode == OutputMode::kScreen) {
    InstallFatalHandlers(g_device.actions);
    terminal.can_suspend = InstallStopHandlers(g_device.actions);
  }
  if (terminal.output_mode == OutputMode::kScreen) InstallResizeHandler(g_device.actions);
  if (terminal.output_mode == OutputMode::kTranscript) IgnoreBrokenPipe(g_device.actions);
  g_device.changes.push_back(Change::kHandlers);
}

// The terminal as it was found, every change walked in reverse. The records
// stay: the take-back walks them again after a stop.
void GiveBack(Terminal& terminal, const Screen& screen) {
  for (auto change = g_device.changes.rbegin(); change != g_device.changes.rend(); ++change) {
    if (*change == Change::kScreenModes) SendScreenRestore(terminal, screen);
    if (*change == Change::kLineDiscipline)
      tcsetattr(terminal.input_fd, TCSANOW, &g_device.settings);
  }
}

// The terminal as the program uses it again, with everything drawn anew: the
// shell has written on it meanwhile.
void TakeBack(Terminal& terminal) {
  for (const Change change : g_device.changes) {
    if (change == Change::kLineDiscipline)
      tcsetattr(terminal.input_fd, TCSANOW, &g_device.raw_settings);
    if (change == Change::kScreenModes) ForgetShownScreen(terminal);
  }
}

// What Flush does, for the device's own steps.
void DrawAndSend(Terminal& terminal, Screen& screen) {
  DrawChanges(terminal, screen);
  SendOutput(terminal);
}

void PutBackHandlers() {
  for (auto saved = g_device.actions.rbegin(); saved != g_device.actions.rend(); ++saved)
    PutBack(*saved);
  g_device.actions.clear();
}

// Ctrl+Z: the terminal as it was, the program stopped; taken back and drawn
// again when it is continued.
void Suspend(Terminal& terminal, Screen& screen) {
  DrawAndSend(terminal, screen);
  GiveBack(terminal, screen);
  StopProgram();
  TakeBack(terminal);
  DrawAndSend(terminal, screen);
}

// Acts on the signals that came since the last look; a run-ending one is thrown.
void ActOnSignals(Terminal& terminal, Screen& screen) {
  if (terminal.output_closed) {
    // Nobody reads the transcript any more: the run ends as the broken pipe
    // would have ended it, but through the end processing, so no line is lost.
    throw Interruption{Interruption::Cause::kSignal, SIGPIPE};
  }
  if (EndingSignal() != 0) throw Interruption{Interruption::Cause::kSignal, EndingSignal()};
  if (TakeInterrupt()) throw Interruption{Interruption::Cause::kBreak, 0};
  if (TakeStop()) Suspend(terminal, screen);
  // Continued after a stop the program did not ask for (SIGSTOP).
  if (TakeContinue()) {
    TakeBack(terminal);
    DrawAndSend(terminal, screen);
  }
  if (ResizePending()) DrawAndSend(terminal, screen);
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

// Turns a decoded key into the key the console gets; false when it gives none.
bool Accept(Terminal& terminal, Screen& screen, const Key& decoded, Key& key) {
  if (decoded.kind == KeyKind::kSuspend) {
    if (terminal.input_mode == InputMode::kRaw && terminal.can_suspend) {
      Suspend(terminal, screen);
      return false;
    }
    key = Key{KeyKind::kRefused};
    return true;
  }
  key = KeyForAnswerLine(terminal, decoded);
  return true;
}

enum class InputWait : std::uint8_t { kBytes, kTimedOut, kWoken, kEnded };

InputWait ReadInput(Terminal& terminal) {
  const std::size_t size = terminal.input_mode == InputMode::kStream ? 1 : kTerminalReadSize;
  std::array<char, kTerminalReadSize> bytes;
  const ssize_t n = read(terminal.input_fd, bytes.data(), size);
  if (n > 0) {
    PushBytes(terminal.decoder, std::string_view(bytes.data(), static_cast<std::size_t>(n)));
    return InputWait::kBytes;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::kWoken;
  return InputWait::kEnded;
}

// Waits for input, a signal, or (inside a sequence, from a terminal) the end of
// the short wait for the sequence's next byte.
InputWait WaitForInput(Terminal& terminal) {
  if (terminal.input_fd < 0) return InputWait::kEnded;
  const bool timed = InSequence(terminal.decoder) && terminal.input_mode != InputMode::kStream;
  std::array<pollfd, 2> fds = {pollfd{terminal.input_fd, POLLIN, 0}, pollfd{WakeFd(), POLLIN, 0}};
  const nfds_t count = WakeFd() >= 0 ? 2 : 1;
  const int ready = poll(fds.data(), count, timed ? kSequenceTimeoutMs : -1);
  if (ready == 0) return InputWait::kTimedOut;
  if (ready < 0) return errno == EINTR ? InputWait::kWoken : InputWait::kEnded;
  if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainWakePipe();
  if (fds[0].revents != 0) return ReadInput(terminal);
  return InputWait::kWoken;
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

void GiveUpOutput(Terminal& terminal, bool reader_gone) {
  terminal.output_failed = true;
  terminal.output_closed = reader_gone;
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

void OpenDevice(Terminal& terminal, const TerminalSetup& setup) {
  g_device = Device{};
  ClearSignalFlags();
  if (OpenWakePipe()) g_device.changes.push_back(Change::kWakePipe);
  if (terminal.output_fd >= 0) {
    ArmOutputUnblocking(terminal.output_fd);
    g_device.changes.push_back(Change::kOutputFlags);
  }
  const bool raw = setup.input_mode == InputMode::kRaw && IsTerminalDevice(terminal.input_fd);
  InstallHandlers(terminal, raw);
  if (raw) EnterRawMode(terminal);
  if (setup.output_mode == OutputMode::kScreen) g_device.changes.push_back(Change::kScreenModes);
}

void CloseDevice(Terminal& terminal, Screen& screen) {
  if (g_device.changes.empty()) return;
  GiveBack(terminal, screen);
  DisarmEmergencyBytes();
  DisarmEmergencySettings();
  for (auto change = g_device.changes.rbegin(); change != g_device.changes.rend(); ++change) {
    if (*change == Change::kHandlers) PutBackHandlers();
    if (*change == Change::kOutputFlags) DisarmOutputUnblocking();
    if (*change == Change::kWakePipe) {
      CloseWakePipe();
      ClearSignalFlags();
    }
  }
  g_device = Device{};
}

// Sends all of `bytes`: one write unless the device takes less at a time.
void WriteToDevice(Terminal& terminal, std::string_view bytes) {
  while (!bytes.empty() && !terminal.output_failed) {
    if (RunEndingPending()) g_device.hurried = true;
    if (g_device.hurried && !WaitForOutputRoom(terminal.output_fd, kLastOutputWaitMs)) {
      // The pending output is abandoned so that the run can end.
      GiveUpOutput(terminal, false);
      return;
    }
    const ssize_t n = write(terminal.output_fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      // A device non-blocking from the start waits for room, or for a signal
      // (the wake pipe); once in a hurry, the wait above is bounded.
      if (!RunEndingPending()) WaitForOutputRoom(terminal.output_fd, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      // The terminal is gone (a hang-up), the file cannot take more, or the
      // transcript's reader has gone away.
      GiveUpOutput(terminal, n < 0 && errno == EPIPE);
    }
  }
}

void AskTerminalSize(const Terminal& terminal, int& rows, int& columns) {
  winsize size = {};
  if (ioctl(terminal.output_fd, TIOCGWINSZ, &size) != 0 &&
      ioctl(terminal.input_fd, TIOCGWINSZ, &size) != 0) {
    size = {};
  }
  // A terminal that does not know its size (a serial line) is taken as the classic one.
  rows = size.ws_row > 0 ? size.ws_row : kDefaultRows;
  columns = size.ws_col > 0 ? size.ws_col : kDefaultColumns;
}

bool TakeResizeNotice() {
  return TakeResize();
}

void PresentChanges(Terminal& terminal, const Screen& screen) {
  Render(terminal.renderer, screen, terminal.output);
}

void PrepareEmergencyRestore(const Terminal& terminal, std::string_view bytes) {
  ArmEmergencyBytes(terminal.output_fd, bytes);
}

Key ReadKey(Terminal& terminal, Screen& screen) {
  DrawAndSend(terminal, screen);
  for (;;) {
    ActOnSignals(terminal, screen);
    Key decoded;
    Key key;
    if (NextKey(terminal.decoder, decoded)) {
      if (Accept(terminal, screen, decoded, key)) return key;
      continue;
    }
    if (terminal.end_of_input) {
      if (EndSequence(terminal.decoder, decoded) && Accept(terminal, screen, decoded, key))
        return key;
      throw Interruption{Interruption::Cause::kEndOfInput, 0};
    }
    switch (WaitForInput(terminal)) {
      case InputWait::kTimedOut:
        if (EndSequence(terminal.decoder, decoded) && Accept(terminal, screen, decoded, key))
          return key;
        break;
      case InputWait::kEnded:
        terminal.end_of_input = true;
        break;
      case InputWait::kBytes:
      case InputWait::kWoken:
        break;
    }
  }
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

void DiscardTypedAhead(Terminal& terminal) {
  // Redirected input is the script of answers: nothing of it is thrown away.
  if (terminal.input_mode == InputMode::kStream) return;
  tcflush(terminal.input_fd, TCIFLUSH);
  DiscardPending(terminal.decoder);
}

}  // namespace skedwiz
