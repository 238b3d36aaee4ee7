// The command line of the real program: each list of arguments against what
// it prints on standard output and standard error and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr const char* kTryHelp = "Try 'skedwiz --help' for more information.\n";

std::string Usage(const std::string& what) {
  return "skedwiz: " + what + "\n" + kTryHelp;
}

struct ArgumentsCase {
  std::vector<std::string> arguments;
  int status;
  std::string out;               // the start of standard output; nothing at all when empty
  std::string err;               // the whole of standard error
  std::string output_path = "";  // standard output goes there instead of a pipe
};

const std::string kHelpStart = "Usage: skedwiz [--mailer xe]      ask for events";
const std::string kReport = "1 event line";  // the start of --check's summary
const std::string kOutputFull = "skedwiz: standard output: No space left on device\n";

TEST(CommandLine, ArgumentsToOutputErrorAndStatus) {
  const std::vector<ArgumentsCase> cases = {
      {{"--help"}, 0, kHelpStart, ""},
      {{"-h"}, 0, kHelpStart, ""},
      {{"--he"}, 0, kHelpStart, ""},
      {{"--version"}, 0, "skedwiz 1.0.0\n", ""},
      {{"-V"}, 0, "skedwiz 1.0.0\n", ""},
      {{"-h", "--help"}, 0, kHelpStart, ""},
      // Unknown options, named as given, whatever stands around them.
      {{"--bogus"}, 2, "", Usage("unrecognized option '--bogus'")},
      {{"--bogus=1"}, 2, "", Usage("unrecognized option '--bogus'")},
      {{"-x"}, 2, "", Usage("invalid option -- 'x'")},
      {{"-xy"}, 2, "", Usage("invalid option -- 'x'")},
      {{"-hx"}, 2, "", Usage("invalid option -- 'x'")},
      {{"--check", "good.evt", "-xy"}, 2, "", Usage("invalid option -- 'x'")},
      {{"good.evt", "--check", "--bogus"}, 2, "", Usage("unrecognized option '--bogus'")},
      {{"--help=yes"}, 2, "", Usage("option '--help' doesn't allow an argument")},
      // Words that no command takes.
      {{"stray"}, 2, "", Usage("unexpected argument 'stray' (only --check and --week take files)")},
      {{"--help", "stray"}, 2, "", Usage("unexpected argument 'stray' (--help takes none)")},
      {{"-V", "stray"}, 2, "", Usage("unexpected argument 'stray' (--version takes none)")},
      {{"--week", "a", "b"}, 2, "", Usage("unexpected argument 'b' (--week takes one file)")},
      {{"--week=a", "b"}, 2, "", Usage("unexpected argument 'b' (--week takes one file)")},
      {{"--check", "--week"}, 2, "", Usage("--check and --week can't be given together")},
      {{"-h", "-V"}, 2, "", Usage("--help and --version can't be given together")},
      {{"-hV"}, 2, "", Usage("--help and --version can't be given together")},
      // The files after --check, before it, after `=` or after `--`.
      {{"--check", "good.evt"}, 0, kReport, ""},
      {{"good.evt", "--check"}, 0, kReport, ""},
      {{"--check=good.evt"}, 0, kReport, ""},
      {{"--check", "--", "-x"}, 0, kReport, ""},
      {{"--week=good.evt"}, 0, "good.evt as the classic mailer reads it\n    0   2", ""},
      // Output that can't be written is a failure, and is said to be one, with
      // the same status whatever the command.
      {{"--help"}, 2, "", kOutputFull, "/dev/full"},
      {{"-V"}, 2, "", kOutputFull, "/dev/full"},
      {{"--check", "good.evt"}, 2, "", kOutputFull, "/dev/full"},
      {{"--week", "good.evt"}, 2, "", kOutputFull, "/dev/full"},
  };
  for (const ArgumentsCase& row : cases) {
    std::string words;
    for (const std::string& word : row.arguments) words += " " + word;
    SCOPED_TRACE(words + (row.output_path.empty() ? "" : " > " + row.output_path));
    TempFolder folder;
    for (const char* name : {"/good.evt", "/-x"})
      WriteFileBytes(folder.path() + name, "Event All 0:00 06:00\r\n");
    const ProgramRun run = RunToEnd({.folder = folder.path(),
                                     .output_path = row.output_path,
                                     .arguments = row.arguments,
                                     .error_apart = true},
                                    "");
    EXPECT_EQ(run.exit_status, row.status);
    if (row.out.empty()) {
      EXPECT_EQ(run.output, "");
    } else {
      EXPECT_EQ(run.output.substr(0, row.out.size()), row.out);
    }
    EXPECT_EQ(run.error, row.err);
  }
}

TEST(CommandLine, HelpNamesEveryCommandOptionAndKey) {
  const ProgramRun run = RunToEnd({.arguments = {"--help"}}, "");
  for (const char* word : {"skedwiz [--mailer xe]", "--check [FILE...]", "--week [FILE]",
                           "-h, --help", "-V, --version", "--mailer classic|xe"})
    EXPECT_NE(run.output.find(word), std::string::npos) << word;
  // The wizard's keys, on one line that fits the terminal.
  const std::size_t keys = run.output.find("Wizard keys:");
  ASSERT_NE(keys, std::string::npos) << run.output;
  const std::string line = run.output.substr(keys, run.output.find('\n', keys) - keys);
  EXPECT_LE(line.size(), 80u) << line;
  for (const char* key : {"Up ", "F1 ", "Tab ", "Esc ", "Ctrl+C "})
    EXPECT_NE(line.find(key), std::string::npos) << key << " not in " << line;
}

}  // namespace
}  // namespace skedwiz
