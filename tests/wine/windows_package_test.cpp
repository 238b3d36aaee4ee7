// The Windows download (make windows-package, which make test builds): the
// zip unpacked as a user would, its texts in Windows' line ends, and the
// program run from the unpacked folder under Wine.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/program_run.h"
#include "support/session_script.h"
#include "wine/wine_program.h"

namespace skedwiz::testing {
namespace {

bool OnlyCrLfLineEnds(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
  }
  return !text.empty();
}

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The text without the lines that mark the examples the tests run.
std::string WithoutExampleMarks(const std::string& text) {
  std::string kept;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    end = end == std::string::npos ? text.size() : end + 1;
    const std::string_view line(text.data() + from, end - from);
    if (!line.starts_with("<!-- example:")) kept.append(line);
    from = end;
  }
  return kept;
}

class WindowsPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    setup_ = FindWineSetup();
    if (const std::string why = WhyNoWindowsProgram(setup_); !why.empty()) GTEST_SKIP() << why;
    // The version in the zip's name is the Linux program's.
    const ProgramRun version = RunToEnd({.arguments = {"--version"}}, "", {SKEDWIZ_PROGRAM});
    ASSERT_EQ(version.output.rfind("skedwiz ", 0), 0u) << version.output;
    version_ = version.output.substr(8, version.output.size() - 9);
    const std::string zip = setup_->build + "/skedwiz-" + version_ + "-windows-x86_64.zip";
    ASSERT_TRUE(std::filesystem::exists(zip)) << zip << " missing: make windows-package";
    const ProgramRun unpack = RunToEnd({.folder = unpacked_.path(), .error_apart = true}, "",
                                       {"cmake", "-E", "tar", "xf", zip});
    ASSERT_EQ(unpack.exit_status, 0) << unpack.error;
  }
  std::optional<WineSetup> setup_;
  std::string version_;
  TempFolder unpacked_;
};

TEST_F(WindowsPackage, HoldsTheProgramAndItsTextsWithCrLf) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(unpacked_.path()))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names,
            (std::set<std::string>{"LICENSE.txt", "README.txt", "skedwiz.exe", "skedwiz.txt"}));

  struct TextCase {
    std::string name;
    std::string source;  // the file of the sources it holds, as it is; empty: rendered
  };
  for (const TextCase& text : std::vector<TextCase>{
           {"README.txt", "README.md"}, {"LICENSE.txt", "LICENSE"}, {"skedwiz.txt", ""}}) {
    SCOPED_TRACE(text.name);
    const std::string bytes = ReadFileBytes(unpacked_.path() + "/" + text.name);
    EXPECT_TRUE(OnlyCrLfLineEnds(bytes));
    // Only the names when they differ, not the whole texts.
    if (!text.source.empty()) {
      EXPECT_TRUE(WithoutCarriageReturns(bytes) ==
                  WithoutExampleMarks(ReadFileBytes(SKEDWIZ_SOURCE_DIR "/" + text.source)))
          << text.name << " is not " << text.source << " (make windows-package again?)";
    }
  }
  // The manual page as plain text: its sections, nothing a formatter or a
  // terminal would interpret.
  const std::string manual = ReadFileBytes(unpacked_.path() + "/skedwiz.txt");
  for (const char* heading : {"\r\nNAME\r\n", "\r\nSYNOPSIS\r\n", "\r\nDESCRIPTION\r\n"})
    EXPECT_NE(manual.find(heading), std::string::npos) << heading;
  for (const char c : manual) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7f)) << int{byte};
    if (!(byte == '\r' || byte == '\n' || (byte >= 0x20 && byte < 0x7f))) break;
  }
}

TEST_F(WindowsPackage, UnpackedProgramRunsUnderWine) {
  // Standard error apart: a Wine client can add a line of its own there when
  // it meets its server on the way out ("wine client error"); the program's
  // output is standard output.
  WineSetup from_zip = *setup_;
  from_zip.build = unpacked_.path();
  const ProgramRun version = RunUnderWine(
      from_zip, {.folder = unpacked_.path(), .arguments = {"--version"}, .error_apart = true}, "");
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(WithoutCarriageReturns(version.output), "skedwiz " + version_ + "\n");

  // One event through a pipe, into the current folder: the file the Linux
  // program writes for the same answers.
  const std::string answers = Typed(SessionQuestions("", {{ShortEvent(), true, false}}));
  TempFolder on_linux;
  TempFolder on_windows;
  const ProgramRun linux_run = RunToEnd({.folder = on_linux.path()}, answers);
  const ProgramRun windows_run =
      RunUnderWine(from_zip, {.folder = on_windows.path(), .error_apart = true}, answers);
  EXPECT_EQ(linux_run.exit_status, 0) << linux_run.output;
  EXPECT_EQ(windows_run.exit_status, 0) << windows_run.output << windows_run.error;
  const std::string written = ReadFileBytes(on_windows.EventFilePath());
  EXPECT_EQ(written, ShortEvent().line);
  EXPECT_EQ(written, ReadFileBytes(on_linux.EventFilePath()));
}

}  // namespace
}  // namespace skedwiz::testing
