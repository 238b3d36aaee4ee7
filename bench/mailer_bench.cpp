/*
 * Times whole runs of the program, and of grep for comparison, over event files generated in the
 * caller's folder. TimeMailerCommands writes the three input files first, since the timed commands
 * only read them, and removes them at the end. A failed run comes back as -1 through the median
 * helpers into its field of MailerTimes. The wizard timings work differently: they feed prepared
 * answers to the program and rebuild the event file it works on before every run.
 */
#include "mailer_bench.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "clock.h"
#include "file_bench.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz::bench {
namespace {

// Odd, so that the middle of the sorted times is a real measurement: index 5 / 2 = 2, the third of
// five.
constexpr int kRuns = 5;

// Lines as event files hold them, the mailer's problems among them, and the
// line of the session script's calling event.
std::vector<std::string> MixedLines() {
  return {"; the nightly mail hour\r\n", "Event All 0:00 6:00 R\r\n",
          testing::CallingEvent().line,  "Event Week 8:00 17:00 B\r\n",
          "Event Sunday 1:00 2:00\r\n",  "Event WkEnd 22:60 23:30 E4=4,A E5=5,B\r\n",
          "Event Mon 12:00 T=0,0\r\n",   "Event Fri 18:00 19:00 F\r\n"};
}

// Buffered bytes may reach the disk only in fclose, so its result counts as much as that of
// fwrite. It stands first in the return so that the file is closed after a short write too.
bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

std::string MixedFile(int lines) {
  const std::vector<std::string> mixed = MixedLines();
  std::string bytes;
  // Cycles through the eight lines, so 10,000 lines hold each of them 1,250 times and a larger
  // file keeps the same mix.
  for (int i = 0; i < lines; ++i) bytes += mixed[static_cast<std::size_t>(i) % mixed.size()];
  return bytes;
}

std::string WholeWeekFile(int events) {
  std::string bytes;
  for (int i = 0; i < events; ++i) bytes += "Event All 0:00 24:00\r\n";
  return bytes;
}

// Seconds for one run, its output to the file `output` (not /dev/null: grep
// stops at the first match when it sees its output thrown away); negative when
// it could not run or ended with a status above `highest_status`.
double RunSeconds(const std::vector<std::string>& command, const std::string& output,
                  int highest_status) {
  // The clock spans the whole of RunToEnd, so starting the process is part of the time.
  const double start = SteadySeconds();
  const testing::ProgramRun run = testing::RunToEnd({.output_path = output}, "", command);
  const double seconds = SteadySeconds() - start;
  if (!run.ended || run.exit_status < 0 || run.exit_status > highest_status) return -1;
  return seconds;
}

// A single failed run gives up the whole measurement, so a median is never taken over fewer than
// kRuns times.
double MedianSeconds(const std::vector<std::string>& command, const std::string& output,
                     int highest_status) {
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    const double seconds = RunSeconds(command, output, highest_status);
    if (seconds < 0) return -1;
    times.push_back(seconds);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

// One event, written, and no other: the session script's short one.
std::string OneEventAnswers(const std::string& folder) {
  return testing::Typed(
      testing::SessionQuestions(folder + "/", {{testing::ShortEvent(), true, false}}));
}

// Only the run itself is between the two clock readings; making the event file is not. The answers
// are the same for every run and are written once.
double WizardSeconds(const std::string& program, const std::string& folder, off_t size) {
  const std::string event_file = folder + "/binkley.evt";
  const std::string input_path = folder + "/answers";
  if (!WriteFile(input_path, OneEventAnswers(folder))) return -1;
  std::vector<double> times;
  for (int run = 0; run < kRuns; ++run) {
    // Made anew each time, because a run adds its event to the file; every run must start from the
    // same size.
    if (!MakeEventFile(event_file, size)) return -1;
    const double start = SteadySeconds();
    const testing::ProgramRun ran =
        testing::RunToEnd({.output_path = "/dev/null", .input_path = input_path}, "", {program});
    times.push_back(SteadySeconds() - start);
    if (!ran.ended || ran.exit_status != 0) return -1;
  }
  unlink(event_file.c_str());
  unlink(input_path.c_str());
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

MailerTimes TimeMailerCommands(const std::string& program, const std::string& folder) {
  MailerTimes times;
  const std::string few = folder + "/check-few.evt";
  const std::string many = folder + "/check-many.evt";
  const std::string whole_week = folder + "/whole-week.evt";
  const std::string output = folder + "/printed";
  // On a failed write the fields keep their initial -1, which the caller reads as failed.
  if (!WriteFile(few, MixedFile(kCheckFewLines)) || !WriteFile(many, MixedFile(kCheckManyLines)) ||
      !WriteFile(whole_week, WholeWeekFile(kShadowEvents)))
    return times;
  // --check exits 1 for findings; grep -c exits 0 when it counted lines.
  times.check_few = MedianSeconds({program, "--check", few}, output, 1);
  times.check_many = MedianSeconds({program, "--check", many}, output, 1);
  times.grep_few = MedianSeconds({"grep", "-c", "^Event", few}, output, 0);
  times.grep_many = MedianSeconds({"grep", "-c", "^Event", many}, output, 0);
  times.shadow_check = MedianSeconds({program, "--check", whole_week}, output, 1);
  times.shadow_week = MedianSeconds({program, "--week", whole_week}, output, 0);
  // The shifts are done in off_t: 4 << 30 is 4,294,967,296 and would overflow a 32-bit int.
  times.wizard_small = WizardSeconds(program, folder, off_t{1} << 10);
  times.wizard_limit = WizardSeconds(program, folder, off_t{1} << 20);
  times.wizard_large = WizardSeconds(program, folder, off_t{4} << 30);
  unlink(few.c_str());
  unlink(many.c_str());
  unlink(whole_week.c_str());
  unlink(output.c_str());
  return times;
}

}  // namespace skedwiz::bench
