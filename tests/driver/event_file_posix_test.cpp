#include "driver/event_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "driver/event_line.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::FolderContents;
using testing::OldText;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

// The DOS end-of-file character, Ctrl-Z. It is a char, so adding it to a std::string appends
// exactly one byte.
constexpr char kMarker = 0x1A;

// An event line whose text is `length` bytes long, its tags filled with `fill`.
EventLine LineOfLength(std::size_t length, char fill = 'x') {
  // The length is reached by measuring the line with empty tags and filling up the difference. A
  // length below that bare size would wrap around in the unsigned subtraction and make the string
  // constructor throw; the shortest one used here is 28.
  EventLine line{"Event", "Mon", "00:00 01:00", "", ""};
  line.errorlevel_tags = std::string(length - EventLineText(line).size(), fill);
  return line;
}

// The line as it should stand in the file, two bytes longer than its text: LineOfLength(48) takes
// 50 bytes.
std::string FileBytes(const EventLine& line) {
  return EventLineText(line) + "\r\n";
}

std::string FileBytes(const std::vector<EventLine>& lines) {
  std::string bytes;
  for (const EventLine& line : lines) bytes += FileBytes(line);
  return bytes;
}

// Swaps one byte in a copy, so the length and the offsets of the other bytes stay the same. The
// offset must lie inside the text, as the index is not checked.
std::string WithByteAt(std::string text, std::size_t offset, char byte) {
  text[offset] = byte;
  return text;
}

std::string WithMarkerAt(std::string text, std::size_t offset) {
  return WithByteAt(std::move(text), offset, kMarker);
}

void AppendLines(EventFile& event_file, const std::string& name,
                 const std::vector<EventLine>& lines) {
  OpenEventFile(event_file, name);
  for (const EventLine& line : lines) WriteEventLine(event_file, EventLineText(line));
  CloseEventFile(event_file);
}

struct AppendCase {
  const char* name;
  // The whole file before the open, byte for byte.
  std::string before;
  std::vector<EventLine> lines;
  std::string kept;  // what stands before the new lines afterwards
};

void PrintTo(const AppendCase& param, std::ostream* out) {
  *out << param.name;
}

class AppendTest : public ::testing::TestWithParam<AppendCase> {};

// The new lines follow the old text. A 0x1A among the last 128 bytes that only
// padding follows is overwritten, the padding gone; one that text follows
// becomes a line end and the text stays. A last line without its line end gets
// one, so the new line is never glued onto it.
TEST_P(AppendTest, NewLinesFollowTheOldText) {
  EventFile event_file;
  const AppendCase& param = GetParam();
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), param.before);
  AppendLines(event_file, folder.EventFilePath(), param.lines);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), param.kept + FileBytes(param.lines));
  EXPECT_FALSE(EventFileIsOpen(event_file));
}

// The explicit length keeps the zero bytes, which would otherwise end the literal early; the sixth
// byte is the literal's own terminator. The second marker inside shows that a marker counts as
// padding too when only padding follows it.
const std::string kPadding = std::string("\r\n \0\0", 6) + kMarker + "  \r\n";

