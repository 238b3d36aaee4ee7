// A disk that fills at every byte of a three-event session: the program runs
// with a file-size limit of the existing file's size plus k, for every k from 0
// to the bytes the session appends. Each line is written when it is confirmed,
// so the disk fills at the line that does not fit. Whatever k, the run either
// ends normally with every line in the file, or ends with "Disk full" and exit
// status 1, the file holding exactly the whole lines that fitted, and nothing
// before the new lines changed but a 0x1A that stood before text (it becomes
// a line end).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "driver/run_error.h"
#include "reliability/sweep.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using reliability::Note;
using testing::FileExists;
using testing::ProgramOptions;
using testing::SessionEvent;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr std::size_t kBufferSize = 512;
constexpr std::string_view kDiskFull = "\nDisk full in module SKEDWIZ  at address ";

std::string Letters(std::size_t count, char first) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + (first - 'a' + i) % 26);
  return text;
}

// Three lines, the second one declined in between; the last one is longer than
// the 512-byte buffer (it still goes to the file in one write).
std::vector<SessionEvent> Session() {
  return {
      {testing::TaggedEvent("Mon", {"32767", "-32768", "12345", "200", "201"},
                            {Letters(60, 'a'), Letters(70, 'k')})},
      {testing::ReceiveOnlyEvent(), false},
      {testing::TaggedEvent("Tue|Wed", {"1", "2", "3", "4", "5", "6"},
                            {Letters(40, 'c'), Letters(50, 'f'), Letters(45, 'x')})},
      {testing::TaggedEvent("Sun", {"9", "99", "999", "9999", "1"},
                            {Letters(230, 'q'), Letters(230, 'm')}),
       true, false},
  };
}

std::string SessionLines() {
  std::string lines;
  for (const SessionEvent& pass : Session())
    if (pass.write) lines += pass.event.line;
  return lines;
}

struct StartFile {
  std::string name;
  bool exists;
  std::string bytes;
  std::size_t append_position;
  std::string kept;           // what stands before the new lines once one is written
  std::string prefix;         // the line end that goes in front of the first line
  std::string after_no_room;  // the file when not one new byte fits
};

const std::string kOldLine = "Event All 0:00 01:00 \r\n";

const StartFile kStartFiles[] = {
    {"a file ending in the marker", true, kOldLine + "\x1a", 23, kOldLine, "", kOldLine + "\x1a"},
    {"a file without a marker", true, kOldLine, 23, kOldLine, "", kOldLine},
    {"a marker with old lines after it", true, kOldLine + "\x1aold line\r\n", 34,
     kOldLine + "\nold line\r\n", "", kOldLine + "\nold line\r\n"},
    {"a last line without its line end", true, "Event All 0:00 01:00", 20, "Event All 0:00 01:00",
     "\r\n", "Event All 0:00 01:00"},
    {"no file", false, "", 0, "", "", ""},
};

struct FillCase {
  const StartFile* start;
  std::size_t room;  // k: bytes the file may grow by
};

std::string CaseName(const FillCase& fill) {
  return fill.start->name + ", room for " + std::to_string(fill.room) + " more bytes";
}

std::string Appended(const StartFile& start) {
  return start.prefix + SessionLines();
}

// What the file must hold: what stands before the new lines, then the whole
// lines that ended within the limit.
std::string ExpectedFile(const FillCase& fill, std::size_t limit) {
  const StartFile& start = *fill.start;
  const std::string appended = Appended(start);
  if (start.append_position + appended.size() <= limit) return start.kept + appended;
  if (limit <= start.append_position) return start.after_no_room;
  std::size_t fitted = 0;
  for (std::size_t end = appended.find("\r\n", start.prefix.size()); end != std::string::npos;
       end = appended.find("\r\n", end + 2)) {
    if (start.append_position + end + 2 > limit) break;
    fitted = end + 2;
  }
  return start.kept + appended.substr(0, fitted);
}

struct FillResult {
  std::string problems;
  std::string location;  // of the "Disk full" report, when there was one
};

