// Helpers for the event file tests: a forked child for what must not touch the
// test process itself (a resource limit, another user id, a private mount table,
// a lock held by another process), and views of descriptors and folders.
#pragma once

#include <sys/types.h>

#include <map>
#include <string>

namespace skedwiz::testing {

struct ChildPipe {
  pid_t pid;
  int fd;  // the child writes its report here; the parent reads it
};

ChildPipe ForkWithPipe();
[[noreturn]] void FinishChild(int fd, const std::string& report);
// Reads the child's report until it ends and reaps the child. A child that did
// not finish normally reports how it ended instead; one that runs past a generous
// deadline is killed.
std::string CollectChildReport(const ChildPipe& child);

// Runs `body` (returning the report text) in a forked child and returns its report.
template <typename Body>
std::string RunInChild(Body body) {
  const ChildPipe child = ForkWithPipe();
  if (child.pid == 0) {
    std::string report;
    try {
      report = body();
    } catch (...) {
      report = "the child threw";
    }
    FinishChild(child.fd, report);
  }
  return CollectChildReport(child);
}

// Waits until `fd` has something to read or its writer is gone; false when
// `timeout_ms` passed first.
bool WaitReadable(int fd, int timeout_ms);

// How many descriptors this process has open.
int OpenDescriptorCount();

// Every entry of a folder by name: a regular file's bytes, "<folder>" for a
// folder, "<other>" for anything else.
std::map<std::string, std::string> FolderContents(const std::string& path);

}  // namespace skedwiz::testing
