// The Debian package that `make deb` builds (make test builds it before the
// tests run): its files and control fields as dpkg-deb lists them, lintian's
// verdict, the package unpacked into a temporary root and its program run;
// `make install` under a prefix; the bash completion in a real bash.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunShell;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

// Strips newlines and blanks from the end alone; blanks at the front stay. The empty test comes
// first because back() on an empty string is undefined, so text made of nothing but blanks ends as
// "".
std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// Every file and folder the package or an installation holds, as paths from
// its prefix ("bin/skedwiz", "share/doc/skedwiz/").
const std::set<std::string> kInstalled = {"bin/",
                                          "bin/skedwiz",
                                          "share/",
                                          "share/bash-completion/",
                                          "share/bash-completion/completions/",
                                          "share/bash-completion/completions/skedwiz",
                                          "share/doc/",
                                          "share/doc/skedwiz/",
                                          "share/doc/skedwiz/README.md",
                                          "share/doc/skedwiz/changelog.gz",
                                          "share/doc/skedwiz/copyright",
                                          "share/man/",
                                          "share/man/man1/",
                                          "share/man/man1/skedwiz.1.gz"};

// Gives paths in the form of kInstalled, so the two sets compare directly: relative to `root`,
// folders with a closing slash, and `root` itself left out.
std::set<std::string> FilesUnder(const std::string& root) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::string path = std::filesystem::relative(entry.path(), root).string();
    files.insert(entry.is_directory() ? path + "/" : path);
  }
  return files;
}

class DebianPackage : public ::testing::Test {
 protected:
  // dpkg names the architecture because it is part of the package's file name: output "amd64\n" is
  // trimmed and gives "skedwiz_<version>_amd64.deb". A failed ASSERT here keeps the test's body
  // from running, so the tests can take package_ as an existing file.
  void SetUp() override {
    const ProgramRun arch = RunShell(folder_.path(), "dpkg --print-architecture");
    ASSERT_EQ(arch.exit_status, 0) << arch.error;
    package_ = std::string(SKEDWIZ_PACKAGE_DIR) + "/skedwiz_" SKEDWIZ_VERSION "_" +
               Trimmed(arch.output) + ".deb";
    ASSERT_TRUE(std::filesystem::exists(package_)) << package_ << " missing: make deb";
  }
  TempFolder folder_;
  std::string package_;
};

TEST_F(DebianPackage, HoldsTheProgramItsDocumentsAndTheCompletion) {
  const ProgramRun list = RunShell(folder_.path(), "dpkg-deb -c '" + package_ + "'");
  ASSERT_EQ(list.exit_status, 0) << list.error;
  std::set<std::string> files;
  std::istringstream lines(list.output);
  // A row is split at white space into six words, so what follows the path's first blank would be
  // dropped.
  for (std::string line; std::getline(lines, line);) {
    // drwxr-xr-x root/root 0 2026-01-01 00:00 ./usr/bin/
    std::istringstream words(line);
    std::string mode, owner, size, day, time, path;
    words >> mode >> owner >> size >> day >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    // The prefix folder itself has no entry in kInstalled. An entry outside ./usr/ ends the test
    // at the next check, which also makes sure that `path` is not empty before back() is called on
    // it.
    if (path == "./usr/") continue;
    ASSERT_EQ(path.rfind("./usr/", 0), 0u) << line;
    // The six characters of "./usr/" go: "./usr/bin/skedwiz" becomes "bin/skedwiz".
    files.insert(path.substr(6));
    // True for folders as well as for the program, since both need rwxr-xr-x. Their type letter is
    // taken from the row itself, so "drwxr-xr-x" and "-rwxr-xr-x" both pass; another file must
    // match "-rw-r--r--" whole, type letter included.
    const bool program = path == "./usr/bin/skedwiz" || path.back() == '/';
    EXPECT_EQ(mode, program ? mode.substr(0, 1) + "rwxr-xr-x" : "-rw-r--r--") << line;
  }
  // Comparing whole sets fails on an extra path as well as on a missing one; a new installed file
  // must be added to kInstalled.
  EXPECT_EQ(files, kInstalled);
}

