// The one way tests and the benchmark run the real program as a child: with
// pipes for its standard input and output, or with a pseudo-terminal as its
// controlling terminal, in a folder of the caller's choosing, optionally with
// arguments, a changed environment, an unprivileged user, a file-size limit,
// its output going to a given path or its standard error kept apart. Only
// async-signal-safe calls run between fork and exec, so the sweeps can start
// programs from several threads at once.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/pty.h"
#include "support/vterm_oracle.h"

namespace skedwiz::testing {

// Generous: a loaded machine running sanitizer builds in parallel.
inline constexpr auto kProgramDeadline = std::chrono::seconds(60);

// In a child between fork and exec: the signals the tests send or provoke go
// back to their defaults, none blocked, as a shell starts a program (the test
// process ignores SIGPIPE, and a test run in the background ignores SIGINT,
// which the program would keep ignoring). Async-signal-safe.
void RestoreDefaultSignals();

// Milliseconds left until `deadline`, 0 once it has passed.
int MillisecondsUntil(std::chrono::steady_clock::time_point deadline);

// When run as root, becomes the user nobody, without groups: a user whom
// files and folders can refuse. False when that fails. Async-signal-safe.
bool BecomeUnprivileged();

// Every member has a default initializer, so a list that names some of them
// (by position or by designator) stays complete.
struct ProgramOptions {
  std::string folder{};  // the test's own when empty
  // RLIMIT_FSIZE of the child in bytes; none when empty.
  std::optional<rlim_t> file_size_limit{};
  // Where standard output goes instead of the pipe (a file, made or emptied,
  // or a device such as /dev/full).
  std::string output_path{};
  // The words after the program's name (or after the command given).
  std::vector<std::string> arguments{};
  // Environment variables set ("NAME=value") or removed ("NAME") in the child.
  std::vector<std::string> environment{};
  bool unprivileged = false;  // BecomeUnprivileged in the child
  // Standard error into a pipe of its own, instead of beside standard output.
  bool error_apart = false;
  // Standard descriptors the child starts without, as `<&-` and `>&-` leave them.
  std::vector<int> closed_descriptors{};
  // Where standard input comes from instead of the pipe (a file).
  std::string input_path{};
};

// The exit status of a run, or 128 + the signal that ended it.
struct ProgramRun {
  int exit_status = -1;
  std::string output;  // standard output, and standard error unless kept apart
  std::string error;   // standard error when kept apart
  bool ended = true;   // false: still running at the deadline, and killed
};

// Waits for the child (or only looks, with `wait` false); its exit status once
// it has ended, and `pid` set to -1 then.
std::optional<int> Reap(pid_t& pid, bool wait);
// Waits for the child until `deadline` without reading anything it writes: its
// exit status once it has ended (`pid` set to -1), none at the deadline.
std::optional<int> ReapBy(pid_t& pid, std::chrono::steady_clock::time_point deadline);
// Kills the child, if it still runs, and reaps it.
void Kill(pid_t& pid);

// --- The program with pipes for its standard input and output ---

struct PipedProgram {
  pid_t pid = -1;
  int input_fd = -1;   // the write end of its standard input
  int output_fd = -1;  // the read end of its standard output and error
  int error_fd = -1;   // the read end of its standard error when kept apart
  std::string output;
  std::string error;
  std::optional<int> exit_status;  // 128 + n when signal n ended it
};

// Starts `command` (the program when empty).
void StartProgram(PipedProgram& program, const ProgramOptions& options,
                  const std::vector<std::string>& command = {});
void CloseInput(PipedProgram& program);
// False when the program no longer takes input.
bool Type(PipedProgram& program, std::string_view keys);
// Reads what is there within the time (standard error too, when kept apart);
// false once the output has ended.
bool ReadOutput(PipedProgram& program, int timeout_ms);
// Waits until `text` has been written `occurrences` times.
bool WaitForOutput(PipedProgram& program, std::string_view text, int occurrences = 1);
// Waits for the end of the program with its input still open, so an end of
// input never races a signal; a program that runs past the deadline is killed
// and false returned.
bool WaitForExit(PipedProgram& program);
void StopProgram(PipedProgram& program);

// Owns a running program: it is killed and reaped when the test is done with it.
struct ProgramGuard {
  PipedProgram& program;
  ~ProgramGuard() { StopProgram(program); }
};

// Closes the input, reads the rest of the output and waits for the exit.
ProgramRun Finish(PipedProgram& program);

// Feeds all the input (the write end then closed, so the program sees the end
// of it) while collecting the output, and waits for the exit: the one call
// that runs a program from start to end.
ProgramRun RunToEnd(const ProgramOptions& options, std::string_view input,
                    const std::vector<std::string>& command = {});

// A bash command line run to its end in `folder`, its standard error kept apart.
ProgramRun RunShell(const std::string& folder, const std::string& script);

// --- The program with a pseudo-terminal as its controlling terminal ---

inline constexpr int kTerminalRows = 25;
inline constexpr int kTerminalColumns = 80;

// Everything the program sends is read from the terminal's other side into
// `output`; Watch shows it on the emulator too.
struct TerminalProgram {
  PseudoTerminal pty{kTerminalRows, kTerminalColumns};
  ScreenWatch watch{kTerminalRows, kTerminalColumns};
  std::string output;     // every byte read from the terminal
  std::size_t shown = 0;  // how much of it the emulator has been shown
  pid_t pid = -1;
  std::optional<int> exit_status;
  std::string settings_before;  // the terminal's settings when the program started
};

// Starts `command` (the program when empty) in `folder`, in a session of its own
// with TERM=xterm (the emulators the tests and the benchmark read with are
// xterm-like).
void StartInTerminal(TerminalProgram& program, const std::string& folder,
                     const std::vector<std::string>& command = {});
// The same with options; standard output and error are always the terminal.
void StartInTerminal(TerminalProgram& program, const ProgramOptions& options,
                     const std::vector<std::string>& command = {});
// Reads what comes within the time: the number of bytes read.
std::size_t ReadTerminal(TerminalProgram& program, int timeout_ms);
// Reads until `text` stands in the output after `from`; false at the deadline.
bool WaitForBytes(TerminalProgram& program, std::string_view text, std::size_t from,
                  std::chrono::milliseconds limit);
// Reads until nothing more came for `quiet_ms`.
void ReadUntilQuiet(TerminalProgram& program, int quiet_ms);
// Takes what the program sent within the time (at least one byte, or none
// when the time passed), shows it on the emulator, and notes an exit.
void Pump(TerminalProgram& program, int timeout_ms);
// Waits until the text before the cursor ends with `text`: the program shows a
// question and waits for its answer.
bool WaitForCursorAfter(TerminalProgram& program, std::string_view text);
// Waits until the screen shows `text`.
bool WaitForShown(TerminalProgram& program, std::string_view text);
// Waits for the end. `key`, when not empty, is typed again at every look, for a
// key wait that throws away what was typed before it began. A program still
// running at the deadline is killed and false returned.
bool WaitForTerminalExit(TerminalProgram& program, std::string_view key);
// Hangs the terminal up (a closed window) if the program has not ended within
// `limit`, kills it if that does not end it either; its exit status.
int HangUpAndWait(TerminalProgram& program, std::chrono::milliseconds limit);

// Empty when the program, once ended, gave the terminal back as it found it:
// its settings as they were, the scroll region the whole terminal, the cursor
// visible. Otherwise what it did not give back.
std::string NotGivenBack(const TerminalProgram& program);

struct TerminalProgramGuard {
  TerminalProgram& program;
  ~TerminalProgramGuard() { Kill(program.pid); }
};

// --- Files and folders ---

// A fresh temporary folder, removed with everything in it at destruction.
class TempFolder {
 public:
  // Named `prefix` and six random characters, in TMPDIR or /tmp.
  explicit TempFolder(std::string_view prefix = "skedwiz-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  // The path with a trailing '/', as an operator types it at the folder question.
  std::string Answer() const { return path_ + "/"; }
  // The event file a run given that answer writes.
  std::string EventFilePath() const { return Answer() + "binkley.evt"; }

 private:
  std::string path_;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

}  // namespace skedwiz::testing
