// The set-up as a newcomer meets it: a fresh clone of the repository, what
// `make run` would do there, and the README's piped example run as printed.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunShell;
using testing::TempFolder;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Trailing blanks aside: a README can't be trusted to keep them.
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
  }
  return lines;
}

// A clone of the committed sources in a temporary folder.
class FreshClone : public ::testing::Test {
 protected:
  void SetUp() override {
    const ProgramRun clone =
        RunShell(folder_.path(), "git clone -q '" SKEDWIZ_SOURCE_DIR "' clone 2>&1");
    ASSERT_EQ(clone.exit_status, 0) << clone.output;
    path_ = folder_.path() + "/clone";
  }
  TempFolder folder_;
  std::string path_;
};

// What `make run` would run on a machine that has nothing yet: the program's
// own packages and build, nothing of the tests'.
TEST_F(FreshClone, MakeRunInstallsAndBuildsOnlyTheProgram) {
  const ProgramRun plan = RunShell(path_, "make -n run");
  ASSERT_EQ(plan.exit_status, 0) << plan.error;
  for (const char* test_only : {"libgtest", "libgmock", "googletest", "libvterm", "tmux", "clang",
                                "strace", "mingw", "wine", "lintian", "ctest", "fuzz", "bench",
                                "build-windows", "-DSKEDWIZ_TESTS=ON", "-DSKEDWIZ_BENCH=ON"})
    EXPECT_EQ(plan.output.find(test_only), std::string::npos) << test_only << " in\n"
                                                              << plan.output;
  for (const char* needed : {"g++", "libncurses-dev", "cmake", "-DSKEDWIZ_TESTS=OFF",
                             "--target skedwiz", "build/skedwiz"})
    EXPECT_NE(plan.output.find(needed), std::string::npos) << needed << " not in\n" << plan.output;
}

// The commands of the README's piped example (the lines after `$ `), run one
// after another in one shell in a clone where `make run` has built the
// program, each followed by what the README shows it prints.
TEST_F(FreshClone, ReadmePipedExampleWorksAsPrinted) {
  const std::string readme = ReadFileBytes(path_ + "/README.md");
  const std::size_t section = readme.find("## Scripted use");
  ASSERT_NE(section, std::string::npos);
  const std::size_t start = readme.find("```\n", section) + 4;
  const std::size_t end = readme.find("```\n", start);
  ASSERT_LT(start, end);
  std::string script;
  std::vector<std::vector<std::string>> printed;
  for (const std::string& line : Lines(readme.substr(start, end - start))) {
    if (line.rfind("$ ", 0) == 0) {
      // The status of each command stays $? for the next one.
      script += line.substr(2) + "\nstatus=$?; printf '@@@\\n'; (exit $status)\n";
      printed.emplace_back();
    } else {
      ASSERT_FALSE(printed.empty()) << "output before any command: " << line;
      printed.back().push_back(line);
    }
  }
  ASSERT_GE(printed.size(), 3u);
  const ProgramRun built =
      RunShell(path_, "mkdir -p build && ln -s '" SKEDWIZ_PROGRAM "' build/skedwiz");
  ASSERT_EQ(built.exit_status, 0) << built.error;

  const ProgramRun run = RunShell(path_, script);
  EXPECT_EQ(run.error, "");
  std::vector<std::vector<std::string>> got(1);
  for (const std::string& line : Lines(run.output)) {
    if (line == "@@@") {
      got.emplace_back();
    } else {
      got.back().push_back(line);
    }
  }
  got.pop_back();  // after the last command's mark
  ASSERT_EQ(got.size(), printed.size()) << run.output;
  for (std::size_t i = 0; i < printed.size(); ++i) EXPECT_EQ(got[i], printed[i]) << "command " << i;
}

}  // namespace
}  // namespace skedwiz
