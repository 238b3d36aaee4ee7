// The command line: the wizard, or one of the commands that read event files.
// Options follow the GNU habits: short and long forms, long ones abbreviable,
// options and files in any order, `--` ending the options; every mistake is
// named on standard error with a pointer to --help, exit status 2.
#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "driver/mailer_commands.h"
#include "driver/main_flow.h"
#include "mailer/event_reader.h"
#include "mailer/reports.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: skedwiz                    ask for events and append them to binkley.evt\n"
    "       skedwiz --check [FILE...]  report event lines the mailer skips, misreads\n"
    "                                  or never runs\n"
    "       skedwiz --week [FILE]      draw which event runs when, over the week\n"
    "       skedwiz -h, --help         print this help\n"
    "       skedwiz -V, --version      print the version\n"
    "\n"
    "  --mailer classic|xe  the wizard writes for, and --check and --week read as,\n"
    "                       the classic mailer (the default) or its later version XE\n"
    "\n"
    "With no FILE, binkley.evt in the current folder is read; - is standard input.\n"
    "--check exits with 0 when every event line is read as written, 1 when some\n"
    "line is not, 2 when a file can't be read.\n";

enum class Command { kWizard, kCheck, kWeek, kHelp, kVersion };

// What one option of the command line stands for: its long name, its short
// one (0 when it has none), whether it takes a value after `=`, and the
// command it chooses. A command that reads files takes its first file that way
// too (--check=FILE).
struct CommandOption {
  const char* name;
  char short_name;
  int has_arg;
  Command command;
};

constexpr CommandOption kCommandOptions[] = {
    {"check", 0, optional_argument, Command::kCheck},
    {"week", 0, optional_argument, Command::kWeek},
    {"help", 'h', no_argument, Command::kHelp},
    {"version", 'V', no_argument, Command::kVersion},
};

// getopt_long returns this plus the index in the table for a long option, so
// that no long option's value is a character.
constexpr int kLongOptionBase = 0x100;

// --mailer NAME: whose reading --check and --week follow. A setting of those
// commands, not a command of its own, so it is not in the table.
constexpr int kMailerOption = kLongOptionBase + 0x80;

std::optional<skedwiz::MailerKind> MailerNamed(std::string_view name) {
  if (name == "classic") return skedwiz::MailerKind::kClassic;
  if (name == "xe") return skedwiz::MailerKind::kXe;
  return std::nullopt;
}

const char* CommandName(Command command) {
  for (const CommandOption& option : kCommandOptions)
    if (option.command == command) return option.name;
  return "";
}

// `what` is the whole complaint, naming the offending argument (shown with its
// control bytes made visible: it may be anything).
int UsageError(const std::string& what) {
  std::fprintf(stderr,
               "skedwiz: %s\n"
               "Try 'skedwiz --help' for more information.\n",
               skedwiz::Visible(what).c_str());
  return kExitUsage;
}

// Everything printed must have reached standard output.
int PrintText(const char* text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "skedwiz: standard output: %s\n", std::strerror(error));
  return kExitFailure;
}

// What getopt_long's '?' (a word it does not know) or ':' (an option without
// its value, or a long option with a value it does not take: the C libraries
// differ in which of the two they return then) stands for. `optopt` holds the
// short option's character, or the long option's value; 0 for an unknown long
// option, whose word is the one just read.
std::string Mistake(int returned, const char* word) {
  if (optopt == kMailerOption) return "option '--mailer' requires an argument (classic or xe)";
  if (optopt >= kLongOptionBase) {
    const CommandOption& option = kCommandOptions[optopt - kLongOptionBase];
    const std::string name = option.name;
    if (option.has_arg == no_argument) return "option '--" + name + "' doesn't allow an argument";
    return "option '--" + name + "' requires an argument";
  }
  if (optopt != 0) {
    if (returned == ':')
      return std::string("option requires an argument -- '") + static_cast<char>(optopt) + "'";
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  }
  const std::string text(word);
  return "unrecognized option '" + text.substr(0, text.find('=')) + "'";
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything else opens a descriptor that could take a closed one's place.
  skedwiz::TakeStandardStreams();
  std::vector<option> options;
  std::string short_options = ":";  // ':' first: a missing value is told apart
  for (const CommandOption& entry : kCommandOptions) {
    const int value = kLongOptionBase + static_cast<int>(&entry - kCommandOptions);
    options.push_back({entry.name, entry.has_arg, nullptr, value});
    if (entry.short_name != 0) short_options += entry.short_name;
  }
  options.push_back({"mailer", required_argument, nullptr, kMailerOption});
  options.push_back({nullptr, 0, nullptr, 0});
  opterr = 0;

  std::optional<Command> chosen;
  std::vector<std::string> files;
  std::optional<skedwiz::MailerKind> mailer;
  for (int returned = 0; (returned = getopt_long(argc, argv, short_options.c_str(), options.data(),
                                                 nullptr)) != -1;) {
    if (returned == '?' || returned == ':') return UsageError(Mistake(returned, argv[optind - 1]));
    if (returned == kMailerOption) {
      mailer = MailerNamed(optarg);
      if (!mailer)
        return UsageError(std::string("invalid argument '") + optarg +
                          "' for '--mailer' (classic or xe)");
      continue;
    }
    Command command = Command::kWizard;
    for (const CommandOption& entry : kCommandOptions) {
      const int value = kLongOptionBase + static_cast<int>(&entry - kCommandOptions);
      if (returned == value || (entry.short_name != 0 && returned == entry.short_name))
        command = entry.command;
    }
    if (chosen && *chosen != command)
      return UsageError(std::string("--") + CommandName(*chosen) + " and --" +
                        CommandName(command) + " can't be given together");
    chosen = command;
    if (optarg != nullptr) files.emplace_back(optarg);
  }
  files.insert(files.end(), argv + optind, argv + argc);
  const Command command = chosen.value_or(Command::kWizard);
  const skedwiz::MailerKind reading = mailer.value_or(skedwiz::MailerKind::kClassic);
  switch (command) {
    case Command::kWizard:
      if (!files.empty())
        return UsageError("unexpected argument '" + files.front() +
                          "' (only --check and --week take files)");
      return skedwiz::RunMainFlow(reading);
    case Command::kCheck:
      return skedwiz::RunCheck(files, reading);
    case Command::kWeek:
      if (files.size() > 1)
        return UsageError("unexpected argument '" + files[1] + "' (--week takes one file)");
      return skedwiz::RunWeek(files, reading);
    case Command::kHelp:
    case Command::kVersion:
      if (!files.empty())
        return UsageError("unexpected argument '" + files.front() + "' (--" + CommandName(command) +
                          " takes none)");
      if (command == Command::kHelp) return PrintText(kUsage);
      return PrintText("skedwiz " SKEDWIZ_VERSION "\n");
  }
  return kExitUsage;
}
