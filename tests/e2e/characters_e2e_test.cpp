// The whole program and the characters of its answers: a folder named in any
// script, piped in or typed in a real terminal, gets the event file into that
// folder; a line that can't be taken as it stands is refused, never changed.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_pane.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::FileExists;
using testing::ProgramInPane;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::TempFolder;

// A short event: every day, receive-only with every flag off, no errorlevels;
// written, and no other event.
const std::vector<testing::Question> kShortEventQuestions =
    testing::EventQuestions({testing::ShortEvent(), true, false});
const std::string kShortEvent = testing::Typed(kShortEventQuestions);
const std::string kShortLine = testing::ShortEvent().line;
const std::string kRedo = "\n\nRedo from start\n";
// The note under it for a line that holds what no answer can.
const std::string kRefusedNote =
    "Note: the line holds a character that cannot be part of an answer.\n";
// A folder name in three scripts, every character of one column.
const std::string kFolderName = "\xc3\xa9v\xc3\xa9nements-\xd0\x96\xd1\x83\xd0\xba-\xce\xbb";

// The locale the started programs find in their environment.
class Locale {
 public:
  explicit Locale(const char* name) { setenv("LC_ALL", name, 1); }
  ~Locale() { unsetenv("LC_ALL"); }
  Locale(const Locale&) = delete;
  Locale& operator=(const Locale&) = delete;
};

std::string MakeFolder(const TempFolder& folder, const std::string& name) {
  const std::string path = folder.path() + "/" + name;
  std::filesystem::create_directory(path);
  return path;
}

std::vector<std::string> Entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  return names;
}

TEST(CharactersPiped, AUtf8FolderNameGetsTheFileIntoThatFolder) {
  const Locale locale("C.UTF-8");
  TempFolder folder;
  const std::string named = MakeFolder(folder, kFolderName);
  const ProgramRun run = RunToEnd({.folder = folder.path()}, named + "/\n" + kShortEvent);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_EQ(ReadFileBytes(named + "/binkley.evt"), kShortLine);
  EXPECT_NE(run.output.find(" (Drive:\\directory\\):" + named + "/\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find("Redo from start"), std::string::npos) << run.output;
  EXPECT_FALSE(FileExists(folder.EventFilePath()));
}

TEST(CharactersPiped, OutsideAUtf8LocaleTheFolderNameIsRefusedNotCut) {
  const Locale locale("C");
  TempFolder folder;
  const std::string named = MakeFolder(folder, kFolderName);
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, named + "/\n" + folder.Answer() + "\n" + kShortEvent);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find(kRedo + kRefusedNote + " (Drive:\\directory\\):"), std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
  EXPECT_TRUE(Entries(named).empty());
}

TEST(CharactersPiped, AFolderAnswerOfMoreThan255CharactersIsRefusedNotCut) {
  const Locale locale("C.UTF-8");
  TempFolder folder;
  // Cut to 255 characters it would name "eve...binkley.evt" in the folder.
  const std::string too_long = folder.Answer() + std::string(259 - folder.Answer().size(), 'e');
  ASSERT_EQ(too_long.size(), 259u);
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, too_long + "\n" + folder.Answer() + "\n" + kShortEvent);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find(":" + too_long.substr(0, 256) + kRedo), std::string::npos)
      << run.output;
  EXPECT_EQ(Entries(folder.path()), std::vector<std::string>{"binkley.evt"});
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
}

TEST(CharactersPiped, ALineWithATabOrAnEscapeSequenceIsRefusedAndAskedAgain) {
  const Locale locale("C.UTF-8");
  TempFolder folder;
  const ProgramRun run =
      RunToEnd({.folder = folder.path()}, folder.Answer() + "\nAll\t\n\x1b[AAll\n" + kShortEvent);
  EXPECT_EQ(run.exit_status, 0) << run.output;
  EXPECT_NE(run.output.find("run: All?" + kRedo + kRefusedNote +
                            "Enter the days you want this function to run: "
                            "?[AAll" +
                            kRedo + kRefusedNote),
            std::string::npos)
      << run.output;
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), kShortLine);
}

TEST(CharactersInTerminal, ATypedUtf8FolderNameGetsTheFileThereAndAWideCharacterIsRefused) {
  const Locale locale("C.UTF-8");
  ProgramInPane program(80, 25);
  const std::string named = program.path() + "/" + kFolderName;
  std::filesystem::create_directory(named);
  ASSERT_TRUE(program.pane().WaitForRow(4, " (Drive:\\directory\\):")) << program.Screen();
  // The wide character is refused with a beep; the answer is what remains, and
  // the file's folder shows it was taken exactly so.
  const std::string wide = "\xe4\xb8\xad";
  program.Answer(program.path() + "/" + kFolderName.substr(0, 2) + wide + kFolderName.substr(2) +
                 "/");
  ASSERT_TRUE(program.pane().WaitForText("Enter the days you want this function to run:"))
      << program.Screen();
  for (const testing::Question& question : kShortEventQuestions) program.Answer(question.answer);
  ASSERT_EQ(program.WaitForEnd(), 0) << program.Screen();
  EXPECT_EQ(ReadFileBytes(named + "/binkley.evt"), kShortLine);
  EXPECT_EQ(program.SettingsAfter(), program.SettingsBefore());
}

}  // namespace
}  // namespace skedwiz
