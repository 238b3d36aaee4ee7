#include "console/signals_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace skedwiz {
namespace {

// Signals whose default action ends the process. SIGXFSZ is not among them: the
// event file turns a file-size limit into a failed write. SIGPIPE is, for a kill
// from outside; a transcript ignores it and notices the failed write instead.
constexpr std::array kEndingSignals = {
    SIGHUP,    SIGINT,    SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,
    SIGALRM,   SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Faults: returning from their handler would fault again, so the program ends
// on the spot, the terminal given back in haste.
constexpr std::array kFatalSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};

constexpr std::size_t kEmergencyBytesSize = 48;

// What the handlers and the program share. Every field is a lock-free atomic,
// so a handler that interrupts the program between two stores sees each field
// whole, and the program sees a handler's stores in the order made: the
// settings and bytes of the emergency restore are written before the flag that
// arms them is set.
struct SignalState {
  std::atomic<bool> interrupted{false};
  std::atomic<int> ending_signal{0};
  std::atomic<bool> stop_asked{false};
  std::atomic<bool> continued{false};
  std::atomic<bool> resized{false};
  std::atomic<int> wake_read_fd{-1};
  std::atomic<int> wake_write_fd{-1};
  // The emergency restore: the settings to put back and the bytes to send,
  // in two buffers so one is prepared while the handler may read the other.
  std::atomic<bool> settings_armed{false};
  std::atomic<int> settings_fd{-1};
  termios settings = {};
  std::atomic<bool> bytes_armed{false};
  std::atomic<int> bytes_fd{-1};
  std::array<std::array<char, kEmergencyBytesSize>, 2> bytes = {};
  std::array<std::size_t, 2> bytes_length = {};
  std::atomic<int> bytes_current{0};
};

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

SignalState g_signals;

// ---- Inside the handlers: only async-signal-safe calls. ----

void WakeKeyWait() {
  const int fd = g_signals.wake_write_fd.load();
  if (fd < 0) return;
  const char byte = 0;
  [[maybe_unused]] const ssize_t n = write(fd, &byte, 1);
}

void OnEndingSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGINT) {
    g_signals.interrupted = true;
  } else {
    int none = 0;
    g_signals.ending_signal.compare_exchange_strong(none, signal_number);
  }
  WakeKeyWait();
  errno = saved_errno;
}

void OnStopSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGTSTP) g_signals.stop_asked = true;
  if (signal_number == SIGCONT) g_signals.continued = true;
  if (signal_number == SIGWINCH) g_signals.resized = true;
  WakeKeyWait();
  errno = saved_errno;
}

void OnFatalSignal(int signal_number) {
  if (g_signals.bytes_armed) {
    const int current = g_signals.bytes_current;
    [[maybe_unused]] const ssize_t n =
        write(g_signals.bytes_fd, g_signals.bytes[current].data(), g_signals.bytes_length[current]);
  }
  if (g_signals.settings_armed) tcsetattr(g_signals.settings_fd, TCSANOW, &g_signals.settings);
  // The handler was reset on entry (SA_RESETHAND): this ends the program as the
  // signal would have.
  raise(signal_number);
}

// ---- Outside the handlers. ----

bool Ignored(int signal_number) {
  struct sigaction action = {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler == SIG_IGN;
}

void Install(std::vector<SavedAction>& saved, int signal_number, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  sigemptyset(&action.sa_mask);
  SavedAction old;
  old.signal_number = signal_number;
  if (sigaction(signal_number, &action, &old.action) != 0) return;
  saved.push_back(old);
}

void InstallEnding(std::vector<SavedAction>& saved, int signal_number) {
  if (Ignored(signal_number)) return;
  Install(saved, signal_number, OnEndingSignal, 0);
}

bool Take(std::atomic<bool>& flag) {
  return flag.exchange(false);
}

}  // namespace

void InstallEndingHandlers(std::vector<SavedAction>& saved) {
  for (const int signal_number : kEndingSignals) InstallEnding(saved, signal_number);
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number)
    InstallEnding(saved, signal_number);
}

void InstallFatalHandlers(std::vector<SavedAction>& saved) {
  for (const int signal_number : kFatalSignals)
    Install(saved, signal_number, OnFatalSignal, SA_RESETHAND | SA_NODEFER);
}

bool InstallStopHandlers(std::vector<SavedAction>& saved) {
  const bool can_stop = !Ignored(SIGTSTP);
  if (can_stop) Install(saved, SIGTSTP, OnStopSignal, SA_RESTART);
  Install(saved, SIGCONT, OnStopSignal, SA_RESTART);
  return can_stop;
}

void InstallResizeHandler(std::vector<SavedAction>& saved) {
  Install(saved, SIGWINCH, OnStopSignal, SA_RESTART);
}

void IgnoreBrokenPipe(std::vector<SavedAction>& saved) {
  Install(saved, SIGPIPE, SIG_IGN, 0);
}

void PutBack(const SavedAction& saved) {
  sigaction(saved.signal_number, &saved.action, nullptr);
}

bool OpenWakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_signals.wake_read_fd = fds[0];
  g_signals.wake_write_fd = fds[1];
  return true;
}

// The handlers see the write end gone before it is closed.
void CloseWakePipe() {
  const int write_fd = g_signals.wake_write_fd.exchange(-1);
  const int read_fd = g_signals.wake_read_fd.exchange(-1);
  if (write_fd >= 0) close(write_fd);
  if (read_fd >= 0) close(read_fd);
}

int WakeFd() {
  return g_signals.wake_read_fd;
}

void DrainWakePipe() {
  char bytes[64];
  while (read(g_signals.wake_read_fd, bytes, sizeof bytes) > 0) {
  }
}

DeviceEvents TakeSignals() {
  DeviceEvents seen;
  seen.ending_signal = g_signals.ending_signal;
  seen.interrupted = Take(g_signals.interrupted);
  seen.stop_asked = Take(g_signals.stop_asked);
  seen.continued = Take(g_signals.continued);
  seen.resized = Take(g_signals.resized);
  return seen;
}

bool RunEndingPending() {
  return g_signals.interrupted || g_signals.ending_signal != 0;
}

void ClearSignalFlags() {
  g_signals.interrupted = false;
  g_signals.ending_signal = 0;
  g_signals.stop_asked = false;
  g_signals.continued = false;
  g_signals.resized = false;
}

void StopProgram() {
  struct sigaction stop = {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours = {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  // Here the program has been continued.
  sigaction(SIGTSTP, &ours, nullptr);
  g_signals.stop_asked = false;
  g_signals.continued = false;
}

void ArmEmergencySettings(int fd, const termios& settings) {
  g_signals.settings_armed = false;
  g_signals.settings_fd = fd;
  g_signals.settings = settings;
  g_signals.settings_armed = true;
}

void DisarmEmergencySettings() {
  g_signals.settings_armed = false;
}

// Prepared into the buffer the handler is not reading, then switched to.
void ArmEmergencyBytes(int fd, std::string_view bytes) {
  const int next = 1 - g_signals.bytes_current;
  const std::size_t length = std::min(bytes.size(), g_signals.bytes[next].size());
  std::memcpy(g_signals.bytes[next].data(), bytes.data(), length);
  g_signals.bytes_length[next] = length;
  g_signals.bytes_fd = fd;
  g_signals.bytes_current = next;
  g_signals.bytes_armed = true;
}

void DisarmEmergencyBytes() {
  g_signals.bytes_armed = false;
}

}  // namespace skedwiz