TEST_F(DebianPackage, DependsOnWhatTheProgramLinks) {
  const ProgramRun depends = RunShell(folder_.path(), "dpkg-deb -f '" + package_ + "' Depends");
  ASSERT_EQ(depends.exit_status, 0) << depends.error;
  // The C library must carry a lowest version, whatever its number; for libtinfo6 the name is
  // enough.
  for (const char* library : {"libc6 (>= ", "libtinfo6"})
    EXPECT_NE(depends.output.find(library), std::string::npos) << depends.output;
  const ProgramRun info = RunShell(folder_.path(), "dpkg-deb -I '" + package_ + "'");
  // The newline after the version makes the match exact: a longer version that starts with the
  // same characters does not pass.
  for (const char* field : {"Package: skedwiz\n", "Version: " SKEDWIZ_VERSION "\n",
                            "Maintainer: ", "Section: ", "Description: "})
    EXPECT_NE(info.output.find(field), std::string::npos) << field << " not in\n" << info.output;
}

TEST_F(DebianPackage, LintianFindsNoError) {
  if (RunShell(folder_.path(), "command -v lintian").exit_status != 0)
    GTEST_SKIP() << "lintian is not installed (make test installs it)";
  const ProgramRun lintian = RunShell(folder_.path(), "lintian '" + package_ + "'");
  EXPECT_EQ(lintian.output.find("E: "), std::string::npos) << lintian.output;
  EXPECT_EQ(lintian.exit_status, 0) << lintian.output << lintian.error;
}

