// The Windows program under Wine with its keyboard on a terminal (a tmux pane)
// and its output redirected to a file: the console's own line editing takes
// the answers, and the file gets the plain transcript the Linux program writes.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

constexpr char kTranscript[] = "transcript";

// Polls the file until it holds `text` `times` times; false at the deadline.
bool WaitForFileText(const std::string& path, std::string_view text, int times = 1) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (FileExists(path) && CountOf(ReadFileBytes(path), text) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class WindowsProgramLineEditing : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
    program_.emplace(80, 25, WineCommand(*setup_) + " > " + kTranscript);
    WaitForWineStart(*program_, [&] { return HasWrittenTo(TranscriptPath()); });
  }

  // Waits until the transcript shows the question (keys typed before the
  // console is there are lost), then types the answer and Enter.
  void Answer(const std::vector<Question>& questions, std::size_t index) {
    ASSERT_TRUE(WaitForFileText(TranscriptPath(), questions[index].prompt,
                                PromptOccurrence(questions, index)))
        << questions[index].prompt << "\n"
        << Transcript();
    program_->pane().Type(questions[index].answer);
    program_->pane().Press("Enter");
  }

  std::string Folder() const { return WindowsPathOf(program_->path()) + "\\"; }
  std::string TranscriptPath() const { return program_->path() + "/" + kTranscript; }
  std::string Transcript() const { return ReadFileBytes(TranscriptPath()); }

  std::optional<WineSetup> setup_;
  std::optional<ProgramInPane> program_;
};

TEST_F(WindowsProgramLineEditing, TheTranscriptIsTheLinuxProgramsForTheSameAnswers) {
  const std::vector<SessionEvent> passes = {{CallingEvent(), true, false}};
  // Both into an existing file: a new one is named under the preview by its
  // path as each system opened it.
  WriteFileBytes(program_->EventFilePath(), "");
  const std::vector<Question> questions = SessionQuestions(Folder(), passes);
  for (std::size_t i = 0; i < questions.size(); ++i) ASSERT_NO_FATAL_FAILURE(Answer(questions, i));
  ASSERT_EQ(program_->WaitForEnd(), 0) << program_->Screen();
  EXPECT_EQ(program_->EventFile(), CallingEvent().line);

  TempFolder on_linux;
  WriteFileBytes(on_linux.EventFilePath(), "");
  const ProgramRun linux_run =
      RunToEnd({.folder = on_linux.path()}, Typed(SessionQuestions(on_linux.Answer(), passes)));
  EXPECT_EQ(Replaced(Transcript(), Folder(), on_linux.Answer()), linux_run.output);
  EXPECT_EQ(program_->SettingsAfter(), program_->SettingsBefore());
}

TEST_F(WindowsProgramLineEditing, CtrlCEndsTheRunWithoutAKeyWait) {
  ASSERT_NO_FATAL_FAILURE(Answer({Question{prompt::kFolder, Folder()}}, 0));
  ASSERT_TRUE(WaitForFileText(TranscriptPath(), prompt::kDays)) << Transcript();
  program_->pane().Press("C-c");
  EXPECT_EQ(program_->WaitForEnd(), 130) << Transcript();
  EXPECT_NE(Transcript().find("*Break*"), std::string::npos) << Transcript();
  EXPECT_EQ(Transcript().find("Hit any key"), std::string::npos) << Transcript();
  // The file the open created goes again: no line went into it.
  EXPECT_FALSE(FileExists(program_->EventFilePath()));
}

}  // namespace
}  // namespace skedwiz::testing
