// System call traces, taken with strace, of the program's writes and reads.
#pragma once

#include <string>
#include <vector>

namespace skedwiz::bench {

struct TracedCall {
  double time = 0;  // wall-clock seconds at the call
  int fd = -1;
  std::string path;  // what the descriptor names, when traced with `strace -y`
  long result = -1;  // bytes moved, or -1
};

// The path of strace, or empty when it is not installed.
std::string FindStrace();

// The calls of a log written with `strace -ttt -o`.
std::vector<TracedCall> ReadTrace(const std::string& log_path);

}  // namespace skedwiz::bench
