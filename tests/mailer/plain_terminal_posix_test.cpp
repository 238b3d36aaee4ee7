// A terminal that can't draw the full screen (TERM unset or dumb, or terminfo
// knows no cursor addressing or scroll region for it) gets the plain
// mode: questions asked and answered by line with the terminal's own editing,
// and not one escape sequence. Run in a real terminal (tmux); `script` between
// it and the program records every byte the program sends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "support/tmux.h"

namespace skedwiz {
namespace {

using testing::ProgramInPane;
using testing::ReadFileBytes;
using testing::ShellQuoted;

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
    ProgramInPane program(
        80, 25,
        "env " + row.environment + " script -qefc " + ShellQuoted(SKEDWIZ_PROGRAM) + " -O sent");
    // Each answer is typed once its question shows: the terminal echoes what is
    // typed at once, so typing ahead would put the answers above their questions.
    const testing::EventScript event = testing::ShortEvent();
    for (const testing::Question& question :
         testing::SessionQuestions(program.folder(), {{event, true, false}})) {
      // The pane drops the blanks at the end of a row.
      std::string shown(question.prompt);
      shown.erase(shown.find_last_not_of(' ') + 1);
      ASSERT_TRUE(program.pane().WaitForText(shown)) << shown << "\n" << program.Screen();
      program.Answer(question.answer);
    }
    EXPECT_EQ(program.WaitForEnd(), 0);
    EXPECT_EQ(program.EventFile(), event.line);
    const std::string sent = ReadFileBytes(program.path() + "/sent");
    EXPECT_EQ(sent.find('\x1b'), std::string::npos) << sent;
    // Each answer shows once, where the terminal echoed it behind its question.
    EXPECT_NE(sent.find("Enter the days you want this function to run: All\r\nEnter the"),
              std::string::npos)
        << sent;
    EXPECT_TRUE(program.pane().WaitForText("Add another event to your BINKLEY.EVT file ? n"));
  }
}

}  // namespace
}  // namespace skedwiz
