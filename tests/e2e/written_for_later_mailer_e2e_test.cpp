// The wizard in its classic mode, through pipes, on an event file that holds
// lines only the later mailer reads or writes: one note under the first
// preview names the option for that mailer; the lines written are as always.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

namespace prompt = testing::prompt;
using testing::ProgramRun;
using testing::ReadFileBytes;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr std::string_view kHint =
    "Note: this file looks written for the later mailer: for it, use --mailer xe.\n";

struct HintCase {
  const char* what;
  std::string file;  // what the event file holds before the run
  bool hinted;
};

void PrintTo(const HintCase& c, std::ostream* os) {
  *os << c.what;
}

class FileOfTheLaterMailer : public ::testing::TestWithParam<HintCase> {};

TEST_P(FileOfTheLaterMailer, IsNamedOnceUnderTheFirstPreview) {
  const HintCase& c = GetParam();
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), c.file);
  const std::vector<testing::SessionEvent> events = testing::CallingEvents(2);
  const ProgramRun run =
      RunToEnd({.folder = folder.path()},
               testing::Typed(testing::SessionQuestions(folder.Answer(), events)));
  EXPECT_EQ(run.exit_status, 0) << run.output;
  const std::size_t hint = run.output.find(kHint);
  if (c.hinted) {
    ASSERT_NE(hint, std::string::npos) << run.output;
    EXPECT_LT(run.output.find(testing::kPreviewTitle), hint);
    EXPECT_LT(hint, run.output.find(prompt::kWrite));
    EXPECT_EQ(run.output.find(kHint, hint + 1), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(hint, std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()),
            c.file + events[0].event.line + events[1].event.line);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileOfTheLaterMailer,
    ::testing::Values(HintCase{"an L field of its own", "Event All 0:00 1:00 C Li>0\r\n", true},
                      HintCase{"a name", "Event \"Night mail\" All 0:00 1:00 B\r\n", true},
                      HintCase{"a section line", "[%TASK%==1]\r\nEvent All 0:00 1:00 B\r\n", true},
                      HintCase{"a cost event", "Event All 0:00 24:00 !=10,20\r\n", true},
                      HintCase{"a fax level", "  Event All 0:00 1:00 EF=5\r\n", true},
                      HintCase{"classic lines", "Event All 0:00 1:00 C L>0 N\r\n", false},
                      HintCase{"its fields in a comment only", "; Event All 0:00 1:00 Li>0\r\n",
                               false}));

}  // namespace
}  // namespace skedwiz
