// Measurements of the event file and of scripted (piped) runs.
#pragma once

#include <sys/types.h>

#include <string>

namespace skedwiz::bench {

// Makes `path` an event file of `size` bytes: short lines for a small one, a
// sparse file (no data blocks, via ftruncate) for a large one. False on failure.
bool MakeEventFile(const std::string& path, off_t size);

// Median seconds of opening the event file, appending one line and closing it,
// through the program's own functions, over `repeats` rounds; the file is cut
// back to `size` between rounds (not timed). Negative on a failure.
double AppendSeconds(const std::string& path, off_t size, int repeats);

// Opens the event file, appends one line and closes it: the driver whose reads
// the benchmark traces. 0 on success.
int AppendOnce(const std::string& path);

struct ReadCount {
  long bytes = -1;  // -1: not known
  int calls = 0;
};

// The reads of the event file made by one AppendOnce, traced with strace by
// running `self --append-once path`.
ReadCount TraceAppendReads(const std::string& strace, const std::string& self,
                           const std::string& path);

// Seconds for one run of the program that adds `events` events from a pipe,
// its transcript going to /dev/null; negative when the run failed or the event
// file does not hold exactly that many lines.
double PipedSeconds(const std::string& program, const std::string& folder, int events);

}  // namespace skedwiz::bench