FillResult RunFilling(const FillCase& fill) {
  const StartFile& start = *fill.start;
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  if (start.exists) WriteFileBytes(path, start.bytes);
  const std::size_t limit = start.bytes.size() + fill.room;
  const std::string input = testing::AnswersBefore(
      testing::SessionQuestions(folder.Answer(), Session()), std::string::npos);
  const testing::ProgramRun run =
      testing::RunToEnd(ProgramOptions{folder.path(), limit, {}}, input);
  FillResult result;
  if (!run.ended) return {"the program did not end", {}};
  const bool fits = start.append_position + Appended(start).size() <= limit;
  const std::size_t report = run.output.find(kDiskFull);
  if (fits && run.exit_status != 0) Note(result.problems, reliability::ExitStatusNote(run));
  if (!fits && run.exit_status != 1) Note(result.problems, reliability::ExitStatusNote(run));
  if (fits != (report == std::string::npos))
    Note(result.problems, fits ? "a Disk full report" : "no Disk full report");
  if (report != std::string::npos)
    result.location = run.output.substr(report + kDiskFull.size(), 9);
  if (!FileExists(path)) {
    Note(result.problems, "the event file is gone");
    return result;
  }
  reliability::CheckFileHolds(result.problems, path, ExpectedFile(fill, limit));
  return result;
}

TEST(DiskFullSweep, TheLastLineIsLongerThanTheBuffer) {
  const std::string last = Session().back().event.line;
  EXPECT_GT(last.size(), kBufferSize + 10);
  EXPECT_LT(last.size(), 2 * kBufferSize);
}

TEST(DiskFullSweep, WithoutALimitEveryLineIsAppended) {
  for (const StartFile& start : kStartFiles) {
    SCOPED_TRACE(start.name);
    const FillResult result = RunFilling({&start, 1 << 20});
    EXPECT_TRUE(result.problems.empty()) << result.problems;
  }
}

TEST(DiskFullSweep, DiskFillsAtEveryByteOfTheSession) {
  std::vector<FillCase> cases;
  for (const StartFile& start : kStartFiles)
    for (std::size_t room = 0; room <= SessionLines().size(); ++room)
      cases.push_back({&start, room});
  std::vector<FillResult> results(cases.size());
  const std::vector<std::string> problems = reliability::RunSweep(cases, [&](const FillCase& fill) {
    FillResult& result = results[static_cast<std::size_t>(&fill - cases.data())];
    result = RunFilling(fill);
    return result.problems;
  });
  // Every report comes from the write of a confirmed line.
  std::set<std::string> locations;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(problems[i].empty()) << CaseName(cases[i]) << ": " << problems[i];
    if (!results[i].location.empty()) locations.insert(results[i].location);
  }
  EXPECT_EQ(locations, std::set<std::string>{FailureLocation(FailurePlace::kWrite)});
  RecordProperty("runs", static_cast<int>(cases.size()));
}

// The event file on a device that takes nothing (a link to /dev/full): the
// write of the first confirmed line fails, a long one or a short one, and the
// run ends with the report, not with a crash.
TEST(DiskFull, EventFileOnAFullDevice) {
  const std::vector<SessionEvent> long_session = Session();
  const std::vector<SessionEvent> short_session = {{testing::ReceiveOnlyEvent(), true, false}};
  std::set<std::string> locations;
  for (const auto& [name, session] :
       {std::pair{"a long session", long_session}, std::pair{"a short session", short_session}}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    ASSERT_EQ(symlink("/dev/full", folder.EventFilePath().c_str()), 0);
    const std::string input = testing::AnswersBefore(
        testing::SessionQuestions(folder.Answer(), session), std::string::npos);
    const testing::ProgramRun run = testing::RunToEnd(ProgramOptions{folder.path(), {}, {}}, input);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_status, 1) << run.output;
    const std::size_t report = run.output.find(kDiskFull);
    ASSERT_NE(report, std::string::npos) << run.output;
    locations.insert(run.output.substr(report + kDiskFull.size(), 9));
  }
  EXPECT_EQ(locations, std::set<std::string>{FailureLocation(FailurePlace::kWrite)});
}

}  // namespace
}  // namespace skedwiz
