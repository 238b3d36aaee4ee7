/*
 * Appends lines to real event files in temporary folders and compares the resulting bytes, and in
 * places the whole folder, with what should stand there. The usual path is to write the old bytes,
 * open the file, write its lines, close it and read it back. Open, write and close pass no handle
 * between them: they share one open file for the whole process, so a test that opens the file must
 * close it before the next one runs. Most expected bytes come from the same line formatter that
 * feeds the writer; one worked example spells them out instead.
 */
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

// One whole run over the file. The lines are passed without "\r\n", which the writer has to add;
// FileBytes adds it on the expected side.
void AppendLines(const std::string& name, const std::vector<EventLine>& lines) {
  OpenEventFile(name);
  for (const EventLine& line : lines) WriteEventLine(EventLineText(line));
  CloseEventFile();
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
  const AppendCase& param = GetParam();
  TempFolder folder;
  WriteFileBytes(folder.EventFilePath(), param.before);
  AppendLines(folder.EventFilePath(), param.lines);
  // Comparing the whole file also shows bytes left behind its new end. With 40 old bytes, a marker
  // and 100 spaces, the file has 141 bytes; a 28-character line must leave 70, so writing over the
  // padding without cutting the file would leave 71 stray bytes.
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), param.kept + FileBytes(param.lines));
  EXPECT_FALSE(EventFileIsOpen());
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
  TempFolder folder;
  const std::string before = OldText(40);
  WriteFileBytes(folder.EventFilePath(), before);
  OpenEventFile(folder.EventFilePath());
  std::string expected = before;
  // The lengths surround the buffer size: 510 characters and the line end make exactly 512 bytes,
  // 1300 need more than two buffers, and the short last line shows that writing goes on normally
  // after the long one.
  for (const EventLine& line : {LineOfLength(48, 'a'), LineOfLength(510, 'b'),
                                LineOfLength(1300, 'c'), LineOfLength(30, 'd')}) {
    WriteEventLine(EventLineText(line));
    expected += FileBytes(line);
    // Read while the file is still open, so a line held back until the close would fail here.
    EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), expected);
  }
  CloseEventFile();
  // The close must add nothing, not even a new marker.
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), expected);
}

// The expected bytes are literals, so a change in the line's format shows up here even though
// FileBytes would follow it. Eleven blanks of tags come out as thirteen after the times, and they
// stay at the line's end when the last field is empty.
TEST(EventFile, WorkedExampleGivesTheExactBytes) {
  TempFolder folder;
  AppendLines(folder.EventFilePath(),
              {{"Event", "Tue|Thu", "22:00 23:30", std::string(11, ' '), ""},
               {"Event", "Sat", "01:00 02:00", std::string(11, ' '), " E1=100"}});
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()),
            "Event Tue|Thu 22:00 23:30" + std::string(13, ' ') + "\r\n" + "Event Sat 01:00 02:00" +
                std::string(13, ' ') + " E1=100\r\n");
}

TEST(EventFile, MissingFileExistsEmptyFromTheOpenOn) {
  TempFolder folder;
  OpenEventFile(folder.EventFilePath());
  EXPECT_TRUE(EventFileIsOpen());
  // The open itself creates the file, before any line is written. Comparing the whole folder also
  // rules out a second entry beside it.
  EXPECT_EQ(FolderContents(folder.path()),
            (std::map<std::string, std::string>{{"binkley.evt", ""}}));
  CloseEventFile();
  EXPECT_FALSE(EventFileIsOpen());
  EXPECT_EQ(FolderContents(folder.path()),
            (std::map<std::string, std::string>{{"binkley.evt", ""}}));
}

TEST(EventFile, NothingWrittenLeavesTheFileExactlyAsItWas) {
  TempFolder folder;
  // The marker has text after it and lies within the last 128 bytes, so a write would turn it into
  // a line end. Opening alone must not do that: the change has to wait for the first line.
  const std::string before = OldText(40) + kMarker + OldText(60);
  WriteFileBytes(folder.EventFilePath(), before);
  OpenEventFile(folder.EventFilePath());
  CloseEventFile();
  EXPECT_EQ(ReadFileBytes(folder.EventFilePath()), before);
}

