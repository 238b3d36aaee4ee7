/*
 * Finds the strace program and turns the log it wrote into a list of call records. Each log line
 * is parsed on its own, and lines that lack the expected shape are skipped, so the result keeps
 * log order but may be shorter than the log.
 */
#include "strace_log.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace skedwiz::bench {
namespace {

// One line: "1797949492.723724 write(1, ""..., 3)  = 3", or with `-y`
// "1797949492.723724 write(1</dev/pts/3>, ""..., 3)  = 3".
bool ParseLine(const std::string& line, TracedCall& call) {
  const std::size_t open = line.find('(');
  const std::size_t space = line.find(' ');
  const std::size_t close = line.rfind(')');
  const std::size_t equals = close == std::string::npos ? close : line.find('=', close);
  if (open == std::string::npos || space == std::string::npos || equals == std::string::npos)
    return false;
  // The second half of a call split over two lines has no descriptor to read.
  if (line.find("resumed>") != std::string::npos) return false;
  call.time = std::strtod(line.c_str(), nullptr);
  call.fd = std::atoi(line.c_str() + open + 1);
  // In "write(1</dev/pts/3>," the character after the digits is "<", so path becomes "/dev/pts/3";
  // in "write(1," it is a comma and path stays empty.
  const std::size_t path_start = line.find_first_not_of("0123456789", open + 1);
  if (path_start != std::string::npos && line[path_start] == '<') {
    const std::size_t path_end = line.find('>', path_start);
    if (path_end != std::string::npos)
      call.path = line.substr(path_start + 1, path_end - path_start - 1);
  }
  call.result = std::strtol(line.c_str() + equals + 1, nullptr, 10);
  return true;
}

}  // namespace

std::string FindStrace() {
  const char* path = std::getenv("PATH");
  // The fallback applies only when PATH is unset.
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = folder + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<TracedCall> ReadTrace(const std::string& log_path) {
  std::vector<TracedCall> calls;
  // A log that cannot be opened yields an empty list, not an error.
  std::ifstream log(log_path);
  std::string line;
  while (std::getline(log, line)) {
    TracedCall call;
    if (ParseLine(line, call)) calls.push_back(call);
  }
  return calls;
}

}  // namespace skedwiz::bench
