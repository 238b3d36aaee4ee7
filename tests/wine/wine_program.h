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

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"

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

// Wine's environment for a run: its prefix, its own messages off, no display
// (nothing tries to open a window) and nothing written to the user's home; as
// the changes of ProgramOptions::environment.
std::vector<std::string> WineEnvironment(const WineSetup& setup);

// `options` with Wine's environment added: a run of the one runner under Wine,
// of the command WineProgram gives.
ProgramOptions WineOptions(const WineSetup& setup, ProgramOptions options);

// The command that starts a program of the Windows build (a path inside it,
// such as "skedwiz.exe") under Wine.
std::vector<std::string> WineProgram(const WineSetup& setup,
                                     const std::string& program = kWindowsProgram);

// The same as a shell command line with Wine's environment, for a pane
// (ProgramInPane) to run.
std::string WineCommand(const WineSetup& setup, const std::string& program = kWindowsProgram,
                        const std::vector<std::string>& arguments = {});

// Wine, under load, now and then ends a program before the program has
// started: exit status 1 with nothing shown or written (the programs here
// never end so). The two below give such a run one more start, and say so
// on standard error; a program that ends so again is left as it ended.

// A run of `program` through pipes to its end, as RunToEnd gives it.
ProgramRun RunUnderWine(const WineSetup& setup, const ProgramOptions& options,
                        std::string_view input, const std::string& program = kWindowsProgram);

// Waits until `started` holds for the program in the pane (its first screen,
// its first words in a file) or the program has ended.
void WaitForWineStart(ProgramInPane& program, const std::function<bool()>& started);

// `started` for a program that shows something on its pane first, and for
// one whose first words go to the file at `path`.
bool ShowsAnything(ProgramInPane& program);
bool HasWrittenTo(const std::string& path);

}  // namespace skedwiz::testing
