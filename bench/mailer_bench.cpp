#include "mailer_bench.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

#include "clock.h"
#include "file_bench.h"
#include "support/large_event_files.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz::bench {
namespace {

using testing::RandomValidLines;
using testing::Repeated;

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

// --- The shapes of large files ---

constexpr int kShapeRuns = 3;
constexpr int kShapeLines = 1000000;

constexpr int kShapes = 6;

// The bytes of shape `index`, and its name. They are made one at a time and
// dropped before the runs: a child starts as a copy of the benchmark, and its
// resident set counts from there.
std::string ShapeBytes(int index, std::string& name) {
  const int third = kShapeLines * 3 / 10;
  switch (index) {
    case 0:
      name = "1,000,000 random valid lines";
      return RandomValidLines(kShapeLines);
    case 1:
      name = "1,000,000 x All 0:00 24:00";
      return Repeated("Event All 0:00 24:00\n", kShapeLines);
    case 2:
      name = "300,000 forced, all-day, 300,000 below";
      return Repeated("Event All 0:00 0:01 F\n", third) + "Event All 0:00 24:00\n" +
             Repeated("Event All 12:00 13:00\n", third);
    case 3:
      name = "1,000,000 refused lines";
      return Repeated("Event Sunday 1:00 2:00\n", kShapeLines);
    case 4:
      name = "2,000,000 forced lines";
      return Repeated("Event All 0:00 0:01 F\n", 2 * kShapeLines);
    default:
      name = "500,000 near-miss lines";
      return Repeated("Evnt All 1:00 2:00\n", kShapeLines / 2);
  }
}

struct Usage {
  double seconds = -1;
  double most_mib = -1;
};

// The child's largest resident set since its exec, in MiB, read while it
// stops at its exit; negative when it can't be read.
double HighWaterMib(pid_t pid) {
  std::FILE* status = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (status == nullptr) return -1;
  char line[256];
  double kib = -1;
  while (std::fgets(line, sizeof line, status) != nullptr)
    if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
  std::fclose(status);
  return kib < 0 ? -1 : kib / 1024.0;
}

// Runs the traced child to its end: its exit status, and its largest resident
// set from the stop at its exit (a forked child starts as a copy of the
// benchmark, so the resident set of its whole life would count that too).
int FollowToExit(pid_t pid, double& most_mib) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;  // at the exec
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
  ptrace(PTRACE_CONT, pid, nullptr, nullptr);
  while (waitpid(pid, &status, 0) == pid) {
    if (WIFEXITED(status) || WIFSIGNALED(status)) return status;
    long signal = 0;
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      most_mib = HighWaterMib(pid);
    } else if (WIFSTOPPED(status)) {
      signal = WSTOPSIG(status);
    }
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(signal));
  }
  return -1;
}

// One run with its output to `output`, its time and largest resident set;
// negative when it failed or ended with a status above `highest_status`.
Usage RunMeasured(const std::vector<std::string>& command, const std::string& output,
                  int highest_status) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const double start = SteadySeconds();
  const pid_t pid = fork();
  if (pid < 0) return {};
  if (pid == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(127);
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  double most_mib = -1;
  const int status = FollowToExit(pid, most_mib);
  const double seconds = SteadySeconds() - start;
  if (status < 0 || !WIFEXITED(status) || WEXITSTATUS(status) > highest_status) return {};
  return {seconds, most_mib};
}

// The median time and the largest resident set of a few runs.
Usage MeasuredRuns(const std::vector<std::string>& command, const std::string& output,
                   int highest_status) {
  std::vector<double> times;
  double most = 0;
  for (int run = 0; run < kShapeRuns; ++run) {
    const Usage usage = RunMeasured(command, output, highest_status);
    if (usage.seconds < 0) return {};
    times.push_back(usage.seconds);
    most = std::max(most, usage.most_mib);
  }
  return {Median(times), most};
}

std::string GrepPath() {
  for (const char* path : {"/usr/bin/grep", "/bin/grep"})
    if (access(path, X_OK) == 0) return path;
  return "grep";
}

}  // namespace

std::vector<ShapeFigures> TimeReportShapes(const std::string& program, const std::string& folder) {
  std::vector<ShapeFigures> figures;
  const std::string file = folder + "/shape.evt";
  const std::string output = folder + "/printed";
  const char* const commands[] = {"--check", "--week"};
  const char* const mailers[] = {"classic", "xe"};
  for (int index = 0; index < kShapes; ++index) {
    ShapeFigures figure;
    if (WriteFile(file, ShapeBytes(index, figure.shape))) {
      // grep -c exits 1 when it counted no line.
      figure.grep = MeasuredRuns({GrepPath(), "-c", "Event", file}, output, 1).seconds;
      for (int command = 0; command < 2; ++command) {
        for (int mailer = 0; mailer < 2; ++mailer) {
          const Usage usage = MeasuredRuns(
              {program, commands[command], "--mailer", mailers[mailer], file}, output, 1);
          figure.seconds[command][mailer] = usage.seconds;
          figure.most_mib[command][mailer] = usage.most_mib;
        }
      }
    }
    figures.push_back(figure);
  }
  unlink(file.c_str());
  unlink(output.c_str());
  return figures;
}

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
