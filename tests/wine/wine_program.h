// Programs of the Windows build run here under Wine, for whole-program tests:
// through pipes, and in a real terminal (a tmux pane), where Wine's console
// draws on the terminal as a Windows console would.
//
// Wine needs a prefix (the Windows build makes one in its own folder, once)
// and no display for a console program; in a terminal, `wine64` itself (not
// wineconsole) with standard input and output on the terminal gives the
// program a console that reads the terminal's keys and understands its
// sequences.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz::testing {

struct WineSetup {
  std::string wine;    // the loader
  std::string build;   // the Windows build folder
  std::string prefix;  // Wine's prefix, made by that build
};

// The Windows build and Wine, when both are there (`make test` builds the
// Windows build before it runs these tests).
std::optional<WineSetup> FindWineSetup();

// The Windows program itself, in the Windows build.
inline constexpr char kWindowsProgram[] = "skedwiz.exe";

// Why a test of a Windows build's program cannot run here (no build or Wine
// prefix, or no such program in it); empty when it can.
std::string WhyNoWindowsProgram(const std::optional<WineSetup>& setup,
                                const std::string& program = kWindowsProgram);

// A host path as the Windows program sees it, on Wine's drive Z:.
std::string WindowsPathOf(const std::string& host_path);

// The shell command that starts a program of the Windows build (a path inside
// it, such as "skedwiz.exe") under Wine.
std::string WineCommand(const WineSetup& setup, const std::string& program,
                        const std::vector<std::string>& arguments = {});

// Runs a program of the Windows build under Wine in `folder`, with `input` on
// a pipe (closed after it) and its standard output and error on another, and
// waits for its exit.
ProgramRun RunUnderWine(const WineSetup& setup, const std::string& program,
                        const std::string& folder, const std::string& input,
                        const std::vector<std::string>& arguments = {});

// A program of the Windows build under Wine in a tmux pane, started in a
// folder of its own from a script that notes the terminal's settings before
// and after it and its exit status. With `output_file` its standard output
// goes to that file in the folder, the keyboard still the terminal's.
class WineInPane {
 public:
  WineInPane(const WineSetup& setup, const std::string& program, int columns, int rows,
             const std::vector<std::string>& arguments = {}, const std::string& output_file = "");

  TmuxPane& pane() { return *pane_; }
  // The pane's folder, on the host.
  const std::string& path() const { return work_.path(); }
  // Waits for the end; the exit status, or -1 when it did not end in time.
  int WaitForEnd();
  std::string SettingsBefore() const;
  std::string SettingsAfter() const;
  // The pane's rows, each behind a bar, for failure messages.
  std::string Screen();

 private:
  TempFolder work_;
  std::unique_ptr<TmuxPane> pane_;
};

}  // namespace skedwiz::testing
