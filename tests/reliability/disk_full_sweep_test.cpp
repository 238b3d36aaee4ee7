// A disk that fills at every byte of a three-event session: the program runs
// with a file-size limit of the existing file's size plus k, for every k from 0
// to the bytes the session appends. The lines are long, so the session writes
// out the full 512-byte buffer once and the rest at the close. Whatever k, the
// run either ends normally with every line in the file, or ends with "Disk
// full" and exit status 1, the file holding exactly the whole lines that
// fitted, and nothing before the append position changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "reliability/piped_program.h"
#include "reliability/session_script.h"
#include "reliability/sweep.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using reliability::Note;
using reliability::ProgramOptions;
using reliability::SessionEvent;
using reliability::Shown;
using testing::FileExists;
using testing::ReadFileBytes;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr std::size_t kBufferSize = 512;
constexpr std::string_view kDiskFull = "\nDisk full in module SKEDWIZ  at address ";

std::string Letters(std::size_t count, char first) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += static_cast<char>('a' + (first - 'a' + i) % 26);
  return text;
}

// Three lines of about 250 bytes each, the second one declined in between.
std::vector<SessionEvent> Session() {
  return {
      {reliability::TaggedEvent("Mon", {"32767", "-32768", "12345", "200", "201"},
                                {Letters(60, 'a'), Letters(70, 'k')})},
      {reliability::ReceiveOnlyEvent(), false},
      {reliability::TaggedEvent("Tue|Wed", {"1", "2", "3", "4", "5", "6"},
                                {Letters(40, 'c'), Letters(50, 'f'), Letters(45, 'x')})},
      {reliability::TaggedEvent("Sun", {"9", "99", "999", "9999"}, {Letters(150, 'q')}), true,
       false},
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
};

const StartFile kStartFiles[] = {
    {"a file ending in the marker", true, "Event All 0:00 01:00 \r\n\x1a", 23},
    {"a file without a marker", true, "Event All 0:00 01:00 \r\n", 23},
    {"a marker with old bytes after it", true, "Event All 0:00 01:00 \r\n\x1aold tail\r\n", 23},
    {"no file", false, "", 0},
};

struct FillCase {
  const StartFile* start;
  std::size_t room;  // k: bytes the file may grow by
};

std::string CaseName(const FillCase& fill) {
  return fill.start->name + ", room for " + std::to_string(fill.room) + " more bytes";
}

// What the file must hold: the old bytes before the append position, then the
// whole lines that ended within the limit.
std::string ExpectedFile(const FillCase& fill, std::size_t limit) {
  const StartFile& start = *fill.start;
  const std::string lines = SessionLines();
  if (start.append_position + lines.size() <= limit)
    return start.bytes.substr(0, start.append_position) + lines;
  // Nothing written at all: the file stays as it was.
  if (limit <= start.append_position) return start.bytes;
  std::size_t fitted = 0;
  for (std::size_t end = lines.find("\r\n"); end != std::string::npos;
       end = lines.find("\r\n", end + 2)) {
    if (start.append_position + end + 2 > limit) break;
    fitted = end + 2;
  }
  return start.bytes.substr(0, start.append_position) + lines.substr(0, fitted);
}

struct FillResult {
  std::string problems;
  std::string location;  // of the "Disk full" report, when there was one
  bool in_first_write = false;
};

FillResult RunFilling(const FillCase& fill) {
  const StartFile& start = *fill.start;
  TempFolder folder;
  const std::string path = folder.path() + "/binkley.evt";
  if (start.exists) WriteFileBytes(path, start.bytes);
  const std::size_t limit = start.bytes.size() + fill.room;
  const std::string input = reliability::AnswersBefore(
      reliability::SessionQuestions(folder.Answer(), Session()), std::string::npos);
  const reliability::FinishedRun run =
      reliability::RunToEnd(ProgramOptions{folder.path(), limit, {}}, input);
  FillResult result;
  if (!run.ended) return {"the program did not end", {}, false};
  const bool fits = start.append_position + SessionLines().size() <= limit;
  const std::size_t report = run.output.find(kDiskFull);
  if (fits && run.exit_status != 0)
    Note(result.problems, "exit status " + std::to_string(run.exit_status));
  if (!fits && run.exit_status != 1)
    Note(result.problems, "exit status " + std::to_string(run.exit_status));
  if (fits != (report == std::string::npos))
    Note(result.problems, fits ? "a Disk full report" : "no Disk full report");
  if (report != std::string::npos)
    result.location = run.output.substr(report + kDiskFull.size(), 9);
  result.in_first_write = limit < start.append_position + kBufferSize;
  if (!FileExists(path)) {
    Note(result.problems, "the event file is gone");
    return result;
  }
  const std::string file = ReadFileBytes(path);
  const std::string expected = ExpectedFile(fill, limit);
  if (file != expected)
    Note(result.problems, "the event file holds " + Shown(file) + ", not " + Shown(expected));
  return result;
}

TEST(DiskFullSweep, TheSessionCrossesAFullBufferAndTheClose) {
  const std::size_t total = SessionLines().size();
  EXPECT_GT(total, kBufferSize + 100);
  EXPECT_LT(total, 2 * kBufferSize);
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
  // The write of the full buffer and the close each report their own location.
  std::map<bool, std::set<std::string>> locations;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(problems[i].empty()) << CaseName(cases[i]) << ": " << problems[i];
    if (!results[i].location.empty())
      locations[results[i].in_first_write].insert(results[i].location);
  }
  ASSERT_EQ(locations[true].size(), 1u);
  ASSERT_EQ(locations[false].size(), 1u);
  EXPECT_NE(*locations[true].begin(), *locations[false].begin());
  RecordProperty("runs", static_cast<int>(cases.size()));
}

// The event file on a device that takes nothing (a link to /dev/full): the
// full buffer's write fails while a line is appended, or the last write at the
// close; either way the run ends with the report, not with a crash.
TEST(DiskFull, EventFileOnAFullDevice) {
  const std::vector<SessionEvent> long_session = Session();
  const std::vector<SessionEvent> short_session = {{reliability::ReceiveOnlyEvent(), true, false}};
  std::set<std::string> locations;
  for (const auto& [name, session] :
       {std::pair{"at the full buffer", long_session}, std::pair{"at the close", short_session}}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    ASSERT_EQ(symlink("/dev/full", (folder.path() + "/binkley.evt").c_str()), 0);
    const std::string input = reliability::AnswersBefore(
        reliability::SessionQuestions(folder.Answer(), session), std::string::npos);
    const reliability::FinishedRun run =
        reliability::RunToEnd(ProgramOptions{folder.path(), {}, {}}, input);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_status, 1) << run.output;
    const std::size_t report = run.output.find(kDiskFull);
    ASSERT_NE(report, std::string::npos) << run.output;
    locations.insert(run.output.substr(report + kDiskFull.size(), 9));
  }
  EXPECT_EQ(locations.size(), 2u);
}

}  // namespace
}  // namespace skedwiz