// The 320-byte cases pin the edge of the searched tail: 320 - 128 = 192, so a marker at offset 192
// becomes a line end and one at 191 stays. A file of 120 bytes is shorter than the tail, so even
// its offset 0 is searched.
INSTANTIATE_TEST_SUITE_P(
    Files, AppendTest,
    ::testing::Values(
        AppendCase{"EmptyFile", "", {LineOfLength(30)}, ""},
        AppendCase{
            "EndsInLineEndAndMarker", OldText(80) + kMarker, {LineOfLength(30)}, OldText(80)},
        AppendCase{"LastByteIsNotALineEnd", OldText(85), {LineOfLength(30)}, OldText(85) + "\r\n"},
        AppendCase{"MarkerFollowedByPadding",
                   OldText(80) + kMarker + kPadding,
                   {LineOfLength(40)},
                   OldText(80)},
        AppendCase{"MarkerFollowedByMorePaddingThanTheNewLineCovers",
                   OldText(40) + kMarker + std::string(100, ' '),
                   {LineOfLength(28)},
                   OldText(40)},
        AppendCase{"MarkerAfterALineWithoutItsEnd",
                   "Event Mon 01:00 02:00" + std::string(1, kMarker),
                   {LineOfLength(30)},
                   "Event Mon 01:00 02:00\r\n"},
        AppendCase{"MarkerFollowedByTenBytesOfText",
                   OldText(80) + kMarker + "0123456789",
                   {LineOfLength(28)},
                   OldText(80) + "\n0123456789\r\n"},
        AppendCase{"MarkerFollowedByWholeLines",
                   OldText(40) + kMarker + OldText(80),
                   {LineOfLength(28)},
                   OldText(40) + "\n" + OldText(80)},
        AppendCase{"TwoMarkersBeforeText",
                   OldText(80) + kMarker + "abc" + kMarker + "def",
                   {LineOfLength(30)},
                   OldText(80) + "\nabc\ndef\r\n"},
        AppendCase{"OnlyPaddingAfterTheSecondMarker",
                   OldText(80) + kMarker + "abc\r\n" + kMarker + kPadding,
                   {LineOfLength(30)},
                   OldText(80) + "\nabc\r\n"},
        AppendCase{"MarkerTwoHundredBytesBeforeTheEnd",
                   WithMarkerAt(OldText(320), 120),
                   {LineOfLength(30)},
                   WithMarkerAt(OldText(320), 120)},
        AppendCase{"MarkerFirstOfTheLast128Bytes",
                   WithMarkerAt(OldText(320), 192),
                   {LineOfLength(30)},
                   WithByteAt(OldText(320), 192, '\n')},
        AppendCase{"MarkerJustBeforeTheLast128Bytes",
                   WithMarkerAt(OldText(320), 191),
                   {LineOfLength(30)},
                   WithMarkerAt(OldText(320), 191)},
        AppendCase{"PaddingMarkerFirstOfTheLast128Bytes",
                   OldText(200) + kMarker + std::string(119, ' '),
                   {LineOfLength(30)},
                   OldText(200)},
        AppendCase{"HundredAndTwentyByteFileIsSearchedWhole",
                   WithMarkerAt(OldText(120), 0),
                   {LineOfLength(30)},
                   WithByteAt(OldText(120), 0, '\n')},
        AppendCase{"TwoLinesInARow",
                   OldText(40),
                   {LineOfLength(30, 'a'), LineOfLength(50, 'b')},
                   OldText(40)},
        AppendCase{"LineOf200Characters", "", {LineOfLength(200)}, ""},
        AppendCase{"LineLongerThanTwoBuffers", OldText(40), {LineOfLength(1300)}, OldText(40)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each confirmed line is in the file as soon as WriteEventLine returns, a
// line longer than the 512-byte buffer too.
TEST(EventFile, EachLineIsInTheFileWhenItsWriteReturns) {
  EventFile event_file;
  TempFolder folder;
  const std::string before = OldText(40);
  WriteFileBytes(folder.EventFilePath(), before);
  OpenEventFile(event_file, folder.EventFilePath());
  std::string expected = before;
  for (const EventLine& line : {LineOfLength(48, 'a'), LineOfLength(510, 'b'),
                                LineOfLength(1300, 'c'), LineOfLength(30, 'd')}) {
    WriteEventLine(event_file, EventLineText(line));
    expected += FileBytes(line);
    EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), expected);
  }
  CloseEventFile(event_file);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), expected);
}

