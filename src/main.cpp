// The command line: the wizard, or one of the commands that read event files.
#include <getopt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "driver/mailer_commands.h"
#include "driver/main_flow.h"

namespace {

constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: skedwiz                    ask for events and append them to binkley.evt\n"
    "       skedwiz --check [FILE...]  report event lines the mailer skips, misreads\n"
    "                                  or never runs\n"
    "       skedwiz --week [FILE]      draw which event runs when, over the week\n"
    "       skedwiz --help             print this help\n"
    "       skedwiz --version          print the version\n"
    "\n"
    "With no FILE, binkley.evt in the current folder is read. --check exits with 0\n"
    "when every event line is read as written, 1 when some line is not, 2 when a\n"
    "file can't be read.\n";

constexpr const char* kShortUsage =
    "Usage: skedwiz [--check [FILE...] | --week [FILE] | --help | --version]\n";

enum class Command { kWizard, kCheck, kWeek, kHelp, kVersion };

int UsageError() {
  std::fputs(kShortUsage, stderr);
  return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else opens a descriptor that could take a closed one's place.
  skedwiz::TakeStandardStreams();
  const option options[] = {{"check", no_argument, nullptr, 'c'},
                            {"week", no_argument, nullptr, 'w'},
                            {"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, 'v'},
                            {nullptr, 0, nullptr, 0}};
  opterr = 0;
  Command command = Command::kWizard;
  int chosen = 0;
  for (int option = 0; (option = getopt_long(argc, argv, "", options, nullptr)) != -1;) {
    ++chosen;
    switch (option) {
      case 'c':
        command = Command::kCheck;
        break;
      case 'w':
        command = Command::kWeek;
        break;
      case 'h':
        command = Command::kHelp;
        break;
      case 'v':
        command = Command::kVersion;
        break;
      default:
        std::fprintf(stderr, "skedwiz: unknown option '%s'\n", argv[optind - 1]);
        return UsageError();
    }
  }
  if (chosen > 1) return UsageError();
  const std::vector<std::string> files(argv + optind, argv + argc);
  switch (command) {
    case Command::kWizard:
      if (!files.empty()) return UsageError();
      return skedwiz::RunMainFlow();
    case Command::kCheck:
      return skedwiz::RunCheck(files);
    case Command::kWeek:
      if (files.size() > 1) return UsageError();
      return skedwiz::RunWeek(files);
    case Command::kHelp:
      if (!files.empty()) return UsageError();
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case Command::kVersion:
      if (!files.empty()) return UsageError();
      std::printf("skedwiz %s\n", SKEDWIZ_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
  }
  return kExitUsage;
}
