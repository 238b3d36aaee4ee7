// The Windows program under Wine in a real terminal (a tmux pane), as far as
// Wine's console shows it: the questions come, typed answers reach the file,
// Ctrl+C and a failure end with the key wait, and the exit statuses and the
// terminal's settings are those of the Linux program.
//
// The screen itself, row by row, is compared with the Linux program's in
// windows_screen_test.cpp; here only texts at the start of what the program
// writes are waited for.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

constexpr char kKeyWait[] = "Hit any key to return to system";

// The start of a prompt: before Wine's row break can fall in it.
std::string FirstWords(std::string_view prompt) {
  while (!prompt.empty() && prompt.front() == ' ') prompt.remove_prefix(1);
  std::string words(prompt.substr(0, 16));
  // The pane's rows come without their trailing blanks.
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

class WindowsProgramInPane : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
    program_.emplace(80, 25, WineCommand(*setup_));
    WaitForWineStart(*program_, [&] { return ShowsAnything(*program_); });
  }

  TmuxPane& pane() { return program_->pane(); }

  // Waits for the question, then types its answer and Enter. A prompt shown
  // before (the errorlevels ask alike) is typed ahead, which the program keeps.
  void Answer(const Question& question) {
    ASSERT_TRUE(pane().WaitForText(FirstWords(question.prompt))) << question.prompt << "\n"
                                                                 << program_->Screen();
    pane().Type(question.answer);
    pane().Press("Enter");
  }

  void AnswerTheFolder(const std::string& folder) {
    ASSERT_NO_FATAL_FAILURE(Answer(Question{prompt::kFolder, folder}));
  }

  std::string Folder() const { return WindowsPathOf(program_->path()) + "\\"; }

  std::optional<WineSetup> setup_;
  std::optional<ProgramInPane> program_;
};

TEST_F(WindowsProgramInPane, RoadOfOneEventReachesTheFile) {
  const std::vector<SessionEvent> passes = {{CallingEvent(), true, false}};
  for (const Question& question : SessionQuestions(Folder(), passes))
    ASSERT_NO_FATAL_FAILURE(Answer(question));
  EXPECT_EQ(program_->WaitForEnd(), 0) << program_->Screen();
  EXPECT_EQ(program_->EventFile(), CallingEvent().line);
  EXPECT_EQ(program_->SettingsAfter(), program_->SettingsBefore());
}

TEST_F(WindowsProgramInPane, CtrlCEndsTheRunAfterTheKeyWait) {
  ASSERT_NO_FATAL_FAILURE(AnswerTheFolder(Folder()));
  ASSERT_TRUE(pane().WaitForText(FirstWords(prompt::kDays))) << program_->Screen();
  pane().Press("C-c");
  ASSERT_TRUE(pane().WaitForText(kKeyWait)) << program_->Screen();
  EXPECT_EQ(program_->PressUntilEnd("x"), 130) << program_->Screen();
  // The file the open created goes again at the close: no line went into it.
  EXPECT_FALSE(FileExists(program_->EventFilePath()));
  EXPECT_EQ(program_->SettingsAfter(), program_->SettingsBefore());
}

TEST_F(WindowsProgramInPane, AMissingFolderIsReportedWithTheKeyWait) {
  ASSERT_NO_FATAL_FAILURE(AnswerTheFolder(WindowsPathOf(program_->path()) + "\\missing\\"));
  ASSERT_TRUE(pane().WaitForText("Path not")) << program_->Screen();
  ASSERT_TRUE(pane().WaitForText(kKeyWait)) << program_->Screen();
  EXPECT_EQ(program_->PressUntilEnd("x"), 1) << program_->Screen();
  EXPECT_FALSE(FileExists(program_->path() + "/missing"));
  EXPECT_EQ(program_->SettingsAfter(), program_->SettingsBefore());
}

}  // namespace
}  // namespace skedwiz::testing
