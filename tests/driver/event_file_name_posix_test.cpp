// The event file's name formed from the folder answer, against real folders.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "driver/event_file.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::TempFolder;
using testing::WriteFileBytes;

// One folder answer and the file name expected for it. Both texts are templates, because the
// temporary folder's path is not known until the test body runs.
struct NameCase {
  // Becomes the suffix of the test's name, so it must be unique in the list and made of letters
  // and digits.
  const char* name;
  std::string answer;  // below the temporary folder, "@" standing for its path
  std::string file;    // the same
};

// Without this, googletest would print a failing parameter as raw bytes. It finds the function
// through the parameter's namespace, so the two must stay in the same one.
void PrintTo(const NameCase& param, std::ostream* out) {
  *out << param.name;
}

// Replaces the first '@' only; no case holds more than one. With the folder /tmp/a, "@/mailer"
// gives "/tmp/a/mailer", while a text without '@', such as "C:" or the empty one, comes back
// unchanged.
std::string Expanded(const std::string& text, const std::string& folder) {
  const std::size_t at = text.find('@');
  if (at == std::string::npos) return text;
  return text.substr(0, at) + folder + text.substr(at + 1);
}

class EventFileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(EventFileNameTest, NamesTheFileInTheFolderMeant) {
  const NameCase& param = GetParam();
  TempFolder folder;
  ASSERT_EQ(mkdir((folder.path() + "/mailer").c_str(), 0755), 0);
  // A folder bearing the event file's own name: "@/binkley.evt" must then be joined once more,
  // while "@/missing/binkley.evt" names no folder and stays as it is.
  ASSERT_EQ(mkdir((folder.path() + "/binkley.evt").c_str(), 0755), 0);
  // A regular file, so that "@/plain" counts as a mere prefix and gets no separator.
  WriteFileBytes(folder.path() + "/plain", "");
  EXPECT_EQ(EventFileName(Expanded(param.answer, folder.path())),
            Expanded(param.file, folder.path()));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, EventFileNameTest,
    ::testing::Values(
        NameCase{"Empty", "", "binkley.evt"},
        NameCase{"WithItsSeparator", "@/mailer/", "@/mailer/binkley.evt"},
        NameCase{"ExistingFolderWithoutItsSeparator", "@/mailer", "@/mailer/binkley.evt"},
        NameCase{"BackslashesAreSeparators", "@\\mailer\\", "@/mailer/binkley.evt"},
        NameCase{"BackslashesWithoutTheClosingOne", "@\\mailer", "@/mailer/binkley.evt"},
        NameCase{"PrefixThatNamesNoFolder", "@/BINK", "@/BINKbinkley.evt"},
        NameCase{"PrefixThatNamesAFile", "@/plain", "@/plainbinkley.evt"},
        NameCase{"MissingFolderKeepsItsSeparator", "@/missing/", "@/missing/binkley.evt"},
        NameCase{"DriveLetterStaysAsTyped", "C:\\BINK\\", "C:/BINK/binkley.evt"},
        NameCase{"DriveLetterAloneGetsNoSeparator", "C:", "C:binkley.evt"},
        // The file's own path, as operators type it too: not joined again.
        NameCase{"TheFilesOwnPath", "@/mailer/binkley.evt", "@/mailer/binkley.evt"},
        NameCase{"TheFilesOwnPathInCapitals", "C:\\BINK\\BINKLEY.EVT", "C:/BINK/BINKLEY.EVT"},
        NameCase{"TheFilesNameAlone", "binkley.evt", "binkley.evt"},
        NameCase{"TheFilesNameAfterADriveLetter", "C:Binkley.Evt", "C:Binkley.Evt"},
        NameCase{"TheFilesOwnPathInAMissingFolder", "@/missing/binkley.evt",
                 "@/missing/binkley.evt"},
        NameCase{"ExistingFolderOfTheFilesName", "@/binkley.evt", "@/binkley.evt/binkley.evt"},
        // Only the whole last part counts.
        NameCase{"TypoOfAnExistingParent", "@/mailr", "@/mailrbinkley.evt"},
        NameCase{"NameWithAPrefix", "@/mailer/oldbinkley.evt", "@/mailer/oldbinkley.evtbinkley.evt"},
        NameCase{"NameOfAnotherFile", "@/mailer/binkley.bak", "@/mailer/binkley.bakbinkley.evt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skedwiz
