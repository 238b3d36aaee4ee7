// The event file while another program appends to it between two lines of a
// run: the mailer stops reading at a 0x1A, so one that the other program left
// before the run's next line must not hide that line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <ostream>
#include <string>

#include "driver/event_file.h"
#include "driver/event_line.h"
#include "support/bytes.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr char kMarker = 0x1A;

// As an editor that saves in place does it.
void OverwriteAsAnotherProgram(const std::string& path, off_t offset, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

// As `echo ... >> binkley.evt` does it.
void AppendAsAnotherProgram(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(fd);
}

EventLine Line(const std::string& days) {
  return {"Event", days, "00:00 01:00", "", ""};
}

std::string FileBytes(const EventLine& line) {
  return EventLineText(line) + "\r\n";
}

const std::string kOtherLine = "Event Sun 01:00 02:00\r\n";
const std::string kMarked = std::string(1, kMarker);

struct AppendedCase {
  const char* name;
  std::string before;    // the file at the open
  bool first_line;       // whether the run writes a line before the other program
  std::string appended;  // what the other program appends then
  std::string kept;      // what stands before the run's next line afterwards
};

void PrintTo(const AppendedCase& param, std::ostream* out) {
  *out << param.name;
}

class AppendedByAnotherTest : public ::testing::TestWithParam<AppendedCase> {};

TEST_P(AppendedByAnotherTest, NextLineIsNotHiddenBehindAMarker) {
  EventFile event_file;
  const AppendedCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  WriteFileBytes(path, param.before);
  OpenEventFile(event_file, path);
  if (param.first_line) WriteEventLine(event_file, EventLineText(Line("Mon")));
  AppendAsAnotherProgram(path, param.appended);
  WriteEventLine(event_file, EventLineText(Line("Tue")));
  CloseEventFile(event_file);
  EXPECT_EQ(ReadFileBytes(path), param.kept + FileBytes(Line("Tue")));
}

const std::string kOld = "Event All 00:00 01:00\r\n";
const std::string kFirst = FileBytes(Line("Mon"));
const std::string kLines =
    kOtherLine + kOtherLine + kOtherLine + kOtherLine + kOtherLine + kOtherLine;  // 138 bytes

INSTANTIATE_TEST_SUITE_P(
    Appends, AppendedByAnotherTest,
    ::testing::Values(AppendedCase{"LineAndMarker", kOld, true, kOtherLine + kMarked,
                                   kOld + kFirst + kOtherLine + "\n"},
                      AppendedCase{"MarkerBeforeItsLines", kOld, true, kMarked + kOtherLine,
                                   kOld + kFirst + "\n" + kOtherLine},
                      AppendedCase{"MarkerAndPadding", kOld, true, "text" + kMarked + "  ",
                                   kOld + kFirst + "text\n  \r\n"},
                      // Only the last 128 bytes are searched, as at the open.
                      AppendedCase{"MarkerFurtherBackThan128Bytes", kOld, true, kMarked + kLines,
                                   kOld + kFirst + kMarked + kLines},
                      AppendedCase{"LinesAfterTheMarkerOfTheOpen", kOld + kMarked, false,
                                   kOtherLine, kOld + "\n" + kOtherLine},
                      AppendedCase{"MoreThan128BytesAfterTheMarkerOfTheOpen", kOld + kMarked, false,
                                   kLines, kOld + "\n" + kLines},
                      AppendedCase{"LineAndMarkerBeforeTheFirstLine", kOld + kMarked, false,
                                   kOtherLine + kMarked, kOld + "\n" + kOtherLine + "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Between two lines another program writes the file again as long as it was,
// its last line end gone: the length alone would not tell, the last byte does,
// and the next line starts on a line of its own.
TEST(EventFileSharing, SameLengthRewriteLeavesNoGluedLine) {
  EventFile event_file;
  TempFolder folder;
  const std::string path = folder.Answer() + "binkley.evt";
  WriteFileBytes(path, kOld);
  OpenEventFile(event_file, path);
  WriteEventLine(event_file, EventLineText(Line("Mon")));
  const std::string first = EventLineText(Line("Mon"));
  OverwriteAsAnotherProgram(path, static_cast<off_t>(kOld.size() + first.size()), "XY");
  WriteEventLine(event_file, EventLineText(Line("Tue")));
  CloseEventFile(event_file);
  EXPECT_EQ(ReadFileBytes(path), kOld + first + "XY\r\n" + FileBytes(Line("Tue")));
}

// Splits the file into its lines and counts each but the empty ones; a line
// without its line end counts under its text followed by "(no line end)".
std::map<std::string, int> LineCounts(const std::string& bytes) {
  std::map<std::string, int> counts;
  std::size_t start = 0;
  for (std::size_t end = bytes.find("\r\n"); end != std::string::npos;
       start = end + 2, end = bytes.find("\r\n", start))
    if (end > start) ++counts[bytes.substr(start, end - start)];
  if (start < bytes.size()) ++counts[bytes.substr(start) + "(no line end)"];
  return counts;
}

// Another program appends whole lines as fast as it can, each with one write
// and without looking at locks, while the run writes its lines: no line of
// either is lost, overwritten or cut, and the run puts no line end of its own
// before a line of the other's that was only half in the file when it looked
// (no empty line).
TEST(EventFileSharing, LinesOfAnotherWriterAtTheSameTimeAreAllKept) {
  EventFile event_file;
  constexpr int kTheirs = 20000;
  constexpr int kOurs = 2000;
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  OpenEventFile(event_file, path);
  int started[2];
  ASSERT_EQ(pipe(started), 0);
  pid_t other = fork();
  if (other == 0) {
    close(started[0]);
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    for (int i = 0; i < kTheirs; ++i) {
      if (write(fd, kOtherLine.data(), kOtherLine.size()) !=
          static_cast<ssize_t>(kOtherLine.size()))
        _exit(1);
      // The run starts writing once the other program is under way.
      if (i == 0) close(started[1]);
    }
    _exit(0);
  }
  close(started[1]);
  char byte;
  ASSERT_EQ(read(started[0], &byte, 1), 0);
  close(started[0]);
  for (int i = 0; i < kOurs; ++i) WriteEventLine(event_file, EventLineText(Line("Mon")));
  ASSERT_EQ(testing::Reap(other, true), 0);
  CloseEventFile(event_file);
  const std::string bytes = ReadFileBytes(path);
  EXPECT_EQ(testing::CountOf(bytes, "\n\r\n"), 0) << "empty lines";
  const std::map<std::string, int> counts = LineCounts(bytes);
  const std::map<std::string, int> expected = {
      {kOtherLine.substr(0, kOtherLine.size() - 2), kTheirs}, {EventLineText(Line("Mon")), kOurs}};
  EXPECT_EQ(counts, expected);
}

// Between two lines another program moves the file aside and leaves in its
// place something that is no event file: the next line fails with the message
// of the open, nothing stays open, and the file moved aside keeps its lines.
struct ReplacementCase {
  const char* name;
  void (*replace)(const std::string& path);
  const char* message;
};

void PrintTo(const ReplacementCase& param, std::ostream* out) {
  *out << param.name;
}

class ReplacedTest : public ::testing::TestWithParam<ReplacementCase> {};

TEST_P(ReplacedTest, NextLineFailsAndNothingStaysOpen) {
  EventFile event_file;
  const ReplacementCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  const std::string aside = folder.Answer() + "binkley.old";
  WriteFileBytes(path, kOld);
  const int descriptors = testing::OpenDescriptorCount();
  OpenEventFile(event_file, path);
  WriteEventLine(event_file, EventLineText(Line("Mon")));
  ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0);
  param.replace(path);
  try {
    WriteEventLine(event_file, EventLineText(Line("Tue")));
    ADD_FAILURE() << "no failure";
    CloseEventFile(event_file);
  } catch (const RunError& error) {
    EXPECT_EQ(error.message, param.message);
    EXPECT_EQ(error.place, FailurePlace::kWrite);
  }
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(ReadFileBytes(aside), kOld + kFirst);
}

INSTANTIATE_TEST_SUITE_P(
    Replacements, ReplacedTest,
    ::testing::Values(ReplacementCase{"ByAFifo",
                                      +[](const std::string& path) { mkfifo(path.c_str(), 0644); },
                                      "Path/File access error"},
                      ReplacementCase{"ByAFolder",
                                      +[](const std::string& path) { mkdir(path.c_str(), 0755); },
                                      "Path/File access error"},
                      ReplacementCase{"ByALinkToNothing",
                                      +[](const std::string& path) {
                                        if (symlink("missing/binkley.evt", path.c_str()) != 0)
                                          ADD_FAILURE();
                                      },
                                      "Path not found"}),
    [](const auto& info) { return std::string(info.param.name); });

// The path replaced by a link to another event file: the mailer reads that
// file through the link, so the next line goes there, after its last line.
TEST(EventFileSharing, PathReplacedByALinkSendsTheNextLineThroughIt) {
  EventFile event_file;
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  const std::string aside = folder.Answer() + "binkley.old";
  const std::string other = folder.Answer() + "other.evt";
  WriteFileBytes(path, kOld);
  WriteFileBytes(other, "Event Fri 09:00 10:00");
  OpenEventFile(event_file, path);
  WriteEventLine(event_file, EventLineText(Line("Mon")));
  ASSERT_EQ(rename(path.c_str(), aside.c_str()), 0);
  ASSERT_EQ(symlink("other.evt", path.c_str()), 0);
  WriteEventLine(event_file, EventLineText(Line("Tue")));
  CloseEventFile(event_file);
  EXPECT_EQ(ReadFileBytes(aside), kOld + kFirst);
  EXPECT_EQ(ReadFileBytes(other), "Event Fri 09:00 10:00\r\n" + FileBytes(Line("Tue")));
}

}  // namespace
}  // namespace skedwiz
