/*
 * Builds event files of a chosen size, times and traces the program's own open, append and close
 * functions on them, and times whole scripted runs. TimeAppends expects a file from MakeEventFile
 * and must be given the same size, since it cuts the file back to it. TraceOpenReads starts the
 * benchmark again under strace, where main hands over to OpenOnce. Failed measurements come back
 * as false, a nonzero status or negative numbers.
 */
#include "file_bench.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clock.h"
#include "driver/event_file.h"
#include "strace_log.h"
#include "support/bytes.h"
#include "support/program_run.h"
#include "support/session_script.h"

namespace skedwiz::bench {
namespace {

// The session script's calling event's line as the main flow hands it to the
// writer: without its line end.
std::string SampleLineText() {
  std::string line = testing::CallingEvent().line;
  // Drops the two-byte line end; the line must have at least two characters or the unsigned size
  // would wrap.
  line.resize(line.size() - 2);
  return line;
}

constexpr off_t kTailBytes = 1024;

std::string ShortLines(off_t size) {
  const std::string line = "Event All 00:00 01:00      B      \r\n";
  std::string bytes;
  while (static_cast<off_t>(bytes.size()) < size) bytes += line;
  // Cuts the last line to hit the size exactly: 29 lines of 36 bytes make 1044, cut to 1024.
  bytes.resize(static_cast<std::size_t>(size));
  return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A write of 0 bytes also counts as failure, so the loop cannot spin forever.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool MakeEventFile(const std::string& path, off_t size) {
  const off_t tail_size = std::min<off_t>(size, kTailBytes);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return false;
  // The file is first extended as a hole and the tail written behind it. For 1024 bytes the hole
  // is empty.
  const bool ok = ftruncate(fd, size - tail_size) == 0 &&
                  lseek(fd, size - tail_size, SEEK_SET) == size - tail_size &&
                  WriteAll(fd, ShortLines(tail_size));
  close(fd);
  return ok;
}

AppendTimes TimeAppends(const std::string& path, off_t size, int repeats) {
  const std::string line = SampleLineText();
  std::vector<double> opens;
  std::vector<double> cycles;
  EventFile event_file;
  for (int i = 0; i < repeats; ++i) {
    const double start = SteadySeconds();
    try {
      OpenEventFile(event_file, path);
      // Taken from the same start as the cycle, so the cycle time includes the open.
      opens.push_back(SteadySeconds() - start);
      WriteEventLine(event_file, line);
      CloseEventFile(event_file);
    } catch (const RunError&) {
      return {};
    }
    cycles.push_back(SteadySeconds() - start);
    // Without this the file would grow by a line each round and later opens would meet a different
    // size.
    if (truncate(path.c_str(), size) != 0) return {};
  }
  return {Median(opens), Median(cycles)};
}

int OpenOnce(const std::string& path) {
  EventFile event_file;
  try {
    OpenEventFile(event_file, path);
    CloseEventFile(event_file);
  } catch (const RunError&) {
    return 1;
  }
  return 0;
}

ReadCount TraceOpenReads(const std::string& strace, const std::string& self,
                         const std::string& path) {
  ReadCount count;
  if (strace.empty()) return count;
  const std::string log_path = path + ".trace";
  const testing::ProgramRun run = testing::RunToEnd(
      {}, "",
      {strace, "-qq", "-o", log_path, "-ttt", "-e", "trace=read,pread64,readv,preadv,preadv2", "-P",
       path, self, "--open-once", path});
  if (!run.ended || run.exit_status != 0) return count;
  // Set only after a successful trace, so 0 means that nothing was read and -1 that nothing is
  // known.
  count.bytes = 0;
  for (const TracedCall& call : ReadTrace(log_path)) {
    ++count.calls;
    // A failed read counts as a call but adds no bytes.
    if (call.result > 0) count.bytes += call.result;
  }
  unlink(log_path.c_str());
  return count;
}

double PipedSeconds(const std::string& program, const std::string& folder, int events) {
  const std::string event_file = folder + "/binkley.evt";
  // Lines left by an earlier run would spoil the count checked at the end.
  unlink(event_file.c_str());
  const std::string script =
      testing::Typed(testing::SessionQuestions(folder + "/", testing::CallingEvents(events)));
  const double start = SteadySeconds();
  const testing::ProgramRun run =
      testing::RunToEnd(testing::ProgramOptions{folder, {}, "/dev/null"}, script, {program});
  const double seconds = SteadySeconds() - start;
  if (!run.ended || run.exit_status != 0 ||
      testing::CountOf(testing::ReadFileBytes(event_file), "\r\n") != events)
    return -1;
  return seconds;
}

}  // namespace skedwiz::bench
