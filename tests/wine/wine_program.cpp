/*
 * Finds the Wine loader, the Windows build and its prefix, and turns them into the two forms a run
 * needs: a word list with environment changes for the piped runner, and one quoted shell line for
 * a tmux pane. Both forms draw on WineEnvironment and WineProgram, so a change there reaches piped
 * and pane runs alike. RunUnderWine and WaitForWineStart each repeat a start that ended with
 * status 1 and nothing to show, at most once.
 */
#include "wine/wine_program.h"

#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "support/tmux.h"

namespace skedwiz::testing {
namespace {

constexpr char kNoMenuEntries[] = "winemenubuilder.exe=d";

void SayStartedAgain(const std::string& how) {
  std::cerr << "Wine ended the program before it started (" << how << "); started it again\n";
}

}  // namespace

std::optional<WineSetup> FindWineSetup() {
  WineSetup setup{SKEDWIZ_WINE, SKEDWIZ_WINDOWS_BUILD, SKEDWIZ_WINDOWS_BUILD "/wine-prefix"};
  if (setup.wine.empty() || !std::filesystem::exists(setup.wine)) return std::nullopt;
  // A prefix folder without Wine's registry file in it counts as no setup.
  if (!std::filesystem::exists(setup.prefix + "/system.reg")) return std::nullopt;
  return setup;
}

std::string WhyNoWindowsProgram(const std::optional<WineSetup>& setup, const std::string& program) {
  if (!setup) return "no Windows build with its Wine prefix (make windows)";
  if (!std::filesystem::exists(setup->build + "/" + program))
    return "the Windows build has no " + program;
  return {};
}

std::string WindowsPathOf(const std::string& host_path) {
  // A relative path is resolved against the current directory first; /tmp/a becomes Z:\tmp\a.
  std::string path = "Z:" + std::filesystem::absolute(host_path).string();
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::vector<std::string> WineEnvironment(const WineSetup& setup) {
  // The removals first: env takes its options before the settings.
  return {"DISPLAY", "WAYLAND_DISPLAY", "WINEPREFIX=" + setup.prefix, "WINEDEBUG=-all",
          std::string("WINEDLLOVERRIDES=") + kNoMenuEntries};
}

ProgramOptions WineOptions(const WineSetup& setup, ProgramOptions options) {
  const std::vector<std::string> wine = WineEnvironment(setup);
  options.environment.insert(options.environment.begin(), wine.begin(), wine.end());
  return options;
}

std::vector<std::string> WineProgram(const WineSetup& setup, const std::string& program) {
  return {setup.wine, setup.build + "/" + program};
}

std::string WineCommand(const WineSetup& setup, const std::string& program,
                        const std::vector<std::string>& arguments) {
  std::string command = "env";
  // An entry without = is a removal: DISPLAY becomes -u DISPLAY, while WINEDEBUG=-all is quoted as
  // a setting.
  for (const std::string& change : WineEnvironment(setup))
    command += change.find('=') == std::string::npos ? " -u " + change : " " + ShellQuoted(change);
  std::vector<std::string> words = WineProgram(setup, program);
  words.insert(words.end(), arguments.begin(), arguments.end());
  for (const std::string& word : words) command += " " + ShellQuoted(word);
  return command;
}

ProgramRun RunUnderWine(const WineSetup& setup, const ProgramOptions& options,
                        std::string_view input, const std::string& program) {
  const auto run = [&] {
    return RunToEnd(WineOptions(setup, options), input, WineProgram(setup, program));
  };
  ProgramRun ended = run();
  // All three signs are needed: a program that exits with 1 after writing a failure report is
  // returned as it ended.
  if (ended.exit_status != 1 || !ended.output.empty() || !ended.error.empty()) return ended;
  SayStartedAgain("exit status 1, nothing written");
  return run();
}

bool ShowsAnything(ProgramInPane& program) {
  for (const std::string& row : program.pane().Rows())
    if (!row.empty()) return true;
  return false;
}

bool HasWrittenTo(const std::string& path) {
  std::error_code error;
  // The error_code form does not throw, so a file that is not there yet reads as nothing written
  // and can be polled.
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  return !error && size > 0;
}

void WaitForWineStart(ProgramInPane& program, const std::function<bool()>& started) {
  for (int start = 0; start < 2; ++start) {
    // Each start gets a full deadline of its own.
    const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
    while (!started() && !program.ExitStatus() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // A program still running at the deadline also returns here, with no restart and no failure
    // raised, so callers check the screen themselves.
    if (start > 0 || program.ExitStatus() != 1 || started()) return;
    SayStartedAgain("exit status 1, nothing shown");
    program.Restart();
  }
}

}  // namespace skedwiz::testing
