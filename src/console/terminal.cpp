#include "console/terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "console/terminal_capability.h"

namespace skedwiz {
namespace {

// How long the bytes after an Esc (or inside a multi-byte character) may take
// to come before the Esc counts as a key of its own. Terminals send a whole
// sequence at once; a person does not type Esc and the next key this fast.
constexpr int kSequenceTimeoutMs = 50;
// Bytes taken from a terminal in one read. Redirected input is read a byte at a
// time, so nothing after the answers is taken from a stream the program shares.
constexpr std::size_t kTerminalReadSize = 64;
constexpr int kDefaultRows = 24;
constexpr int kDefaultColumns = 80;

constexpr std::array kEndingSignals = {SIGINT, SIGHUP, SIGTERM};
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// What the signal handlers share with the program. Handlers only set a flag and
// wake the key wait; the fatal ones also give the terminal back in a hurry.
struct SignalState {
  volatile sig_atomic_t interrupted = 0;
  volatile sig_atomic_t ending_signal = 0;
  volatile sig_atomic_t stop_asked = 0;
  volatile sig_atomic_t continued = 0;
  volatile sig_atomic_t resized = 0;
  int wake_read_fd = -1;
  int wake_write_fd = -1;
  // The emergency restore: the settings to put back and the bytes to send.
  volatile sig_atomic_t settings_armed = 0;
  int settings_fd = -1;
  termios settings = {};
  volatile sig_atomic_t screen_armed = 0;
  int screen_fd = -1;
  std::array<std::array<char, 48>, 2> screen_bytes = {};
  std::array<std::size_t, 2> screen_length = {};
  volatile sig_atomic_t screen_current = 0;
};

SignalState g_signals;

void WakeKeyWait() {
  if (g_signals.wake_write_fd < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(g_signals.wake_write_fd, &byte, 1);
}

void OnSignal(int signal_number) {
  const int saved_errno = errno;
  switch (signal_number) {
    case SIGINT:
      g_signals.interrupted = 1;
      break;
    case SIGTSTP:
      g_signals.stop_asked = 1;
      break;
    case SIGCONT:
      g_signals.continued = 1;
      break;
    case SIGWINCH:
      g_signals.resized = 1;
      break;
    default:
      g_signals.ending_signal = signal_number;
      break;
  }
  WakeKeyWait();
  errno = saved_errno;
}

// Only async-signal-safe calls: tcsetattr, write, raise.
void OnFatalSignal(int signal_number) {
  if (g_signals.screen_armed) {
    const int current = g_signals.screen_current;
    [[maybe_unused]] const ssize_t n =
        write(g_signals.screen_fd, g_signals.screen_bytes[current].data(),
              g_signals.screen_length[current]);
  }
  if (g_signals.settings_armed) tcsetattr(g_signals.settings_fd, TCSANOW, &g_signals.settings);
  // The handler was reset on entry (SA_RESETHAND): this ends the program as the
  // signal would have.
  raise(signal_number);
}

// The bytes the fatal handler sends: prepared outside it, into the buffer it is
// not reading, then switched to.
void PrepareEmergencyScreen(std::string_view bytes) {
  const int next = 1 - g_signals.screen_current;
  const std::size_t length = std::min(bytes.size(), g_signals.screen_bytes[next].size());
  std::memcpy(g_signals.screen_bytes[next].data(), bytes.data(), length);
  g_signals.screen_length[next] = length;
  g_signals.screen_current = next;
}

void ClearSignalFlags() {
  g_signals.interrupted = 0;
  g_signals.ending_signal = 0;
  g_signals.stop_asked = 0;
  g_signals.continued = 0;
  g_signals.resized = 0;
}

void InstallHandler(Terminal& terminal, int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  TerminalUndo undo;
  undo.kind = TerminalUndo::Kind::kSignalAction;
  undo.signal_number = signal_number;
  if (sigaction(signal_number, &action, &undo.action) != 0) return;
  terminal.undo.push_back(undo);
}

bool SignalIgnored(int signal_number) {
  struct sigaction action = {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler == SIG_IGN;
}

void OpenWakePipe(Terminal& terminal) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
  g_signals.wake_read_fd = fds[0];
  g_signals.wake_write_fd = fds[1];
  terminal.undo.push_back({TerminalUndo::Kind::kWakePipe});
}

void InstallEndingHandlers(Terminal& terminal) {
  for (int signal_number : kEndingSignals) {
    // A signal ignored when the program started (nohup) stays ignored.
    if (SignalIgnored(signal_number)) continue;
    InstallHandler(terminal, signal_number, OnSignal, SA_RESTART);
  }
}

// Handlers that matter only once the terminal has been changed.
void InstallTerminalHandlers(Terminal& terminal) {
  for (int signal_number : kFatalSignals)
    InstallHandler(terminal, signal_number, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
  terminal.can_suspend = !SignalIgnored(SIGTSTP);
  if (terminal.can_suspend) InstallHandler(terminal, SIGTSTP, OnSignal, SA_RESTART);
  InstallHandler(terminal, SIGCONT, OnSignal, SA_RESTART);
  if (terminal.output_mode == OutputMode::kScreen)
    InstallHandler(terminal, SIGWINCH, OnSignal, SA_RESTART);
}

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

void EnterRawMode(Terminal& terminal) {
  TerminalUndo undo;
  undo.kind = TerminalUndo::Kind::kLineDiscipline;
  if (tcgetattr(terminal.input_fd, &undo.settings) != 0) return;
  terminal.raw_settings = RawSettings(undo.settings);
  // TCSANOW: keys typed ahead of the program stay to be read.
  if (tcsetattr(terminal.input_fd, TCSANOW, &terminal.raw_settings) != 0) return;
  terminal.undo.push_back(undo);
  g_signals.settings_fd = terminal.input_fd;
  g_signals.settings = undo.settings;
  g_signals.settings_armed = 1;
}

void AskTerminalSize(Terminal& terminal, int& rows, int& columns) {
  winsize size = {};
  if (ioctl(terminal.output_fd, TIOCGWINSZ, &size) != 0 &&
      ioctl(terminal.input_fd, TIOCGWINSZ, &size) != 0) {
    size = {};
  }
  // A terminal that does not know its size (a serial line) is taken as the classic one.
  rows = size.ws_row > 0 ? size.ws_row : kDefaultRows;
  columns = size.ws_col > 0 ? size.ws_col : kDefaultColumns;
}

void StartScreen(Terminal& terminal, const TerminalSetup& setup) {
  int rows = setup.rows;
  int columns = setup.columns;
  terminal.size_from_device = rows <= 0 || columns <= 0;
  if (terminal.size_from_device) AskTerminalSize(terminal, rows, columns);
  terminal.renderer = NewRenderer(rows, columns);
  terminal.undo.push_back({TerminalUndo::Kind::kScreenModes});
  g_signals.screen_fd = terminal.output_fd;
  PrepareEmergencyScreen("\x1b[r\x1b[?25h\r\n");
  g_signals.screen_armed = 1;
}

// Sends all of `bytes`: one write unless the device takes less at a time.
void WriteAll(Terminal& terminal, std::string_view bytes) {
  while (!bytes.empty() && !terminal.output_failed) {
    const ssize_t n = write(terminal.output_fd, bytes.data(), bytes.size());
    ++terminal.write_calls;
    if (n > 0) {
      terminal.bytes_written += static_cast<std::size_t>(n);
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd ready = {terminal.output_fd, POLLOUT, 0};
      poll(&ready, 1, -1);
    } else if (!(n < 0 && errno == EINTR)) {
      // The terminal is gone (a hang-up), the file cannot take more, or the
      // transcript's reader has gone away.
      terminal.output_failed = true;
      terminal.output_closed = n < 0 && errno == EPIPE;
    }
  }
}

void SendOutput(Terminal& terminal) {
  if (terminal.output.empty()) return;
  if (terminal.output_fd >= 0 && terminal.output_mode != OutputMode::kNone)
    WriteAll(terminal, terminal.output);
  terminal.output.clear();
}

// The emergency restore leaves the cursor under the screen's last drawn row.
// Prepared again only when that row changes, not on every key.
void UpdateEmergencyScreen(Terminal& terminal, const Screen& screen) {
  const int row = std::min(screen.row, std::max(terminal.renderer.rows, 1));
  if (row == terminal.emergency_row) return;
  terminal.emergency_row = row;
  PrepareEmergencyScreen("\x1b[r\x1b[" + std::to_string(row) + "H\x1b[?25h\r\n");
}

void TakeNewSize(Terminal& terminal) {
  int rows = terminal.renderer.rows;
  int columns = terminal.renderer.columns;
  if (terminal.size_from_device) AskTerminalSize(terminal, rows, columns);
  ResizeTerminal(terminal, rows, columns);
}

// Renders what changed on the screen into the step's output, without sending it.
void DrawChanges(Terminal& terminal, Screen& screen) {
  if (terminal.output_mode == OutputMode::kScreen) {
    if (g_signals.resized) {
      g_signals.resized = 0;
      TakeNewSize(terminal);
    }
    Render(terminal.renderer, screen, terminal.output);
    UpdateEmergencyScreen(terminal, screen);
  }
  screen.changes.clear();
}

void RestoreScreenModes(Terminal& terminal, const Screen& screen) {
  RenderRestore(terminal.renderer, screen, terminal.output);
  SendOutput(terminal);
}

void Undo(Terminal& terminal, const Screen& screen, const TerminalUndo& undo) {
  switch (undo.kind) {
    case TerminalUndo::Kind::kScreenModes:
      RestoreScreenModes(terminal, screen);
      g_signals.screen_armed = 0;
      return;
    case TerminalUndo::Kind::kLineDiscipline:
      tcsetattr(terminal.input_fd, TCSANOW, &undo.settings);
      g_signals.settings_armed = 0;
      return;
    case TerminalUndo::Kind::kSignalAction:
      sigaction(undo.signal_number, &undo.action, nullptr);
      return;
    case TerminalUndo::Kind::kWakePipe:
      close(g_signals.wake_read_fd);
      close(g_signals.wake_write_fd);
      g_signals.wake_read_fd = -1;
      g_signals.wake_write_fd = -1;
      ClearSignalFlags();
      return;
  }
}

const TerminalUndo* FindUndo(const Terminal& terminal, TerminalUndo::Kind kind) {
  for (const TerminalUndo& undo : terminal.undo) {
    if (undo.kind == kind) return &undo;
  }
  return nullptr;
}

// Back in raw mode after a stop, with everything drawn again: the shell has
// written on the terminal meanwhile.
void ResumeAfterStop(Terminal& terminal, Screen& screen) {
  g_signals.continued = 0;
  if (FindUndo(terminal, TerminalUndo::Kind::kLineDiscipline) != nullptr)
    tcsetattr(terminal.input_fd, TCSANOW, &terminal.raw_settings);
  if (terminal.output_mode == OutputMode::kScreen) TakeNewSize(terminal);
  Flush(terminal, screen);
}

// Ctrl+Z: the terminal as it was, the program stopped; raw mode and the whole
// screen again when it is continued.
void Suspend(Terminal& terminal, Screen& screen) {
  Flush(terminal, screen);
  if (terminal.output_mode == OutputMode::kScreen) RestoreScreenModes(terminal, screen);
  if (const TerminalUndo* undo = FindUndo(terminal, TerminalUndo::Kind::kLineDiscipline))
    tcsetattr(terminal.input_fd, TCSANOW, &undo->settings);
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours = {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  // Here the program has been continued.
  sigaction(SIGTSTP, &ours, nullptr);
  g_signals.stop_asked = 0;
  ResumeAfterStop(terminal, screen);
}

// Signals that arrived since the last look: true when one of them is a key.
bool TakeSignal(Terminal& terminal, Screen& screen, Key& key) {
  if (terminal.output_closed) {
    // Nobody reads the transcript any more: the run ends as the broken pipe
    // would have ended it, but through the end processing, so no line is lost.
    key = Key{KeyKind::kSignal, 0, SIGPIPE};
    return true;
  }
  if (g_signals.ending_signal != 0) {
    // Stays set: the terminal may be gone, every later read ends the same way.
    key = Key{KeyKind::kSignal, 0, g_signals.ending_signal};
    return true;
  }
  if (g_signals.interrupted) {
    g_signals.interrupted = 0;
    key = Key{KeyKind::kBreak};
    return true;
  }
  if (g_signals.stop_asked) {
    g_signals.stop_asked = 0;
    Suspend(terminal, screen);
  }
  if (g_signals.continued) ResumeAfterStop(terminal, screen);
  if (g_signals.resized) Flush(terminal, screen);
  return false;
}

bool IsEditingKey(KeyKind kind) {
  return kind == KeyKind::kCharacter || kind == KeyKind::kEnter || kind == KeyKind::kBackspace ||
         kind == KeyKind::kEraseLine;
}

// Turns a decoded key into the key the console gets; false when it gives none.
bool Accept(Terminal& terminal, Screen& screen, const DecodedKey& decoded, Key& key) {
  if (decoded.action == KeyAction::kSuspend) {
    if (terminal.input_mode == InputMode::kRaw && terminal.can_suspend) {
      Suspend(terminal, screen);
      return false;
    }
    key = Key{KeyKind::kRefused};
    return true;
  }
  key = decoded.key;
  // While the terminal is too small to show the screen, an answer cannot be
  // seen: editing keys are refused until it grows.
  if (terminal.output_mode == OutputMode::kScreen && TooSmall(terminal.renderer) &&
      IsEditingKey(key.kind)) {
    key = Key{KeyKind::kRefused};
  }
  return true;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(g_signals.wake_read_fd, bytes, sizeof bytes) > 0) {
  }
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
  std::array<pollfd, 2> fds = {pollfd{terminal.input_fd, POLLIN, 0},
                               pollfd{g_signals.wake_read_fd, POLLIN, 0}};
  const nfds_t count = g_signals.wake_read_fd >= 0 ? 2 : 1;
  const int ready = poll(fds.data(), count, timed ? kSequenceTimeoutMs : -1);
  if (ready == 0) return InputWait::kTimedOut;
  if (ready < 0) return errno == EINTR ? InputWait::kWoken : InputWait::kEnded;
  if (count == 2 && (fds[1].revents & POLLIN) != 0) DrainWakePipe();
  if (fds[0].revents != 0) return ReadInput(terminal);
  return InputWait::kWoken;
}

}  // namespace

void OpenTerminal(Terminal& terminal, int input_fd, int output_fd) {
  TerminalSetup setup;
  // A terminal that can't draw the screen gets the plain transcript, with its
  // own line editing, as if the output were redirected.
  const bool output_is_terminal =
      output_fd >= 0 && isatty(output_fd) == 1 && TerminalCanDrawScreen(output_fd);
  const bool input_is_terminal = input_fd >= 0 && isatty(input_fd) == 1;
  if (output_fd < 0) {
    setup.output_mode = OutputMode::kNone;
  } else {
    setup.output_mode = output_is_terminal ? OutputMode::kScreen : OutputMode::kTranscript;
  }
  if (!input_is_terminal) {
    setup.input_mode = InputMode::kStream;
  } else {
    setup.input_mode = output_is_terminal ? InputMode::kRaw : InputMode::kCanonical;
  }
  OpenTerminalAs(terminal, input_fd, output_fd, setup);
  terminal.echoes_answers =
      setup.input_mode == InputMode::kCanonical && output_fd >= 0 && isatty(output_fd) == 1;
}

void OpenTerminalAs(Terminal& terminal, int input_fd, int output_fd, const TerminalSetup& setup) {
  terminal = Terminal{};
  terminal.input_fd = input_fd;
  terminal.output_fd = output_fd;
  terminal.input_mode = setup.input_mode;
  terminal.output_mode = setup.output_mode;
  ClearSignalFlags();
  OpenWakePipe(terminal);
  InstallEndingHandlers(terminal);
  const bool raw = setup.input_mode == InputMode::kRaw && isatty(input_fd) == 1;
  if (raw || setup.output_mode == OutputMode::kScreen) InstallTerminalHandlers(terminal);
  // A transcript whose reader goes away fails its writes instead of ending the
  // program on the spot.
  if (setup.output_mode == OutputMode::kTranscript) InstallHandler(terminal, SIGPIPE, SIG_IGN, 0);
  if (raw) EnterRawMode(terminal);
  if (setup.output_mode == OutputMode::kScreen) StartScreen(terminal, setup);
}

void CloseTerminal(Terminal& terminal, Screen& screen) {
  if (terminal.undo.empty()) return;
  // The last changes go out in one write with the restoring of the screen modes.
  DrawChanges(terminal, screen);
  while (!terminal.undo.empty()) {
    const TerminalUndo undo = terminal.undo.back();
    Undo(terminal, screen, undo);
    terminal.undo.pop_back();
  }
  SendOutput(terminal);
  // Nothing is drawn or read any more.
  terminal.output_mode = OutputMode::kNone;
  terminal.end_of_input = true;
}

void Flush(Terminal& terminal, Screen& screen) {
  DrawChanges(terminal, screen);
  SendOutput(terminal);
}

Key ReadKey(Terminal& terminal, Screen& screen) {
  Flush(terminal, screen);
  for (;;) {
    Key key;
    if (TakeSignal(terminal, screen, key)) return key;
    DecodedKey decoded;
    if (NextKey(terminal.decoder, decoded)) {
      if (Accept(terminal, screen, decoded, key)) return key;
      continue;
    }
    if (terminal.end_of_input) {
      if (EndSequence(terminal.decoder, decoded) && Accept(terminal, screen, decoded, key))
        return key;
      return Key{KeyKind::kEndOfInput};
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

void Bell(Terminal& terminal) {
  if (terminal.output_mode == OutputMode::kScreen) terminal.output.push_back(kBell);
}

bool EchoesAnswers(const Terminal& terminal) {
  return terminal.echoes_answers;
}

void TranscriptWrite(Terminal& terminal, std::string_view text) {
  if (terminal.output_mode == OutputMode::kTranscript) terminal.output.append(text);
}

void DiscardTypedAhead(Terminal& terminal) {
  // Redirected input is the script of answers: nothing of it is thrown away.
  if (terminal.input_mode == InputMode::kStream) return;
  tcflush(terminal.input_fd, TCIFLUSH);
  DiscardPending(terminal.decoder);
}

bool IsInteractive(const Terminal& terminal) {
  return terminal.input_mode == InputMode::kRaw && terminal.output_mode == OutputMode::kScreen;
}

void ResizeTerminal(Terminal& terminal, int rows, int columns) {
  ForgetTerminal(terminal.renderer, rows, columns);
}

}  // namespace skedwiz
