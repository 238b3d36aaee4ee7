// The bash completion in an interactive bash on a real terminal (tmux): Tab
// typed as an operator types it, alone and with the bash-completion package
// loaded, and the words the shell then hands the command.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::FileExists;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::TmuxPane;
using testing::WriteFileBytes;

using testing::kProgramDeadline;

constexpr const char* kCompletion = SKEDWIZ_SOURCE_DIR "/packaging/skedwiz.bash-completion";
constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// How the completion reaches the shell.
enum class Loaded {
  kAlone,             // the file sourced in a bash without bash-completion
  kByBashCompletion,  // bash-completion loads it by the command's name on the first Tab
};

// An interactive bash in a pane, in a folder of event files whose names a
// shell must quote. `skedwiz` there is a function that shows each argument it
// gets in <>, numbered by the run: "got3:<--check><my events.evt>".
class CompletingShell {
 public:
  explicit CompletingShell(Loaded loaded) {
    const std::string events = home_.path() + "/events";
    std::filesystem::create_directories(events + "/dir one");
    for (const char* name : {"my events.evt", "it's.evt", "a&b.evt", "x$y.evt", "(old).evt",
                             "*.evt", "dir one/in it.evt"})
      WriteFileBytes(events + "/" + name, "");
    std::string rc = "PS1='$ '\n";
    if (loaded == Loaded::kAlone) {
      rc += "source " + ShellQuoted(kCompletion) + "\n";
    } else {
      const std::string completions = home_.path() + "/.local/share/bash-completion/completions";
      std::filesystem::create_directories(completions);
      std::filesystem::copy_file(kCompletion, completions + "/skedwiz");
      rc += "source " + ShellQuoted(kBashCompletion) + "\n";
    }
    rc +=
        "runs=0\n"
        "skedwiz() { local shown= word; for word; do shown+=\"<$word>\"; done;\n"
        "  runs=$((runs + 1)); printf 'got%d:%s\\n' \"$runs\" \"$shown\"; }\n"
        "cd " +
        ShellQuoted(events) + "\n";
    WriteFileBytes(home_.path() + "/rc", rc);
    pane_.emplace(120, 30,
                  "env -i HOME=" + ShellQuoted(home_.path()) +
                      " TERM=screen INPUTRC=/dev/null PATH=/usr/bin:/bin bash --noprofile "
                      "--rcfile " +
                      ShellQuoted(home_.path() + "/rc") + " -i");
  }

  TmuxPane& pane() { return *pane_; }

  // Types `before`, Tab, `after` (and Tab again when `after` ends in one),
  // then Enter: the words the command got.
  std::string Run(const std::string& before, const std::string& after) {
    pane().Type(before);
    pane().Press("Tab");
    if (!after.empty()) {
      pane().Type(after);
      pane().Press("Tab");
    }
    pane().Press("Enter");
    const std::string mark = "got" + std::to_string(++runs_) + ":";
    if (!pane().WaitForText(mark)) {
      // Not run (bash refused the line, or waits for its quote to close).
      pane().Press("C-c");
      --runs_;
      return "(no run)";
    }
    for (const std::string& row : pane().Rows())
      if (row.rfind(mark, 0) == 0) return row.substr(mark.size());
    return "(no run)";
  }

  // Types `before` on a cleared screen and Tab twice: the row of candidates
  // bash lists under it. The line is then discarded.
  std::string Listed(const std::string& before) {
    pane().Press("C-l");
    if (!RowsBecome([](const std::vector<std::string>& rows) { return IsCleared(rows); }))
      return "(not cleared)";
    pane().Type(before);
    pane().Press("Tab");
    pane().Press("Tab");
    // Under the list bash shows the line again.
    std::string shown = "$ " + before;
    shown.erase(shown.find_last_not_of(' ') + 1);
    std::string listed = "(no list)";
    RowsBecome([&](const std::vector<std::string>& rows) {
      if (rows.size() < 3 || rows[2] != shown) return false;
      listed = rows[1];
      return true;
    });
    pane().Press("C-u");
    return listed;
  }

 private:
  static bool IsCleared(const std::vector<std::string>& rows) {
    if (rows.empty() || rows[0] != "$") return false;
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (!rows[i].empty()) return false;
    return true;
  }

  template <typename Ready>
  bool RowsBecome(Ready ready) {
    const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
    while (!ready(pane().Rows())) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  }

  TempFolder home_{"skedwiz-completion"};
  std::optional<TmuxPane> pane_;
  int runs_ = 0;
};

struct RunCase {
  const char* before;  // typed before Tab
  const char* after;   // typed after it, before a second Tab
  const char* got;     // the words the command got
};

const std::vector<RunCase> kRuns = {
    {"skedwiz --check my", "", "<--check><my events.evt>"},
    {"skedwiz --week my\\ e", "", "<--week><my events.evt>"},
    {"skedwiz --week \"my e", "", "<--week><my events.evt>"},
    {"skedwiz --check 'it", "", "<--check><it's.evt>"},
    {"skedwiz --check it", "", "<--check><it's.evt>"},
    {"skedwiz --check a", "", "<--check><a&b.evt>"},
    {"skedwiz --check x", "", "<--check><x$y.evt>"},
    {"skedwiz --check \\(", "", "<--check><(old).evt>"},
    {"skedwiz --check \\*", "", "<--check><*.evt>"},
    {"skedwiz --check=my", "", "<--check=my events.evt>"},
    {"skedwiz --week di", "in", "<--week><dir one/in it.evt>"},
    {"skedwiz --mailer=x", "", "<--mailer=xe>"},
    {"skedwiz --mailer c", "", "<--mailer><classic>"},
    {"skedwiz --mailer=xe --check=my", "", "<--mailer=xe><--check=my events.evt>"},
};

void ExpectCompletes(Loaded loaded) {
  CompletingShell shell(loaded);
  ASSERT_TRUE(shell.pane().WaitForText("$")) << "no prompt";
  for (const RunCase& run : kRuns)
    EXPECT_EQ(shell.Run(run.before, run.after), run.got) << run.before << " Tab " << run.after;
  for (const char* before : {"skedwiz --mailer=", "skedwiz --mailer "})
    EXPECT_EQ(shell.Listed(before), "classic  xe") << before;
}

TEST(BashCompletionTerminal, CompletesQuotedNamesAsOneWordAndTheMailers) {
  ExpectCompletes(Loaded::kAlone);
}

TEST(BashCompletionTerminal, CompletesTheSameWhenBashCompletionLoadsIt) {
  ASSERT_TRUE(FileExists(kBashCompletion))
      << "the bash-completion package is missing: make deps installs it";
  ExpectCompletes(Loaded::kByBashCompletion);
}

}  // namespace
}  // namespace skedwiz