TEST(EventFile, WorkedExampleGivesTheExactBytes) {
  EventFile event_file;
  TempFolder folder;
  AppendLines(event_file, folder.EventFilePath(),
              {{"Event", "Tue|Thu", "22:00 23:30", std::string(11, ' '), ""},
               {"Event", "Sat", "01:00 02:00", std::string(11, ' '), " E1=100"}});
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()),
            "Event Tue|Thu 22:00 23:30" + std::string(13, ' ') + "\r\n" + "Event Sat 01:00 02:00" +
                std::string(13, ' ') + " E1=100\r\n");
}

// A missing file exists, empty, from the open on. When the run writes no line
// to it, it goes at the close, but only while the path still names it and it
// is still empty: a file that was there before, one another program wrote to
// or put in its place, and one a line went into all stay.
struct StrayCase {
  const char* name;
  const char* before;  // the file's bytes before the open; none when null
  void (*meanwhile)(EventFile& event_file, const std::string& path);
  std::map<std::string, std::string> after;
};

void PrintTo(const StrayCase& param, std::ostream* out) {
  *out << param.name;
}

class StrayFileTest : public ::testing::TestWithParam<StrayCase> {};

TEST_P(StrayFileTest, OnlyAnEmptyFileThisRunCreatedGoesAtTheClose) {
  EventFile event_file;
  const StrayCase& param = GetParam();
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  if (param.before != nullptr) WriteFileBytes(path, param.before);
  OpenEventFile(event_file, path);
  EXPECT_EQ(FolderContents(folder.path()),
            (std::map<std::string, std::string>{
                {"binkley.evt", param.before != nullptr ? param.before : ""}}));
  param.meanwhile(event_file, path);
  CloseEventFile(event_file);
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(FolderContents(folder.path()), param.after);
}

const std::string kOtherLine = "Event All 00:00 01:00 \r\n";

