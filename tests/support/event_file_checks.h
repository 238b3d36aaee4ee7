// Helpers for the event file tests: a forked child for what must not touch the
// test process itself (a resource limit, another user id, a private mount table),
// the locks other programs take, one held by another process, and views of
// descriptors and folders.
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

// The locks other programs take on a file: a record lock for writing or for
// reading (fcntl), a whole-file lock exclusive or shared (flock).
enum class LockKind { kRecordWrite, kRecordRead, kWholeFileExclusive, kWholeFileShared };
inline constexpr LockKind kLockKinds[] = {LockKind::kRecordWrite, LockKind::kRecordRead,
                                          LockKind::kWholeFileExclusive,
                                          LockKind::kWholeFileShared};
// A name for test names and messages, such as "RecordWriteLock".
const char* LockKindName(LockKind kind);
// Takes a lock of `kind` on the whole of the open `fd` without waiting; false
// when it is refused.
bool TakeLock(int fd, LockKind kind);

// Another process that holds a lock of `kind` on the file at `path` until
// released (at the latest when the holder goes).
class LockHolder {
 public:
  LockHolder(const std::string& path, LockKind kind);
  ~LockHolder() { Release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  // False when the other process could not take the lock.
  bool locked() const { return locked_; }
  // The process that holds the lock; -1 once released.
  pid_t pid() const { return pid_; }
  void Release();

 private:
  pid_t pid_ = -1;
  int release_fd_ = -1;
  bool locked_ = false;
};

// `length` bytes of older event lines, 40 bytes to a line, no 0x1A among them.
std::string OldText(std::size_t length);

// How many descriptors this process has open.
int OpenDescriptorCount();

// Every entry of a folder by name: a regular file's bytes, "<folder>" for a
// folder, "<other>" for anything else.
std::map<std::string, std::string> FolderContents(const std::string& path);

}  // namespace skedwiz::testing
