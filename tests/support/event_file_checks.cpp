/*
 * Gives tests child processes that report back, locks held by another process, and snapshots of
 * folders and descriptors. ForkWithPipe splits the test in two: the child ends in FinishChild,
 * while the parent gathers its text with CollectChildReport. LockHolder forks a child of its own,
 * which takes a lock, answers with one byte and keeps the lock until Release closes a second pipe.
 * Both protocols rely on a pipe reading as ended once its last write end is closed, so each side
 * closes the ends it does not use.
 */
#include "support/event_file_checks.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "support/program_run.h"

namespace skedwiz::testing {
namespace {

std::string HowTheChildEnded(int status) {
  if (WIFSIGNALED(status)) return "the child ended by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    return "the child exited with status " + std::to_string(WEXITSTATUS(status));
  return "";
}

// In the lock holder's child: takes the lock, says whether it has it, and holds
// it until the release pipe closes.
[[noreturn]] void HoldLock(const std::string& path, LockKind kind, int ready_fd, int release_fd) {
  // The child opens the file itself: a record lock belongs to the process and a flock lock to the
  // open file, so either one conflicts with the test's own. A record write lock also needs a
  // descriptor open for writing.
  const int fd = open(path.c_str(), O_RDWR);
  const char answer = fd >= 0 && TakeLock(fd, kind) ? 'L' : 'F';
  if (write(ready_fd, &answer, 1) != 1) _exit(1);
  char byte;
  for (;;) {
    // Nothing is ever sent here; the read returns 0 when the last write end closes, which also
    // happens if the test process dies. Exiting then drops the lock.
    const ssize_t n = read(release_fd, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  _exit(0);
}

}  // namespace

// Returns in both processes: the child gets pid 0 and the write end, the parent gets the child's
// pid and the read end.
ChildPipe ForkWithPipe() {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    close(fds[0]);
    return {0, fds[1]};
  }
  // If the parent kept this write end, CollectChildReport would never see the end of the report.
  close(fds[1]);
  return {pid, fds[0]};
}

// Leaves by _exit, so the forked copy of the test runs no destructors or exit handlers. A report
// that cannot be written gives status 3, which the parent sees as a failure.
void FinishChild(int fd, const std::string& report) {
  std::size_t sent = 0;
  while (sent < report.size()) {
    const ssize_t n = write(fd, report.data() + sent, report.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(3);
    sent += static_cast<std::size_t>(n);
  }
  _exit(0);
}

std::string CollectChildReport(const ChildPipe& child) {
  // One deadline covers the whole report, so a child that trickles out bytes cannot extend it.
  const auto deadline = std::chrono::steady_clock::now() + kProgramDeadline;
  std::string report;
  for (;;) {
    if (!WaitReadable(child.fd, MillisecondsUntil(deadline))) {
      kill(child.pid, SIGKILL);
      report = "the child ran past its deadline";
      break;
    }
    char chunk[4096];
    const ssize_t n = read(child.fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    report.append(chunk, static_cast<std::size_t>(n));
  }
  close(child.fd);
  int status = 0;
  while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  const std::string ended = HowTheChildEnded(status);
  // An abnormal end takes the place of the text: a child that wrote "x" and then exited with 3
  // yields "the child exited with status 3".
  return ended.empty() ? report : ended;
}

bool WaitReadable(int fd, int timeout_ms) {
  pollfd waited{fd, POLLIN, 0};
  for (;;) {
    const int ready = poll(&waited, 1, timeout_ms);
    if (ready < 0 && errno == EINTR) continue;
    // A hang-up counts as ready too, so the caller goes on to read and finds the end.
    return ready > 0;
  }
}

const char* LockKindName(LockKind kind) {
  // In the order of the enum.
  static constexpr const char* kNames[] = {"RecordWriteLock", "RecordReadLock",
                                           "WholeFileExclusiveLock", "WholeFileSharedLock"};
  return kNames[static_cast<int>(kind)];
}

bool TakeLock(int fd, LockKind kind) {
  // Start and length stay 0, and a length of 0 reaches to the end of the file however far it
  // grows, so the record locks cover the whole file. No kind waits: a conflicting lock returns
  // false at once.
  struct flock record {};
  record.l_whence = SEEK_SET;
  switch (kind) {
    case LockKind::kRecordWrite:
      record.l_type = F_WRLCK;
      return fcntl(fd, F_SETLK, &record) == 0;
    case LockKind::kRecordRead:
      record.l_type = F_RDLCK;
      return fcntl(fd, F_SETLK, &record) == 0;
    case LockKind::kWholeFileExclusive:
      return flock(fd, LOCK_EX | LOCK_NB) == 0;
    case LockKind::kWholeFileShared:
      return flock(fd, LOCK_SH | LOCK_NB) == 0;
  }
  return false;
}

LockHolder::LockHolder(const std::string& path, LockKind kind) {
  int ready[2];
  int release[2];
  if (pipe(ready) != 0 || pipe(release) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(ready[0]);
    // With its own copy of this end open, the child would wait forever for the release pipe to
    // close.
    close(release[1]);
    HoldLock(path, kind, ready[1], release[0]);
  }
  close(ready[1]);
  close(release[0]);
  release_fd_ = release[1];
  char answer = 0;
  // Blocks until the child has answered, so the test goes on only once the lock is settled. If the
  // fork failed, no writer is left, the read returns 0 and `locked_` is false.
  locked_ = WaitReadable(ready[0],
                         MillisecondsUntil(std::chrono::steady_clock::now() + kProgramDeadline)) &&
            read(ready[0], &answer, 1) == 1 && answer == 'L';
  close(ready[0]);
}

void LockHolder::Release() {
  if (pid_ <= 0) return;
  // Closing comes before reaping, because it is what lets the child leave its read and exit.
  close(release_fd_);
  Reap(pid_, true);
}

std::string OldText(std::size_t length) {
  // Each line is 40 bytes: 21 of text, 17 blanks and the line end. A length of 100 builds three
  // lines and cuts the third after 20 bytes.
  const std::string old_line = "Event Sun 08:00 09:00" + std::string(17, ' ') + "\r\n";
  std::string text;
  while (text.size() < length) text += old_line;
  return text.substr(0, length);
}

// The count includes the descriptor the iterator opens to list the folder, so it is meant for
// comparing with another count taken the same way.
int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

std::map<std::string, std::string> FolderContents(const std::string& path) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    const std::string name = entry.path().filename().string();
    // The link test comes first because is_regular_file and is_directory follow links. Pipes and
    // sockets also become "<other>" and are never opened, as reading one could block.
    if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory())) {
      contents[name] = "<other>";
    } else if (entry.is_directory()) {
      contents[name] = "<folder>";
    } else {
      contents[name] = ReadFileBytes(entry.path().string());
    }
  }
  return contents;
}

}  // namespace skedwiz::testing