TEST_F(DebianPackage, UnpackedProgramRunsAndItsFilesAreTheSources) {
  const std::string root = folder_.path() + "/root";
  // The command's "root" is relative to the folder the shell runs in, so it is the same folder as
  // `root` above.
  const ProgramRun unpack = RunShell(folder_.path(), "dpkg -x '" + package_ + "' root");
  ASSERT_EQ(unpack.exit_status, 0) << unpack.error;
  const ProgramRun version =
      RunToEnd({.arguments = {"--version"}}, "", {root + "/usr/bin/skedwiz"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.output, "skedwiz " SKEDWIZ_VERSION "\n");

  // Stripped: no symbol table left.
  const ProgramRun sections = RunShell(root, "readelf -S usr/bin/skedwiz");
  ASSERT_EQ(sections.exit_status, 0) << sections.error;
  // The dynamic symbol table, .dynsym, may stay: its name does not contain ".symtab".
  EXPECT_EQ(sections.output.find(".symtab"), std::string::npos);
  EXPECT_EQ(sections.output.find(".debug_info"), std::string::npos);

  // Each installed document is its source (compressed or renamed); only the
  // name is printed when one differs, not the whole text.
  struct DocumentCase {
    std::string installed;
    // Ends in a blank, because the installed path is appended to it as it stands.
    std::string read;  // the command that gives its text, in the root
    std::string source;
  };
  for (const DocumentCase& document : std::vector<DocumentCase>{
           {"usr/share/man/man1/skedwiz.1.gz", "gzip -dc ", "docs/skedwiz.1"},
           {"usr/share/doc/skedwiz/changelog.gz", "gzip -dc ", "packaging/changelog"},
           {"usr/share/doc/skedwiz/copyright", "cat ", "LICENSE"},
           {"usr/share/doc/skedwiz/README.md", "cat ", "README.md"},
           {"usr/share/bash-completion/completions/skedwiz", "cat ",
            "packaging/skedwiz.bash-completion"}}) {
    const ProgramRun text = RunShell(root, document.read + document.installed);
    EXPECT_EQ(text.exit_status, 0) << document.installed << ": " << text.error;
    EXPECT_TRUE(text.output == ReadFileBytes(SKEDWIZ_SOURCE_DIR "/" + document.source))
        << document.installed << " is not " << document.source << " (make deb again?)";
  }
  // The manual page as man reads it: no warning from its formatter.
  const ProgramRun manual =
      RunShell(root, "gzip -dc usr/share/man/man1/skedwiz.1.gz | groff -man -Tutf8 -ww >/dev/null");
  // The status of the pipeline is that of groff, its last command. Warnings leave that status at
  // 0, so they are looked for on standard error, where a complaint from gzip would show up too.
  EXPECT_EQ(manual.exit_status, 0);
  EXPECT_EQ(manual.error, "");
}

// Checks against the same kInstalled as the package test, so `make install` and the package must
// hold the same paths. The prefix lies in a temporary folder, and the program is started from
// there, not from the build folder.
TEST(MakeInstall, InstallsThePackagesFilesUnderThePrefix) {
  TempFolder folder;
  const std::string prefix = folder.path() + "/prefix";
  const ProgramRun install = RunShell(
      SKEDWIZ_SOURCE_DIR,
      "make --no-print-directory install BUILD='" SKEDWIZ_BUILD_DIR "' PREFIX='" + prefix + "'");
  ASSERT_EQ(install.exit_status, 0) << install.output << install.error;
  EXPECT_EQ(FilesUnder(prefix), kInstalled);
  const ProgramRun version = RunToEnd({.arguments = {"-V"}}, "", {prefix + "/bin/skedwiz"});
  EXPECT_EQ(version.output, "skedwiz " SKEDWIZ_VERSION "\n");
}

// The completion as bash runs it: the words typed so far and what Tab offers.
TEST(BashCompletion, OffersTheOptionsAndFilesWhereTheyFit) {
  struct CompletionCase {
    std::vector<std::string> words;  // after "skedwiz"; the last is being typed
    std::string offered;             // COMPREPLY, sorted, joined by blanks
  };
  // Bash breaks words at "=", so "--mailer=x" reaches the completion as three words: "--mailer",
  // "=", "x". An empty last word stands for Tab typed after a blank.
  const std::vector<CompletionCase> cases = {
      {{"--ch"}, "--check"},
      {{"--"}, "--check --help --mailer --version --week"},
      {{"-"}, "--check --help --mailer --version --week -V -h"},
      {{"--check", "--mailer", ""}, "classic xe"},
      {{"--mailer", "=", "x"}, "xe"},
      {{"--mailer", "="}, "classic xe"},
      {{"--check", "="}, "a.evt b.evt"},
      {{"--week", "--mailer", "c"}, "classic"},
      {{"--check", "--mailer", "xe", ""}, "a.evt b.evt"},
      {{"--check", "a"}, "a.evt"},
      {{"--check", "b.evt", ""}, "a.evt b.evt"},
      {{"--week", ""}, "a.evt b.evt"},
      {{"--check", "=", "a"}, "a.evt"},
      {{"a"}, ""},
  };
  TempFolder folder;
  // The two names that the cases expect wherever a file fits; the shell runs in this folder.
  WriteFileBytes(folder.path() + "/a.evt", "");
  WriteFileBytes(folder.path() + "/b.evt", "");
  for (const CompletionCase& row : cases) {
    std::string words = "skedwiz";
    // The quotes keep an empty word as an element of the array. Without them it would vanish, and
    // COMP_CWORD would point at the word before it.
    for (const std::string& word : row.words) words += " '" + word + "'";
    SCOPED_TRACE(words);
    // Sets by hand what bash sets on Tab, then calls the function. For "--mailer", "=", "x" the
    // array has four elements with "skedwiz", so COMP_CWORD is 3. Sorting in the C locale fixes
    // the order on any machine: "--week" before "-V" before "-h".
    const ProgramRun run = RunShell(
        folder.path(), "source '" SKEDWIZ_SOURCE_DIR
                       "/packaging/skedwiz.bash-completion'\n"
                       "COMP_WORDS=(" +
                           words +
                           ")\n"
                           "COMP_CWORD=$((${#COMP_WORDS[@]} - 1))\n"
                           "_skedwiz\n"
                           "printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort | paste -sd ' '\n"
                           "complete -p skedwiz\n");
    EXPECT_EQ(run.error, "");
    std::istringstream lines(run.output);
    // With nothing offered, printf still prints one empty line, so the registration is on the
    // second line in that case too.
    std::string offered, registered;
    std::getline(lines, offered);
    std::getline(lines, registered);
    EXPECT_EQ(offered, row.offered);
    // With "-o filenames" bash treats what is offered as file names and quotes their special
    // characters when it inserts them.
    EXPECT_EQ(registered, "complete -o filenames -F _skedwiz skedwiz");
  }
}

}  // namespace
}  // namespace skedwiz
