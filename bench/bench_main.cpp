// The performance benchmark of SKEDWIZ (make bench). It measures and prints;
// it asserts nothing.
//
//   skedwiz_bench [program] [--steps]
//
// runs the program (by default the one built beside it) through a scripted
// session on a pseudo-terminal and through pipes, drives the event file
// functions directly, and prints a table of figures, the references they are
// compared with and the targets. --steps also prints every step of the session.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "file_bench.h"
#include "least_renderer.h"
#include "mailer_bench.h"
#include "model_steps.h"
#include "screen_check.h"
#include "session_figures.h"
#include "strace_log.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"
#include "terminal_bench.h"

namespace skedwiz::bench {
namespace {

// Each figure rests on a median, so one disturbed round or run hardly moves the result. The two
// append counts are divided by each other, 2000 / 20 = 100 rounds per turn, and a remainder would
// be dropped.
constexpr int kEchoRounds = 5;
constexpr int kEchoLength = 100;  // typed after the 21-column prompt: wraps once
constexpr int kStartupRuns = 101;
constexpr int kAppendRepeats = 2000;
constexpr int kAppendChunks = 20;
constexpr off_t kSmallFile = 1024;
// The shift is done in off_t because 4 << 30 is 4294967296, more than a 32-bit int can hold.
constexpr off_t kLargeFile = off_t{4} << 30;
constexpr int kFewEvents = 1000;
constexpr int kManyEvents = 10000;
// Session::keys is built with the carriage return, and later code finds the Enter steps by
// comparing with it. The model session and piped scripts use the line feed instead, so the two
// must not be mixed up.
constexpr char kPtyEnter = '\r';
constexpr char kPipeEnter = '\n';

// kUnknown stands for a figure that could not be measured and prints "n/a"; kNoTarget marks a row
// shown for information and prints nothing.
enum class Met { kYes, kNo, kUnknown, kNoTarget };

struct Row {
  std::string figure;
  std::string measured;
  std::string reference;
  std::string target;
  Met met = Met::kUnknown;
};

struct Options {
  std::string program = SKEDWIZ_PROGRAM;
  bool steps = false;
};

// Every argument arrives as a double, so the format may hold only floating-point conversions such
// as %.2f; %d or %s would be undefined behaviour. Arguments the format does not use are ignored,
// and text beyond 127 characters is cut.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
  char text[128];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// The caller has already worked out `met` by the time this runs, even from failed measurements.
// Testing `known` first keeps a ratio of two failure values, such as -1 / -1 = 1, from showing up
// as a target met.
Met Check(bool known, bool met) {
  if (!known) return Met::kUnknown;
  return met ? Met::kYes : Met::kNo;
}

const char* MetText(Met met) {
  switch (met) {
    case Met::kYes:
      return "yes";
    case Met::kNo:
      return "NO";
    case Met::kUnknown:
      return "n/a";
    case Met::kNoTarget:
      return "";
  }
  // Reached only by a value outside the enumerators, which the switch lets through.
  return "n/a";
}

// The widths are minimums: a longer cell is printed whole and pushes the rest of its row to the
// right.
void PrintTable(const std::vector<Row>& rows) {
  std::printf("%-40s %-24s %-26s %-18s %s\n", "figure", "measured", "reference (ratio)", "target",
              "met");
  std::printf("%s\n", std::string(114, '-').c_str());
  for (const Row& row : rows) {
    std::printf("%-40s %-24s %-26s %-18s %s\n", row.figure.c_str(), row.measured.c_str(),
                row.reference.c_str(), row.target.c_str(), MetText(row.met));
  }
}

// Gives the path that TraceOpenReads needs to start this same binary again under strace. With the
// error_code overload a failed lookup yields an empty path instead of an exception.
std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// Step 0 is what appears before any key, so step n belongs to keys[n - 1]. The step must not
// exceed the number of keys.
std::string KeyName(const std::string& keys, std::size_t step) {
  if (step == 0) return "start";
  const char key = keys[step - 1];
  if (key == kPtyEnter) return "Enter";
  return std::string("'") + key + "'";
}

// The session: the program's bytes and writes against the least.

struct Session {
  // The keys as typed on the pseudo-terminal, with '\r' for Enter.
  std::string keys;
  std::vector<ModelStep> model;
  // Holds one string per model step, at the same index.
  std::vector<std::string> least;
  SessionRun run;
  // The step after which the terminal first differs from the model, or -1 for none. It is also -1
  // before any comparison, so a reader must first check that one was made.
  int least_mismatch = -1;
  int program_mismatch = -1;
};

long Total(const std::vector<long>& values) {
  long total = 0;
  for (long value : values) total += value;
  return total;
}

long LeastTotal(const Session& session) {
  long total = 0;
  for (const std::string& bytes : session.least) total += static_cast<long>(bytes.size());
  return total;
}

// The program's output is paired with the model and the least output purely by step index. Code
// that pairs them asks here first, because a run with a step too few or too many would compare
// unrelated steps or read past the end.
bool StepsAgree(const Session& session) {
  return !session.model.empty() && session.run.started &&
         session.run.received.size() == session.model.size();
}

void AddTotals(const Session& session, std::vector<Row>& rows) {
  const bool agree = StepsAgree(session);
  const long total = Total(session.run.bytes);
  const long least = LeastTotal(session);
  // With nothing to divide by, the ratio becomes 0, which would pass the target; the check below
  // therefore also demands least > 0. With a least of 2000 bytes, 2090 gives 1.045 and passes,
  // while 2110 gives 1.055 and does not.
  const double ratio = least > 0 ? static_cast<double>(total) / static_cast<double>(least) : 0;
  rows.push_back({"session bytes written", std::to_string(total),
                  std::to_string(least) + Format(" least (%.3fx)", ratio), "<= 1.05x least",
                  Check(agree && least > 0, ratio <= 1.05)});
  // Write calls can be counted only from a trace, so without one the row says so and no verdict is
  // given.
  if (!session.run.traced) {
    rows.push_back({"session write calls", "n/a (no strace)", "", "1 per step", Met::kUnknown});
    return;
  }
  const int steps = static_cast<int>(session.run.writes.size());
  int writes = 0;
  int most = 0;
  for (int count : session.run.writes) {
    writes += count;
    most = std::max(most, count);
  }
  // The total alone would not do: steps with 2, 0 and 1 writes add up to 3 for 3 steps, yet one
  // step wrote twice. The maximum catches that, and a step with no write is accepted.
  rows.push_back({"session write calls (max per step)",
                  std::to_string(writes) + " (" + std::to_string(most) + ")",
                  std::to_string(steps) + " steps", "1 per step",
                  Check(agree, writes <= steps && most <= 1)});
}

void AddTypedKeys(const Session& session, std::vector<Row>& rows) {
  std::vector<double> bytes;
  std::vector<double> least;
  std::vector<double> writes;
  // Starts at 1 because no key was typed before step 0.
  for (std::size_t step = 1; step < session.run.bytes.size() && step <= session.keys.size();
       ++step) {
    // Enter is left out since it moves to another line and may scroll; AddEnters measures those
    // steps on their own.
    if (session.keys[step - 1] == kPtyEnter) continue;
    bytes.push_back(static_cast<double>(session.run.bytes[step]));
    writes.push_back(session.run.writes[step]);
    if (step < session.least.size())
      least.push_back(static_cast<double>(session.least[step].size()));
  }
  // A session without a single typed character must end as "n/a" and not as a target met.
  const bool agree = StepsAgree(session) && !bytes.empty();
  rows.push_back({"bytes per typed key (median / max)",
                  Format("%.0f / %.0f", Median(bytes), Maximum(bytes)),
                  Format("%.0f / %.0f least", Median(least), Maximum(least)), "1",
                  Check(agree, Maximum(bytes) <= 1)});
  rows.push_back({"writes per typed key (median / max)",
                  session.run.traced ? Format("%.0f / %.0f", Median(writes), Maximum(writes))
                                     : "n/a (no strace)",
                  "", "1", Check(agree && session.run.traced, Maximum(writes) <= 1)});
}

// Called once for Enters that scroll and once for those that do not, because the two need
// different bytes and one median over both would hide that.
void AddEnters(const Session& session, bool scrolling, std::vector<Row>& rows) {
  std::vector<double> bytes;
  std::vector<double> least;
  // The step numbers come from the model and index the program's output below, so both need the
  // same number of steps. Otherwise the lists stay empty and the row reads "n/a".
  if (StepsAgree(session)) {
    for (const EnterStep& enter : PlainEnterSteps(session.model, session.keys, kPtyEnter)) {
      if (enter.scrolls != scrolling) continue;
      const double line_ends = enter.line_ends;
      // Divided by the line ends of the step, so that an Enter ending several lines compares with
      // one ending a single line: 4 bytes before the text over 2 line ends count as 2.0.
      bytes.push_back(static_cast<double>(BytesBeforeText(session.run.received[enter.step])) /
                      line_ends);
      least.push_back(static_cast<double>(BytesBeforeText(session.least[enter.step])) / line_ends);
    }
  }
  const std::string name =
      scrolling ? "bytes per line end, Enter scrolling" : "bytes per line end, Enter not scrolling";
  // The number in brackets is how many Enter steps stand behind the median.
  rows.push_back({name + " (" + std::to_string(bytes.size()) + ")",
                  Format("%.1f / %.1f", Median(bytes), Maximum(bytes)),
                  Format("%.1f / %.1f least", Median(least), Maximum(least)), "<= 2",
                  Check(!bytes.empty(), Maximum(bytes) <= 2)});
}

void AddScreenChecks(const Session& session, std::vector<Row>& rows) {
  auto text = [&](int mismatch) {
    return mismatch < 0 ? std::string("every step")
                        : "differs after step " + std::to_string(mismatch) + " (" +
                              KeyName(session.keys, static_cast<std::size_t>(mismatch)) + ")";
  };
  // program_mismatch is still -1 when no comparison took place, so agreement of the steps is
  // checked before "every step" is printed.
  rows.push_back({"terminal shows the model (program)",
                  StepsAgree(session) ? text(session.program_mismatch) : "n/a", "", "every step",
                  Check(StepsAgree(session), session.program_mismatch < 0)});
  // This row tests the reference itself: a least output that did not reproduce the model would
  // make the byte comparisons meaningless. It needs no program run, only a model.
  rows.push_back({"terminal shows the model (least)", text(session.least_mismatch), "",
                  "every step", Check(!session.model.empty(), session.least_mismatch < 0)});
}

// The bytes shown escaped, cut after `limit` of them.
std::string Cut(const std::string& bytes, std::size_t limit) {
  if (bytes.size() <= limit) return testing::Shown(bytes);
  return testing::Shown(bytes.substr(0, limit)) + "...";
}

void PrintSteps(const Session& session, bool all) {
  if (!StepsAgree(session)) return;
  std::vector<std::size_t> order(session.model.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto excess = [&](std::size_t i) {
    // Subtracted as signed numbers, because a step may take fewer bytes than its reference and an
    // unsigned result would wrap to a huge excess.
    return session.run.bytes[i] - static_cast<long>(session.least[i].size());
  };
  if (!all) {
    // Sorting indexes keeps the step numbers for printing, and the stable sort leaves equal steps
    // in session order. Excesses of 5, 9, 9 and 0 list steps 1, 2 and 0.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return excess(a) > excess(b); });
    order.resize(std::min<std::size_t>(3, order.size()));
    std::printf("\nSteps furthest above the least:\n");
  } else {
    std::printf("\nEvery step (program bytes / writes, least bytes):\n");
  }
  // The short listing is cut at 200 bytes to stay readable; with --steps up to 4000 bytes of each
  // step are shown.
  const std::size_t limit = all ? 4000 : 200;
  for (std::size_t i : order) {
    std::printf("  step %zu (%s): %ld bytes, %d writes; least %zu\n", i,
                KeyName(session.keys, i).c_str(), session.run.bytes[i], session.run.writes[i],
                session.least[i].size());
    std::printf("    program: %s\n", Cut(session.run.received[i], limit).c_str());
    std::printf("    least:   %s\n", Cut(session.least[i], limit).c_str());
  }
}

Session MeasureSession(const Options& options, const std::string& folder,
                       const std::string& strace) {
  Session session;
  const std::string answer = folder + "/";
  // The folder answer, one event down the calling branch, write it, no other.
  const std::vector<testing::Question> questions =
      testing::SessionQuestions(answer, testing::CallingEvents(1));
  session.keys = testing::Typed(questions, std::string(1, kPtyEnter));
  // The road of one event into an existing event file, the same empty one for
  // both runs (a file the run creates gets a note under the preview).
  const std::string event_file = answer + "binkley.evt";
  testing::WriteFileBytes(event_file, "");
  // The model gets the same answers as the program and differs only in the Enter character, so
  // step i means the same key in both.
  session.model = RunModelSession(testing::Typed(questions, std::string(1, kPipeEnter)));
  session.least = LeastOutput(session.model);
  session.least_mismatch = FirstMismatch(session.model, session.least);
  // Emptied again so that the program starts from the same file as the model did.
  testing::WriteFileBytes(event_file, "");
  session.run = RunSession(options.program, folder, session.keys, strace);
  // Where tracing is not allowed, the terminal's bytes still tell most of it.
  if (!session.run.started && !strace.empty()) {
    // The failed attempt may have touched the file, so the second run gets a fresh one too.
    testing::WriteFileBytes(event_file, "");
    session.run = RunSession(options.program, folder, session.keys, "");
  }
  // Left at -1 when the steps do not pair up; AddScreenChecks then prints "n/a".
  if (StepsAgree(session))
    session.program_mismatch = FirstMismatch(session.model, session.run.received);
  return session;
}

// Latency and start-up against their floors.

void AddLatency(const Options& options, const std::string& folder, std::vector<Row>& rows) {
  const std::vector<double> program =
      EchoLatencies({options.program}, folder, kFolderPrompt, kEchoRounds, kEchoLength);
  // The floor program prints "ready" once its terminal is in raw mode. Keys sent earlier could be
  // echoed by the terminal driver and not by the program.
  const std::vector<double> floor =
      EchoLatencies({BENCH_ECHO}, folder, "ready", kEchoRounds, kEchoLength);
  // Quantile gives 0 for no values, so a failed floor run would divide by zero. The resulting
  // ratio of 0 is kept from passing by the check for empty lists.
  const double ratio = Median(floor) > 0 ? Median(program) / Median(floor) : 0;
  const double ratio99 =
      Quantile(floor, 0.99) > 0 ? Quantile(program, 0.99) / Quantile(floor, 0.99) : 0;
  // Only the ratio of the medians decides, for example 30 us over 25 us = 1.20x; the p99 ratio is
  // printed but not judged.
  rows.push_back(
      {"key-to-echo us (median / p99, " + std::to_string(program.size()) + " keys)",
       Format("%.0f / %.0f", Median(program) * 1e6, Quantile(program, 0.99) * 1e6),
       Format("%.0f / %.0f (%.2fx", Median(floor) * 1e6, Quantile(floor, 0.99) * 1e6, ratio) +
           Format(" / %.2fx)", ratio99),
       "<= 1.5x floor", Check(!program.empty() && !floor.empty(), ratio <= 1.5)});
}

void AddStartup(const Options& options, const std::string& folder, std::vector<Row>& rows) {
  std::vector<double> program;
  std::vector<double> floor;
  // Program and floor alternate, so a change in the machine's load during the runs affects both
  // medians alike.
  for (int run = 0; run < kStartupRuns; ++run) {
    program.push_back(StartupSeconds({options.program}, folder, kFolderPrompt));
    floor.push_back(StartupSeconds({BENCH_LINE}, folder, kFolderPrompt));
  }
  // One time that is not above zero makes the whole row "n/a". Both lists must hold at least one
  // value, since the result of min_element is dereferenced.
  const bool known = *std::min_element(program.begin(), program.end()) > 0 &&
                     *std::min_element(floor.begin(), floor.end()) > 0;
  const double ratio = Median(program) / Median(floor);
  rows.push_back({"start-up to folder prompt ms (median)", Format("%.2f", Median(program) * 1e3),
                  Format("%.2f (%.2fx)", Median(floor) * 1e3, ratio), "<= 2x trivial",
                  Check(known, ratio <= 2)});
}

// The event file.

// The two files take turns in short runs, so neither gains from going first.
std::pair<AppendTimes, AppendTimes> TimeBothFiles(const std::string& small,
                                                  const std::string& large) {
  // Index 0 is the small file and index 1 the large one, here and in the loops below.
  std::vector<double> opens[2];
  std::vector<double> cycles[2];
  for (int chunk = 0; chunk < kAppendChunks; ++chunk) {
    const AppendTimes times[2] = {TimeAppends(small, kSmallFile, kAppendRepeats / kAppendChunks),
                                  TimeAppends(large, kLargeFile, kAppendRepeats / kAppendChunks)};
    for (int file = 0; file < 2; ++file) {
      // An empty result holds the default times of -1, which the caller's check turns into "n/a".
      if (times[file].open < 0) return {};
      opens[file].push_back(times[file].open);
      cycles[file].push_back(times[file].cycle);
    }
  }
  // A median of the 20 chunk medians, so a chunk slowed by other work on the machine has little
  // weight.
  return {{Median(opens[0]), Median(cycles[0])}, {Median(opens[1]), Median(cycles[1])}};
}

void AddEventFile(const std::string& folder, const std::string& strace, std::vector<Row>& rows) {
  const std::string small = folder + "/small.evt";
  const std::string large = folder + "/large.evt";
  // The large file is not attempted when the small one could not be made.
  const bool made = MakeEventFile(small, kSmallFile) && MakeEventFile(large, kLargeFile);
  const auto [small_times, large_times] =
      made ? TimeBothFiles(small, large) : std::pair<AppendTimes, AppendTimes>{};
  const double open_ratio = large_times.open / small_times.open;
  // After a failure both times are -1 and their ratio is a harmless-looking 1.00, so the check
  // asks for times above zero.
  rows.push_back({"event file open us (1 KiB / 4 GiB)",
                  Format("%.1f / %.1f", small_times.open * 1e6, large_times.open * 1e6),
                  Format("ratio %.2f", open_ratio), "ratio <= 1.5",
                  Check(small_times.open > 0 && large_times.open > 0, open_ratio <= 1.5)});
  rows.push_back({"open+append+close us (1 KiB / 4 GiB)",
                  Format("%.1f / %.1f", small_times.cycle * 1e6, large_times.cycle * 1e6),
                  Format("ratio %.2f", large_times.cycle / small_times.cycle), "", Met::kNoTarget});
  // Counted apart from the timing above, in a traced child process, because tracing would slow the
  // opens being timed.
  const ReadCount small_reads = TraceOpenReads(strace, SelfPath(), small);
  const ReadCount large_reads = TraceOpenReads(strace, SelfPath(), large);
  // A count of 0 bytes is a real result here; only -1 means not known.
  const bool known = made && small_reads.bytes >= 0 && large_reads.bytes >= 0;
  rows.push_back(
      {"bytes read at open (1 KiB / 4 GiB)",
       known ? std::to_string(small_reads.bytes) + " / " + std::to_string(large_reads.bytes)
             : "n/a",
       known ? std::to_string(small_reads.calls) + " / " + std::to_string(large_reads.calls) +
                   " read calls"
             : "",
       "<= 128", Check(known, small_reads.bytes <= 128 && large_reads.bytes <= 128)});
  unlink(small.c_str());
  unlink(large.c_str());
}

// Piped runs.

void AddPiped(const Options& options, const std::string& folder, std::vector<Row>& rows) {
  const double few = PipedSeconds(options.program, folder, kFewEvents);
  const double many = PipedSeconds(options.program, folder, kManyEvents);
  // Ten times the events may take up to twelve times as long: 0.5 s and 5.5 s give 11x and pass,
  // while quadratic growth would come near 100x.
  const double ratio = many / few;
  rows.push_back({"piped events per second (1,000 / 10,000)",
                  Format("%.0f / %.0f", kFewEvents / few, kManyEvents / many),
                  Format("%.3f s / %.3f s (%.2fx)", few, many, ratio), "10,000 <= 12x 1,000",
                  Check(few > 0 && many > 0, ratio <= 12)});
}

// The commands that read event files, beside grep as the floor.
void AddMailerCommands(const Options& options, const std::string& folder, std::vector<Row>& rows) {
  const MailerTimes times = TimeMailerCommands(options.program, folder);
  // A hundred times the lines may take 120 times as long, which leaves room for slightly more than
  // linear growth.
  const double ratio = times.check_many / times.check_few;
  rows.push_back(
      {"--check ms (10,000 / 1,000,000 lines)",
       Format("%.1f / %.0f", times.check_few * 1e3, times.check_many * 1e3),
       Format("grep %.1f / %.0f ms (%.0fx)", times.grep_few * 1e3, times.grep_many * 1e3, ratio),
       "1,000,000 <= 120x 10,000",
       Check(times.check_few > 0 && times.check_many > 0, ratio <= 120)});
  // The times are in seconds, so the limit of 1 in the check is the 1000 ms shown as the target.
  rows.push_back({"--check / --week ms (10,000 whole-week)",
                  Format("%.1f / %.1f", times.shadow_check * 1e3, times.shadow_week * 1e3),
                  Format("--check mixed %.1f ms", times.check_few * 1e3), "< 1000 ms",
                  Check(times.shadow_check > 0 && times.shadow_week > 0,
                        times.shadow_check < 1 && times.shadow_week < 1)});
  const double flat = times.wizard_large / times.wizard_small;
  // The verdict compares only the smallest and largest file; the 1 MiB time is shown without being
  // checked.
  rows.push_back({"one piped event ms (1 KiB / 1 MiB / 4 GiB)",
                  Format("%.2f / %.2f / %.2f", times.wizard_small * 1e3, times.wizard_limit * 1e3,
                         times.wizard_large * 1e3),
                  Format("ratio 4 GiB %.2f", flat), "ratio <= 1.5",
                  Check(times.wizard_small > 0 && times.wizard_large > 0, flat <= 1.5)});
}

// The reports on large files of each shape: within 50x grep on the same file,
// in at most 16 MiB, for both commands and both readings.
constexpr double kMostTimesGrep = 50;
constexpr double kMostMib = 16;

void AddReportShapes(const Options& options, const std::string& folder, std::vector<Row>& rows) {
  // The order must match the first index of `seconds` and `most_mib`. Their second index is 0 for
  // the classic reading and 1 for XE.
  const char* const commands[] = {"--check", "--week"};
  for (const ShapeFigures& shape : TimeReportShapes(options.program, folder)) {
    for (int command = 0; command < 2; ++command) {
      const double* seconds = shape.seconds[command];
      const double* mib = shape.most_mib[command];
      // One missing time makes both ratios 0 and the row "n/a", so the division never uses a
      // failed figure.
      const bool known = shape.grep > 0 && seconds[0] > 0 && seconds[1] > 0;
      const double classic = known ? seconds[0] / shape.grep : 0;
      const double xe = known ? seconds[1] / shape.grep : 0;
      rows.push_back({std::string(commands[command]) + " " + shape.shape,
                      Format("%.0f / %.0f ms", seconds[0] * 1e3, seconds[1] * 1e3),
                      Format("grep %.1f ms (%.0fx / %.0fx)", shape.grep * 1e3, classic, xe),
                      "<= 50x grep",
                      Check(known, classic <= kMostTimesGrep && xe <= kMostTimesGrep)});
      // Judged on its own figures, so memory can have a verdict even when a time is missing. The
      // indented label ties it to the row above.
      rows.push_back({"  max RSS MiB (classic / XE)", Format("%.1f / %.1f", mib[0], mib[1]), "",
                      "<= 16 MiB",
                      Check(mib[0] > 0 && mib[1] > 0, mib[0] <= kMostMib && mib[1] <= kMostMib)});
    }
  }
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--steps") {
      options.steps = true;
    } else {
      // Any argument other than --steps is a program path, and the last one wins. It is made
      // absolute while the working directory is still the one the caller meant.
      options.program = std::filesystem::absolute(arg).string();
    }
  }
  return options;
}

int RunBench(const Options& options) {
  // `folder` refers into this object, so it has to live until the last measurement is done.
  const testing::TempFolder temporary("skedwiz-bench");
  const std::string& folder = temporary.path();
  const std::string strace = FindStrace();
  std::printf("SKEDWIZ benchmark: %s%s\n\n", options.program.c_str(),
              strace.empty() ? " (strace not found: write calls and reads not counted)" : "");
  // Shows the heading before the long measurements start, and leaves no buffered text that a
  // forked child could print a second time.
  std::fflush(stdout);
  const Session session = MeasureSession(options, folder, strace);
  std::vector<Row> rows;
  // The order of these calls is the order of the table. Those given the session only evaluate what
  // is already recorded; the others run their own measurements.
  AddTotals(session, rows);
  AddTypedKeys(session, rows);
  AddEnters(session, false, rows);
  AddEnters(session, true, rows);
  AddScreenChecks(session, rows);
  AddLatency(options, folder, rows);
  AddStartup(options, folder, rows);
  AddEventFile(folder, strace, rows);
  AddPiped(options, folder, rows);
  AddMailerCommands(options, folder, rows);
  AddReportShapes(options, folder, rows);
  std::printf(
      "Session: %zu keys, %zu steps (folder, one event down the calling branch, four "
      "errorlevels,\none extension, write it, no other event); program exit status %d\n\n",
      session.keys.size(), session.model.size(), session.run.exit_status);
  PrintTable(rows);
  PrintSteps(session, options.steps);
  // A missed target shows as "NO" in the table and does not change the exit status.
  return 0;
}

}  // namespace
}  // namespace skedwiz::bench

int main(int argc, char** argv) {
  // The way in for the child that TraceOpenReads starts under strace. It has to come before
  // ParseOptions, which would take --open-once for a program path.
  if (argc == 3 && std::string(argv[1]) == "--open-once") {
    return skedwiz::bench::OpenOnce(argv[2]);
  }
  // Writing to a program that has already ended then fails with an error instead of killing the
  // benchmark.
  signal(SIGPIPE, SIG_IGN);
  return skedwiz::bench::RunBench(skedwiz::bench::ParseOptions(argc, argv));
}