TEST(EventFile, ClosingWithNothingOpenDoesNothing) {
  // The open file is state of the process, so a test that left it open would spoil this one; stop
  // here in that case.
  ASSERT_FALSE(EventFileIsOpen());
  const int descriptors = testing::OpenDescriptorCount();
  CloseEventFile();
  EXPECT_FALSE(EventFileIsOpen());
  // An unchanged count shows that the close did not hit some unrelated descriptor.
  EXPECT_EQ(testing::OpenDescriptorCount(), descriptors);
}

TEST(EventFile, WritingWithNothingOpenFails) {
  ASSERT_FALSE(EventFileIsOpen());
  try {
    WriteEventLine(EventLineText(LineOfLength(30)));
    // Reached only if the write returns normally, which would otherwise let the test pass
    // unnoticed.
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
  const LetterCaseCase& param = GetParam();
  TempFolder folder;
  for (const auto& [name, bytes] : param.before) WriteFileBytes(folder.Answer() + name, bytes);
  AppendLines(folder.Answer() + param.file_part, {LineOfLength(30)});
  // The whole folder is compared, so an entry that was renamed, or created beside the one taken,
  // fails the case.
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
  const OpenedAsCase& param = GetParam();
  TempFolder folder;
  for (const auto& [name, bytes] : param.before) WriteFileBytes(folder.Answer() + name, bytes);
  OpenEventFile(folder.EventFilePath());
  // Asked before the close, which resets both answers to an empty name and false.
  EXPECT_EQ(OpenedEventFileName(), folder.Answer() + param.opened);
  EXPECT_EQ(EventFileWasCreated(), param.created);
  CloseEventFile();
  EXPECT_EQ(OpenedEventFileName(), "");
  EXPECT_FALSE(EventFileWasCreated());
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
  TempFolder folder;
  WriteFileBytes(folder.Answer() + "BINKLEY.EVT", kOldWithMarker);
  // The current folder belongs to the whole process, so it is put back before the check and before
  // later tests run.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(folder.path());
  AppendLines("binkley.evt", {LineOfLength(30)});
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
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  // The shift is done in off_t because 1 << 32 would overflow an int.
  constexpr off_t kLength = (off_t{1} << 32) + 100;
  // 12 bytes of line, the marker and 27 spaces: 40 bytes, which the write below places so that
  // they end exactly at the file's end.
  const std::string tail = "Event last\r\n" + std::string(1, kMarker) + std::string(27, ' ');
  {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // Extends the file with a hole that reads as zeros, so hardly any disk space is used where
    // sparse files are supported.
    if (ftruncate(fd, kLength) != 0) {
      close(fd);
      GTEST_SKIP() << "no sparse file of that size here";
    }
    ASSERT_EQ(pwrite(fd, tail.data(), tail.size(), kLength - 40), 40);
    close(fd);
  }
  const std::int64_t read_before = BytesReadSoFar();
  OpenEventFile(name);
  const std::int64_t read_after = BytesReadSoFar();
  const EventLine line = LineOfLength(48);
  WriteEventLine(EventLineText(line));
  CloseEventFile();

  if (read_before >= 0) {
    // The difference also includes the first call's own reading of /proc/self/io, so the limit is
    // looser than the 128 bytes of the tail, yet far below the file's size.
    EXPECT_LT(read_after - read_before, 1024);
  }
  struct stat status {};
  ASSERT_EQ(stat(name.c_str(), &status), 0);
  // The marker stands at kLength - 40 + 12 = kLength - 28, and the new line with its end takes 50
  // bytes from there. That offset is 2^32 + 72, so one cut to 32 bits would land at 72.
  EXPECT_EQ(status.st_size, kLength - 28 + 50);
  // Four of the zero bytes before the last old line, the line, then the new line.
  std::string end(4 + 12 + 50, '\0');
  const int fd = open(name.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // These 66 bytes run from kLength - 44 to the new end at kLength + 22, so a full read also
  // confirms that nothing is missing there.
  EXPECT_EQ(pread(fd, end.data(), end.size(), kLength - 44), static_cast<ssize_t>(end.size()));
  close(fd);
  EXPECT_EQ(end, std::string(4, '\0') + "Event last\r\n" + FileBytes(line));
}

}  // namespace
}  // namespace skedwiz
