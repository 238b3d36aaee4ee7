// A terminal that can't draw the full screen (TERM unset or dumb, or terminfo
// knows no cursor addressing or scroll region for it) gets the plain
// mode: questions asked and answered by line with the terminal's own editing,
// and not one escape sequence. Run in a real terminal (tmux); `script` between
// it and the program records every byte the program sends.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::ReadFileBytes;
using testing::ShellQuoted;
using testing::TempFolder;
using testing::TmuxPane;
using testing::WaitForFile;

struct PlainCase {
  std::string name;
  std::string environment;  // the env(1) arguments that set or remove TERM
};

TEST(PlainTerminal, NoEscapeSequenceAndTheQuestionsByLine) {
  const std::vector<PlainCase> cases = {
      {"TERM=dumb", "TERM=dumb"},
      {"no TERM", "-u TERM"},
      {"no scroll region in its terminfo entry", "TERM=vt52"},
      {"no terminfo entry", "TERM=no-such-terminal"},
  };
  for (const PlainCase& row : cases) {
    SCOPED_TRACE(row.name);
    TempFolder work;
    const std::string dir = ShellQuoted(work.path());
    std::ofstream(work.path() + "/run.sh") << "cd " << dir << "\n"
                                           << "env " << row.environment << " script -qefc "
                                           << ShellQuoted(SKEDWIZ_PROGRAM) << " -O sent\n"
                                           << "echo $? > status.new; mv status.new status\n"
                                           << "exec sleep 3600\n";
    TmuxPane pane(80, 25, "sh " + ShellQuoted(work.path() + "/run.sh"));
    // Each answer is typed once its question shows: the terminal echoes what is
    // typed at once, so typing ahead would put the answers above their questions.
    const std::vector<std::pair<std::string, std::string>> dialogue = {
        {" (Drive:\\directory\\):", work.Answer()},
        {"Enter the days you want this function to run:", "All"},
        {"Enter the starting time of this event ##:## ?", "0:00"},
        {"Enter the ending time of this event ##:## ?", "06:00"},
        {"Do you allow out-going Crash Mail calls during this event (y,n)?", "n"},
        {"mail but will send mail if polled (y,n)?", "n"},
        {"Do you accept 'INBOUND' File request during this event (y,n)?", "y"},
        {"Do you allow 'human callers' (BBS) during this event (y,n)?", "n"},
        {"USUALLY YOU DO NOT NEED TO USE THIS FLAG. (y,n)?", "n"},
        {"start with (enter 0 to quit)", "0"},
        {"Should I write it to the BINKLEY.EVT  file (y,n)?", "y"},
        {"Add another event to your BINKLEY.EVT file ?", "n"},
    };
    for (const auto& [question, answer] : dialogue) {
      ASSERT_TRUE(pane.WaitForText(question)) << question;
      pane.Type(answer);
      pane.Press("Enter");
    }
    ASSERT_TRUE(WaitForFile(work.path() + "/status"));
    EXPECT_EQ(ReadFileBytes(work.path() + "/status"), "0\n");
    EXPECT_EQ(ReadFileBytes(work.path() + "/binkley.evt"),
              "Event All 0:00 06:00" + std::string(13, ' ') + "\r\n");
    const std::string sent = ReadFileBytes(work.path() + "/sent");
    EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent;
    // Each answer shows once, where the terminal echoed it behind its question.
    EXPECT_NE(sent.find("Enter the days you want this function to run: All\r\nEnter the"),
              std::string::npos)
        << sent;
    EXPECT_TRUE(pane.WaitForText("Add another event to your BINKLEY.EVT file ? n"));
  }
}

}  // namespace
}  // namespace skedwiz