INSTANTIATE_TEST_SUITE_P(
    Files, StrayFileTest,
    ::testing::Values(
        StrayCase{"NewFileNothingWritten", nullptr, +[](EventFile&, const std::string&) {}, {}},
        StrayCase{
            "OldEmptyFile", "", +[](EventFile&, const std::string&) {}, {{"binkley.evt", ""}}},
        StrayCase{"NewFileALineWentInto",
                  nullptr,
                  +[](EventFile& event_file, const std::string&) {
                    WriteEventLine(event_file, EventLineText(LineOfLength(30)));
                  },
                  {{"binkley.evt", FileBytes(LineOfLength(30))}}},
        StrayCase{"NewFileAnotherProgramWroteTo",
                  nullptr,
                  +[](EventFile&, const std::string& path) {
                    const int fd = open(path.c_str(), O_WRONLY | O_APPEND);
                    ASSERT_EQ(write(fd, kOtherLine.data(), kOtherLine.size()),
                              static_cast<ssize_t>(kOtherLine.size()));
                    close(fd);
                  },
                  {{"binkley.evt", kOtherLine}}},
        StrayCase{"NewFileReplacedByAnEmptyOne",
                  nullptr,
                  +[](EventFile&, const std::string& path) {
                    WriteFileBytes(path + ".new", "");
                    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
                  },
                  {{"binkley.evt", ""}}},
        StrayCase{"NewFileRemoved",
                  nullptr,
                  +[](EventFile&, const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); },
                  {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program may have the file open, for reading or to append with >>:
// then nothing proves that it is not writing this moment, and nothing of the
// file is written past its old end in place nor cut. The padding after the
// 0x1A becomes a line of blanks inside the old length, and the line is
// appended behind it. A file nobody else has open is written as ever, by its
// owner with or without privileges; a file of another user's, without
// privileges, is filled too.
struct PaddingCase {
  const char* name;
  std::string before;
  EventLine line;
  std::string kept_alone;   // before the line, when nobody else has the file open
  std::string kept_filled;  // before the line, when that can't be known
};

void PrintTo(const PaddingCase& param, std::ostream* out) {
  *out << param.name;
}

class PaddingTest : public ::testing::TestWithParam<PaddingCase> {};

// Who else may have the file open while the line is written.
enum class Others { kNobody, kAReader, kNobodyOwnFile, kNobodyOthersFile };

// The file's bytes after one line written by a child that gave up root, the
// file owned by that user or by root; "skip" when root can't be given up.
std::string AppendUnprivileged(const std::string& path, const EventLine& line, bool owned) {
  if ((owned && chown(path.c_str(), 65534, 65534) != 0) || chmod(path.c_str(), 0666) != 0)
    return "skip";
  return testing::RunInChild([&] {
    if (geteuid() != 0 || !testing::BecomeUnprivileged()) return std::string("skip");
    EventFile event_file;
    AppendLines(event_file, path, {line});
    return ReadFileBytes(path);
  });
}

std::string AppendWith(Others others, const std::string& path, const EventLine& line) {
  EventFile event_file;
  switch (others) {
    case Others::kNobody:
      AppendLines(event_file, path, {line});
      break;
    case Others::kAReader: {
      const int reader = open(path.c_str(), O_RDONLY);
      AppendLines(event_file, path, {line});
      close(reader);
      break;
    }
    case Others::kNobodyOwnFile:
      return AppendUnprivileged(path, line, true);
    case Others::kNobodyOthersFile:
      return AppendUnprivileged(path, line, false);
  }
  return ReadFileBytes(path);
}

TEST_P(PaddingTest, PaddingIsWrittenOverOnlyWhileNobodyElseHasTheFileOpen) {
  const PaddingCase& param = GetParam();
  for (const Others others :
       {Others::kNobody, Others::kAReader, Others::kNobodyOwnFile, Others::kNobodyOthersFile}) {
    SCOPED_TRACE(static_cast<int>(others));
    TempFolder folder;
    chmod(folder.path().c_str(), 0777);
    const std::string path = folder.EventFilePath();
    WriteFileBytes(path, param.before);
    const std::string after = AppendWith(others, path, param.line);
    if (after == "skip") continue;
    const bool alone = others == Others::kNobody || others == Others::kNobodyOwnFile;
    EXPECT_EQ(after, (alone ? param.kept_alone : param.kept_filled) + FileBytes(param.line));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PaddingTest,
    ::testing::Values(
        PaddingCase{"MarkerAndPadding", OldText(80) + kMarker + kPadding, LineOfLength(40),
                    OldText(80), OldText(80) + std::string(10, ' ') + "\r\n"},
        PaddingCase{"MorePaddingThanTheLineCovers", OldText(40) + kMarker + std::string(100, ' '),
                    LineOfLength(28), OldText(40), OldText(40) + std::string(99, ' ') + "\r\n"},
        PaddingCase{"LoneMarkerAtTheEnd", OldText(80) + kMarker, LineOfLength(30), OldText(80),
                    OldText(80) + "\n"},
        PaddingCase{"MarkerAfterALineWithoutItsEnd",
                    "Event Mon 01:00 02:00" + std::string(1, kMarker) + "   ", LineOfLength(30),
                    "Event Mon 01:00 02:00\r\n", "Event Mon 01:00 02:00\r\n\r\n"},
        PaddingCase{"PaddingAndAMarkerBeforeText",
                    OldText(40) + kMarker + "abc" + kMarker + std::string(20, '\0'),
                    LineOfLength(30), OldText(40) + "\nabc\r\n",
                    OldText(40) + "\nabc\r\n" + std::string(17, ' ') + "\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EventFile, NothingWrittenLeavesTheFileExactlyAsItWas) {
  EventFile event_file;
  TempFolder folder;
  const std::string before = OldText(40) + kMarker + OldText(60);
  WriteFileBytes(folder.EventFilePath(), before);
  OpenEventFile(event_file, folder.EventFilePath());
  CloseEventFile(event_file);
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), before);
}

TEST(EventFile, ClosingWithNothingOpenDoesNothing) {
  EventFile event_file;
  ASSERT_FALSE(EventFileIsOpen(event_file));
  const int descriptors = testing::OpenDescriptorCount();
  CloseEventFile(event_file);
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
}

TEST(EventFile, WritingWithNothingOpenFails) {
  EventFile event_file;
  ASSERT_FALSE(EventFileIsOpen(event_file));
  try {
    WriteEventLine(event_file, EventLineText(LineOfLength(30)));
    FAIL() << "no RunError";
  } catch (const RunError& error) {
    EXPECT_EQ(error.message, "Path/File access error");
    EXPECT_EQ(error.place, FailurePlace::kWrite);
  }
}

// When binkley.evt is missing but one entry differs from it only in letter case,
// that entry is the event file; with two such entries a new binkley.evt is made.
struct LetterCaseCase {
  const char* name;
  // Entry names mapped to their bytes. The cases need a file system that tells letter case apart,
  // or two variants would fall together into one entry.
  std::map<std::string, std::string> before;
  std::string file_part;  // what follows the folder's '/' in the name
  std::map<std::string, std::string> after;
};

void PrintTo(const LetterCaseCase& param, std::ostream* out) {
  *out << param.name;
}

class LetterCaseTest : public ::testing::TestWithParam<LetterCaseCase> {};

// The marker is wrapped in a string because a literal plus a char would be pointer arithmetic.
const std::string kOldWithMarker = "Event Fri 03:00 04:00\r\n" + std::string(1, kMarker);
const std::string kOld = "Event Fri 03:00 04:00\r\n";

TEST_P(LetterCaseTest, OpensTheOneEntryThatDiffersOnlyInCase) {
  EventFile event_file;
  const LetterCaseCase& param = GetParam();
  TempFolder folder;
  for (const auto& [name, bytes] : param.before) WriteFileBytes(folder.Answer() + name, bytes);
  AppendLines(event_file, folder.Answer() + param.file_part, {LineOfLength(30)});
  EXPECT_EQ(FolderContents(folder.path()), param.after);
}

// Must be the same line that the test above appends, or none of the expected folders match.
const std::string kNewLine = FileBytes(LineOfLength(30));

// In the last case the prefix is part of the entry's name, so "Cbinkley.evt" has to match
// "CBINKLEY.EVT" as a whole.
INSTANTIATE_TEST_SUITE_P(
    Folders, LetterCaseTest,
    ::testing::Values(
        LetterCaseCase{"OnlyAnUpperCaseFile",
                       {{"BINKLEY.EVT", kOldWithMarker}},
                       "binkley.evt",
                       {{"BINKLEY.EVT", kOld + kNewLine}}},
        LetterCaseCase{"TwoCaseVariants",
                       {{"BINKLEY.EVT", kOld}, {"Binkley.Evt", kOld}},
                       "binkley.evt",
                       {{"BINKLEY.EVT", kOld}, {"Binkley.Evt", kOld}, {"binkley.evt", kNewLine}}},
        LetterCaseCase{"TheExactNameWins",
                       {{"BINKLEY.EVT", kOld}, {"binkley.evt", kOld}},
                       "binkley.evt",
                       {{"BINKLEY.EVT", kOld}, {"binkley.evt", kOld + kNewLine}}},
        LetterCaseCase{"FolderAnswerWithoutItsSeparator",
                       {{"CBINKLEY.EVT", kOld}},
                       "Cbinkley.evt",
                       {{"CBINKLEY.EVT", kOld + kNewLine}}}),
    [](const auto& info) { return std::string(info.param.name); });

// What a note about the file needs: the name as it was opened (an entry in
// another letter case taken instead) and whether this run made the file.
struct OpenedAsCase {
  const char* name;
  std::map<std::string, std::string> before;
  std::string opened;  // what follows the folder's '/' in the name opened
  bool created;
};

void PrintTo(const OpenedAsCase& param, std::ostream* out) {
  *out << param.name;
}

class OpenedAsTest : public ::testing::TestWithParam<OpenedAsCase> {};

TEST_P(OpenedAsTest, TellsTheNameOpenedAndWhetherThisRunCreatedIt) {
  EventFile event_file;
  const OpenedAsCase& param = GetParam();
  TempFolder folder;
  for (const auto& [name, bytes] : param.before) WriteFileBytes(folder.Answer() + name, bytes);
  OpenEventFile(event_file, folder.EventFilePath());
  EXPECT_EQ(OpenedEventFileName(event_file), folder.Answer() + param.opened);
  EXPECT_EQ(EventFileWasCreated(event_file), param.created);
  CloseEventFile(event_file);
  EXPECT_EQ(OpenedEventFileName(event_file), "");
  EXPECT_FALSE(EventFileWasCreated(event_file));
}

// The empty file that already exists shows that "created" cannot be judged from a size of zero.
INSTANTIATE_TEST_SUITE_P(
    Folders, OpenedAsTest,
    ::testing::Values(OpenedAsCase{"Missing", {}, "binkley.evt", true},
                      OpenedAsCase{"Empty", {{"binkley.evt", ""}}, "binkley.evt", false},
                      OpenedAsCase{"InCapitals", {{"BINKLEY.EVT", kOld}}, "BINKLEY.EVT", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The folder answer may be empty or hold no '/' at all: the name is then looked
// up in the current folder.
TEST(EventFile, EmptyFolderAnswerUsesTheCurrentFolder) {
  EventFile event_file;
  TempFolder folder;
  WriteFileBytes(folder.Answer() + "BINKLEY.EVT", kOldWithMarker);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  AppendLines(event_file, "binkley.evt", {LineOfLength(30)});
  std::filesystem::current_path(was);
  EXPECT_EQ(FolderContents(folder.path()),
            (std::map<std::string, std::string>{{"BINKLEY.EVT", kOld + kNewLine}}));
}

// Linux counts in rchar the bytes this process has obtained through read calls, cached or not.
// Gives -1 when the field is not found, and the caller then skips its check.
std::int64_t BytesReadSoFar() {
  const std::string io = ReadFileBytes("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  if (at == std::string::npos) return -1;
  // Skips the seven characters of "rchar: "; the conversion stops at the end of the number.
  return std::stoll(io.substr(at + 7));
}

// A file past 4 GiB: the marker near its end is found by reading the tail only,
// and the line lands at its 64-bit offset.
TEST(EventFile, FilePastFourGibibytesIsAppendedAtItsMarker) {
  EventFile event_file;
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  constexpr off_t kLength = (off_t{1} << 32) + 100;
  const std::string tail = "Event last\r\n" + std::string(1, kMarker) + std::string(27, ' ');
  {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    if (ftruncate(fd, kLength) != 0) {
      close(fd);
      GTEST_SKIP() << "no sparse file of that size here";
    }
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kLength - 40), 40);
    close(fd);
  }
  const std::int64_t read_before = BytesReadSoFar();
  OpenEventFile(event_file, name);
  const std::int64_t read_after = BytesReadSoFar();
  const EventLine line = LineOfLength(48);
  WriteEventLine(event_file, EventLineText(line));
  CloseEventFile(event_file);

  if (read_before >= 0) {
    EXPECT_LT(read_after - read_before, 1024);
  }
  struct stat status {};
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  EXPECT_EQ(status.st_size, kLength - 28 + 50);
  // Four of the zero bytes before the last old line, the line, then the new line.
  std::string end(4 + 12 + 50, '\0');
  const int fd = open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(pread(fd, end.data(), end.size(), kLength - 44), static_cast<ssize_t>(end.size()));
  close(fd);
  EXPECT_EQ(end, std::string(4, '\0') + "Event last\r\n" + FileBytes(line));
}

}  // namespace
}  // namespace skedwiz
