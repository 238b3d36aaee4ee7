// Everything that runs inside a signal handler, and the flags the handlers
// leave for the program (POSIX).
//
// A handler only records what came (in lock-free atomics) and wakes the key
// wait through a pipe; the program looks at the flags between its steps. No
// handler changes a descriptor's flags: the descriptions are shared with the
// shell that started the program, and a kill that followed before the program
// could put them back would leave them changed for it. The one exception is a fatal
// fault (SIGSEGV and the like): its handler gives the terminal back in haste,
// with bytes and settings prepared beforehand, and ends the program as the
// signal would have.
#pragma once

#include <signal.h>
#include <termios.h>

#include <string_view>
#include <vector>

#include "console/terminal_device.h"

namespace skedwiz {

// A handler installed, with the action it replaced.
struct SavedAction {
  int signal_number = 0;
  struct sigaction action = {};
};

// Every signal whose default action ends the process and that the program
// ends through its end processing (SIGINT as Ctrl+C, the others with 128 + n).
// A signal ignored when the program started stays ignored. No SA_RESTART: a
// write or a wait blocked on a device nobody reads is interrupted.
void InstallEndingHandlers(std::vector<SavedAction>& saved);
// The faults that end the program at once, after the emergency restore.
void InstallFatalHandlers(std::vector<SavedAction>& saved);
// SIGTSTP (when not ignored at start) and SIGCONT; false when the program may
// not stop itself on Ctrl+Z.
bool InstallStopHandlers(std::vector<SavedAction>& saved);
void InstallResizeHandler(std::vector<SavedAction>& saved);
// A transcript whose reader goes away fails its writes instead of ending the
// program on the spot.
void IgnoreBrokenPipe(std::vector<SavedAction>& saved);
void PutBack(const SavedAction& saved);

// The pipe a handler writes to so that a key wait wakes up. -1 when none.
bool OpenWakePipe();
void CloseWakePipe();
int WakeFd();
void DrainWakePipe();

// What the handlers saw since the last look, taken: the device's events. An
// ending signal stays once seen: the terminal may be gone, and every later
// look ends the same way.
DeviceEvents TakeSignals();
// SIGINT or an ending signal came and has not been acted on: output must not
// block any more.
bool RunEndingPending();
void ClearSignalFlags();

// Stops the program as SIGTSTP's default action does; returns when continued.
void StopProgram();

// The emergency restore of the fatal handlers: the settings the terminal had
// and the bytes that give back its screen modes.
void ArmEmergencySettings(int fd, const termios& settings);
void DisarmEmergencySettings();
void ArmEmergencyBytes(int fd, std::string_view bytes);
void DisarmEmergencyBytes();

}  // namespace skedwiz
