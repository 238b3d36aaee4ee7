// Runs the cases of a sweep on a few threads (each case starts and waits for
// its own program, so the waiting overlaps) and collects one problem text per
// case, empty when the case held. The test thread reports them.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/bytes.h"
#include "support/program_run.h"

namespace skedwiz::reliability {

inline constexpr unsigned kSweepThreads = 4;

template <typename Case, typename Check>
std::vector<std::string> RunSweep(const std::vector<Case>& cases, Check check,
                                  unsigned threads = kSweepThreads) {
  std::vector<std::string> problems(cases.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < cases.size(); i = next++) {
      try {
        problems[i] = check(cases[i]);
      } catch (const std::exception& error) {
        problems[i] = std::string("the check threw: ") + error.what();
      }
    }
  };
  std::vector<std::thread> workers;
  const unsigned count = std::max(1u, std::min<unsigned>(threads, cases.size()));
  for (unsigned i = 0; i < count; ++i) workers.emplace_back(work);
  for (std::thread& worker : workers) worker.join();
  return problems;
}

// Adds a problem to the list of one case; an empty one is none.
inline void Note(std::string& problems, const std::string& problem) {
  if (problem.empty()) return;
  if (!problems.empty()) problems += "; ";
  problems += problem;
}

// "exit status N" and the last line the run wrote, which says why when the
// program could not be started at all (127).
inline std::string ExitStatusNote(const testing::ProgramRun& run) {
  std::string_view output = run.output;
  while (output.ends_with('\n')) output.remove_suffix(1);
  const std::size_t start = output.rfind('\n');
  output.remove_prefix(start == std::string_view::npos ? 0 : start + 1);
  return "exit status " + std::to_string(run.exit_status) + " after " +
         testing::Shown(output.substr(0, 200));
}

// Notes a problem when the event file at `path` does not hold `expected`.
inline void CheckFileHolds(std::string& problems, const std::string& path,
                           const std::string& expected) {
  const std::string file = testing::ReadFileBytes(path);
  if (file != expected)
    Note(problems,
         "the event file holds " + testing::Shown(file) + ", not " + testing::Shown(expected));
}

}  // namespace skedwiz::reliability
