// Measurements of the event file and of scripted (piped) runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace skedwiz::bench {

// Makes `path` an event file of `size` bytes ending in the same 1 KiB of short
// lines; a large one is sparse before that tail (made with ftruncate, no data
// blocks). False on failure.
bool MakeEventFile(const std::string& path, off_t size);

struct AppendTimes {
  double open = -1;   // median seconds of OpenEventFile alone
  double cycle = -1;  // median seconds of open, one appended line and close
};

// Opens the event file, appends one line and closes it, through the program's
// own functions, `repeats` times; the file is cut back to `size` between rounds
// (not timed). Negative times on a failure.
AppendTimes TimeAppends(const std::string& path, off_t size, int repeats);

struct ReadCount {
  long bytes = -1;  // -1: not known
  int calls = 0;
};

// Opens the event file and closes it: the driver whose reads at the open the
// benchmark traces. 0 on success.
int OpenOnce(const std::string& path);

// The reads of the event file made by one OpenOnce, traced with strace by
// running `self --open-once path`.
ReadCount TraceOpenReads(const std::string& strace, const std::string& self,
                         const std::string& path);

// Seconds for one run of the program that adds `events` events from a pipe,
// its transcript going to /dev/null; negative when the run failed or the event
// file does not hold exactly that many lines.
double PipedSeconds(const std::string& program, const std::string& folder, int events);

}  // namespace skedwiz::bench
