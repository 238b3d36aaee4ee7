// Another program appends to the event file (a shell's >>) just as the run
// writes its line where a 0x1A and its padding end the file: whatever the
// moment, nothing that program wrote is written over or cut.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "reliability/sweep.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::TempFolder;

const std::string kOld = "Event Sun 1:00 2:00\r\n";
// The old line, the marker and 40 bytes of padding.
const std::string kPadded = kOld + '\x1a' + std::string(40, '\0');
const std::string kOther = "; other line\r\n";
// The folder (the current one), a receive-only event every day from 0:00 to
// 6:00 with no levels, up to the write question.
const std::string kAnswers = "\nAll\n0:00\n06:00\nn\ny\ny\nn\nn\n0\n";
const std::string kLine = "Event All 0:00 06:00     R        \r\n";
// The marker and its padding, as the mailer reads nothing of them.
const std::string kBlankLine = std::string(39, ' ') + "\r\n";

// Spins rather than sleeps: a sleep of microseconds lasts much longer.
void BusyWait(std::chrono::nanoseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (std::chrono::steady_clock::now() < until) {
  }
}

struct Outcome {
  std::string problem;  // empty when the file holds what it must
  std::string file;
};

// The run answers up to the write question; the other program opens the file
// for appending, the run is told to write, and the other line follows `wait`
// later. With no wait given, nobody else touches the file.
Outcome RunBeside(const std::optional<std::chrono::nanoseconds>& wait) {
  TempFolder folder;
  const std::string path = folder.EventFilePath();
  testing::WriteFileBytes(path, kPadded);
  testing::PipedProgram program;
  testing::ProgramGuard guard{program};
  testing::StartProgram(program, {.folder = folder.path()});
  testing::Type(program, kAnswers);
  if (!testing::WaitForOutput(program, testing::prompt::kWrite))
    return {"no write question: " + testing::Shown(program.output), ""};
  const int other = wait ? open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
  if (wait && other < 0) return {"the other program could not open the file", ""};
  testing::Type(program, "y\nn\n");
  bool other_written = true;
  if (wait) {
    BusyWait(*wait);
    other_written =
        write(other, kOther.data(), kOther.size()) == static_cast<ssize_t>(kOther.size());
    close(other);
  }
  const ProgramRun run = testing::Finish(program);
  Outcome outcome{"", testing::ReadFileBytes(path)};
  if (!other_written) reliability::Note(outcome.problem, "the other line was not written");
  if (run.exit_status != 0) reliability::Note(outcome.problem, reliability::ExitStatusNote(run));
  return outcome;
}

// 400 runs, the other line written from 0 to 0.4 ms after the run was told to
// write. The other program holds the file open, so the padding is made a line
// of blanks and both lines are appended, in one order or the other; or the
// other line came before the run looked at the file, and the run appends
// behind it, the marker (text after it now) made a line end.
TEST(OtherWriterRace, NoLineAnotherProgramAppendsIsLost) {
  constexpr int kRuns = 400;
  std::vector<std::chrono::nanoseconds> waits;
  for (int i = 0; i < kRuns; ++i) waits.emplace_back((i * 7919) % 400'001);
  std::vector<std::string> files(waits.size());
  std::vector<std::string> problems =
      reliability::RunSweep(waits, [&](const std::chrono::nanoseconds& wait) {
        const Outcome outcome = RunBeside(wait);
        const std::size_t index = static_cast<std::size_t>(&wait - waits.data());
        files[index] = outcome.file;
        return outcome.problem;
      });
  const std::pair<const char*, std::string> kForms[] = {
      {"other_line_before_the_look", kOld + "\n" + std::string(40, '\0') + kOther + kLine},
      {"other_line_first", kOld + kBlankLine + kOther + kLine},
      {"line_first", kOld + kBlankLine + kLine + kOther}};
  std::map<std::string, int> seen;
  int lost = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](const auto& known) { return known.second == files[i]; });
    if (form != std::end(kForms)) {
      ++seen[form->first];
      continue;
    }
    if (files[i].find(kOther) == std::string::npos) ++lost;
    reliability::Note(problems[i], "the file holds " + testing::Shown(files[i]));
  }
  for (std::size_t i = 0; i < problems.size(); ++i)
    EXPECT_EQ(problems[i], "") << "the other line " << waits[i].count() << " ns later";
  EXPECT_EQ(lost, 0);
  for (const auto& [form, count] : seen) RecordProperty(form, count);
}

// Nobody else has the file open: the line goes over the marker and the
// padding is cut, byte for byte as ever.
TEST(OtherWriterRace, WithNoOtherWriterTheLineGoesOverThePadding) {
  const Outcome outcome = RunBeside(std::nullopt);
  EXPECT_EQ(outcome.problem, "");
  EXPECT_EQ(outcome.file, kOld + kLine);
}

}  // namespace
}  // namespace skedwiz
