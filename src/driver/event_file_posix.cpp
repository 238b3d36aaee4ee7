// The event file's system calls on POSIX systems.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

#include "driver/event_file_system.h"
#include "driver/file_messages.h"
#include "mailer/event_reader.h"

namespace skedwiz {
namespace {

using namespace file_message;  // the texts of the failure report

static_assert(sizeof(off_t) >= 8, "event files past 2 GiB need 64-bit offsets");

// The error table: the failure report's message for each refusal of the
// system; anything not listed is "Path/File access error".
// clang-format off
constexpr ErrorMessages kErrorTable[] = {
    // error       opening             creating            writing
    {ENOENT,       kPathNotFound,      kPathNotFound,      kAccessError},
    {ENOTDIR,      kPathNotFound,      kPathNotFound,      kAccessError},
    {ELOOP,        kPathNotFound,      kPathNotFound,      kAccessError},
    {ENAMETOOLONG, kBadFileName,       kBadFileName,       kAccessError},
    {EINVAL,       kBadFileName,       kBadFileName,       kAccessError},
    {EILSEQ,       kBadFileName,       kBadFileName,       kAccessError},
    {EISDIR,       kAccessError,       kAccessError,       kAccessError},
    {EACCES,       kAccessError,       kAccessError,       kAccessError},
    {EPERM,        kAccessError,       kAccessError,       kAccessError},
    // Another program holds the file: a lock, a running program, a busy device.
    {EAGAIN,       kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {ETXTBSY,      kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {EBUSY,        kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    // A write-protected disk.
    {EROFS,        kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    // No room: for another entry in the folder when creating, for data when writing.
    {ENOSPC,       kAccessError,       kTooManyFiles,      kDiskFull},
    {EDQUOT,       kAccessError,       kTooManyFiles,      kDiskFull},
    {EFBIG,        kAccessError,       kAccessError,       kDiskFull},
    {ENOMEDIUM,    kDiskNotReady,      kDiskNotReady,      kDiskNotReady},
    {EMEDIUMTYPE,  kDiskMediaError,    kDiskMediaError,    kDiskMediaError},
    {ENXIO,        kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ENODEV,       kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {EIO,          kDeviceIoError,     kDeviceIoError,     kDeviceFault},
};
// clang-format on

int Descriptor(SystemFile file) {
  return static_cast<int>(file.handle);
}

SystemResult<SystemFile> Opened(int fd) {
  if (fd < 0) return {{}, errno};
  return {{fd}, 0};
}

int OpenRetried(const std::string& name, int flags, mode_t mode) {
  for (;;) {
    const int fd = open(name.c_str(), flags, mode);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// The event file's descriptor stands in append mode, so that a line goes to
// the end as the system finds it when it writes; only a write at an offset
// leaves it for that one write (on Linux a write at an offset in append mode
// would go to the end too). No other status flag is ever set on it.
constexpr int kStatusFlags = O_APPEND;

// Opened without waiting (a FIFO or a serial line would otherwise block the
// open), then switched back so that writes to a device wait as usual.
int OpenWithoutWaiting(const std::string& name, int flags, mode_t mode) {
  const int fd = OpenRetried(name, flags | kStatusFlags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return fd;
  if (fcntl(fd, F_SETFL, kStatusFlags) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

FileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::kRegular;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return FileKind::kDevice;
  if (S_ISDIR(mode)) return FileKind::kFolder;
  if (S_ISFIFO(mode)) return FileKind::kNamedPipe;
  if (S_ISSOCK(mode)) return FileKind::kSocket;
  return FileKind::kOther;
}

FileStatus StatusFrom(const struct stat& status) {
  FileStatus file;
  file.identity = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)};
  file.kind = KindOf(status.st_mode);
  if (file.kind == FileKind::kRegular) file.length = static_cast<std::uint64_t>(status.st_size);
  file.changed_ns =
      static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
  if (file.kind == FileKind::kDevice) file.device_number = status.st_rdev;
  return file;
}

// A file system without locks (some network mounts) lets the run go on unlocked
// rather than refuse every event file on it.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP;
}

// A whole-file lock, seen by tools that use flock.
SystemError TakeWholeFileLock(int fd) {
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return EAGAIN;
    return LocksUnsupported(errno) ? 0 : errno;
  }
  return 0;
}

// Where flock is carried out as a record lock (network mounts), the record lock
// that conflicts is this process's own.
bool HeldByThisProcess(int fd) {
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  return fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK && query.l_pid == getpid();
}

// A record lock over the whole file and all it may grow to, seen by tools that
// use fcntl or lockf.
SystemError TakeRecordLock(int fd) {
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  while (fcntl(fd, F_SETLK, &whole) != 0) {
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return HeldByThisProcess(fd) ? 0 : EAGAIN;
    return LocksUnsupported(errno) ? 0 : errno;
  }
  return 0;
}

// The process, other than this one, whose record lock conflicts with a write
// lock on the whole file; 0 when there is none or it is not told.
pid_t RecordLockHolder(int fd) {
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &query) != 0 || query.l_type == F_UNLCK) return 0;
  return query.l_pid > 0 && query.l_pid != getpid() ? query.l_pid : 0;
}

// A whole-file lock (flock) is not seen by F_GETLK; Linux lists every lock with
// its process in /proc/locks ("1: FLOCK ADVISORY WRITE 1234 08:01:5678 0 EOF",
// the device's numbers in hexadecimal). 0 when it tells none.
pid_t ListedLockHolder(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) return 0;
  char file[64];
  std::snprintf(file, sizeof file, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                static_cast<unsigned long long>(status.st_ino));
  FILE* locks = std::fopen("/proc/locks", "re");
  if (locks == nullptr) return 0;
  pid_t holder = 0;
  char line[256];
  while (holder == 0 && std::fgets(line, sizeof line, locks) != nullptr) {
    char number[16], kind[16], mode[16], access[16], where[64];
    long pid = 0;
    // A "->" line is a process waiting for the lock, not holding it.
    if (std::sscanf(line, "%15s %15s %15s %15s %ld %63s", number, kind, mode, access, &pid,
                    where) != 6)
      continue;
    if (std::strcmp(where, file) == 0 && pid > 0 && pid != getpid())
      holder = static_cast<pid_t>(pid);
  }
  std::fclose(locks);
  return holder;
}

// Writes all bytes (short writes retried), from `offset` on when there is one,
// else where the descriptor stands. A write that takes nothing at all means
// the disk is full.
SystemResult<std::size_t> WriteAll(int fd, const char* bytes, std::size_t size,
                                   std::optional<std::uint64_t> offset) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = offset ? pwrite(fd, bytes + written, size - written,
                                      static_cast<off_t>(*offset + written))
                             : write(fd, bytes + written, size - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return {written, n == 0 ? ENOSPC : errno};
  }
  return {written, 0};
}

// Appends with the descriptor in append mode: each write goes to the end under
// the system's own lock of the file.
SystemResult<Appended> WriteAppending(int fd, const char* bytes, std::size_t size) {
  Appended appended;
  while (appended.written < size) {
    const ssize_t n = write(fd, bytes + appended.written, size - appended.written);
    if (n > 0) {
      if (appended.written == 0) {
        const off_t end = lseek(fd, 0, SEEK_CUR);
        // Not knowing where the bytes went, nothing may be cut back.
        if (end < 0) return {appended, errno};
        appended.offset = static_cast<std::uint64_t>(end - n);
      }
      appended.written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return {appended, n == 0 ? ENOSPC : errno};
  }
  return {appended, 0};
}

}  // namespace

std::string_view FileErrorMessage(SystemError error, FileAction action) {
  return MessageFor(kErrorTable, error, action);
}

std::string SystemErrorText(SystemError error) {
  if (error == 0) return "";
  return std::strerror(error);
}

bool IsMissingName(SystemError error) {
  return error == ENOENT;
}

bool IsTakenName(SystemError error) {
  return error == EEXIST;
}

void PrepareForWriting() {
  // A file-size limit (RLIMIT_FSIZE) would otherwise end the process at the
  // first write past it; ignored, the write fails with EFBIG and is reported.
  signal(SIGXFSZ, SIG_IGN);
}

SystemResult<SystemFile> OpenExistingFile(const std::string& name) {
  return Opened(OpenWithoutWaiting(name, O_RDWR, 0));
}

SystemResult<SystemFile> CreateNewFile(const std::string& name) {
  return Opened(OpenWithoutWaiting(name, O_RDWR | O_CREAT | O_EXCL, 0666));
}

SystemError RemoveFile(const std::string& name) {
  return unlink(name.c_str()) == 0 ? 0 : errno;
}

SystemError LockFile(SystemFile file) {
  const SystemError whole = TakeWholeFileLock(Descriptor(file));
  if (whole != 0) return whole;
  return TakeRecordLock(Descriptor(file));
}

// LockFile says EAGAIN for a lock of another program; an open says it (or
// EWOULDBLOCK) for a lease another program holds.
std::optional<std::string> HolderOf(SystemFile file, SystemError error) {
  if (error != EAGAIN && error != EWOULDBLOCK) return std::nullopt;
  pid_t holder = 0;
  if (file.handle >= 0) holder = RecordLockHolder(Descriptor(file));
  if (holder == 0 && file.handle >= 0) holder = ListedLockHolder(Descriptor(file));
  if (holder > 0) return "in use by process " + std::to_string(holder);
  return "locked by another program";
}

SystemResult<FileStatus> StatusOf(SystemFile file) {
  struct stat status {};
  if (fstat(Descriptor(file), &status) != 0) return {{}, errno};
  return {StatusFrom(status), 0};
}

SystemResult<FileStatus> StatusOfPath(const std::string& name) {
  struct stat status {};
  if (stat(name.c_str(), &status) != 0) return {{}, errno};
  return {StatusFrom(status), 0};
}

std::optional<FileIdentity> IdentityOfStandardFile(StandardStream stream) {
  const int fd = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<std::uint64_t> TerminalDeviceOfStandardStream(StandardStream stream) {
  const int fd = stream == StandardStream::kInput ? STDIN_FILENO : STDOUT_FILENO;
  struct stat status {};
  if (!isatty(fd) || fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_rdev);
}

// /dev/tty is a device of its own number that writes to whatever terminal
// controls the process.
bool IsControllingTerminalAlias(SystemFile file) {
  struct stat status {};
  struct stat alias {};
  return isatty(Descriptor(file)) && fstat(Descriptor(file), &status) == 0 &&
         stat("/dev/tty", &alias) == 0 && S_ISCHR(status.st_mode) && S_ISCHR(alias.st_mode) &&
         status.st_rdev == alias.st_rdev;
}

SystemResult<std::size_t> ReadAt(SystemFile file, char* bytes, std::size_t size,
                                 std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    const ssize_t n =
        pread(Descriptor(file), bytes + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {got, errno};
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return {got, 0};
}

SystemResult<std::size_t> WriteAt(SystemFile file, const char* bytes, std::size_t size,
                                  std::uint64_t offset) {
  const int fd = Descriptor(file);
  if (fcntl(fd, F_SETFL, 0) != 0) return {0, errno};
  const SystemResult<std::size_t> result = WriteAll(fd, bytes, size, offset);
  if (fcntl(fd, F_SETFL, kStatusFlags) != 0 && result.error == 0) return {result.value, errno};
  return result;
}

SystemResult<std::size_t> WriteOnward(SystemFile file, const char* bytes, std::size_t size) {
  return WriteAll(Descriptor(file), bytes, size, std::nullopt);
}

// The descriptor stands in append mode (kStatusFlags).
SystemResult<Appended> AppendAtEnd(SystemFile file, const char* bytes, std::size_t size) {
  return WriteAppending(Descriptor(file), bytes, size);
}

// A write takes the file's own lock for as long as it copies its bytes in; a
// write of nothing takes it too, so it waits for any write under way.
void AwaitWriteUnderWay(SystemFile file) {
  while (write(Descriptor(file), "", 0) < 0 && errno == EINTR) {
  }
}

SystemError TruncateFile(SystemFile file, std::uint64_t length) {
  while (ftruncate(Descriptor(file), static_cast<off_t>(length)) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// A write lease is granted only while no other descriptor of the file is open
// anywhere, and to its owner or a process that may take leases; anything else
// (a reader, a writer, another user's file, a file system without leases) is
// no proof. Another program's open then waits until the lease is given back,
// and the lease's holder is told by a signal: SIGIO, which would end the run,
// unless another is named; SIGURG is ignored unless a program asks for it.
//
// An open that lasts only a moment (a backup or an indexer looking at the
// file, a program that another one started while it had the file open and
// that has not yet closed what it inherited) is waited out for a tenth of a
// second before the padding is given up.
bool KeepOtherWritersOut(SystemFile file) {
#ifdef F_SETLEASE
  constexpr int kTries = 10;
  constexpr long kWaitNs = 10'000'000;
  const int fd = Descriptor(file);
  if (fcntl(fd, F_SETSIG, SIGURG) != 0) return false;
  for (int tried = 1;; ++tried) {
    if (fcntl(fd, F_SETLEASE, F_WRLCK) == 0) return true;
    if (errno != EAGAIN || tried == kTries) return false;
    timespec wait{0, kWaitNs};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
#else
  (void)file;
  return false;
#endif
}

void LetOtherWritersIn(SystemFile file) {
#ifdef F_SETLEASE
  fcntl(Descriptor(file), F_SETLEASE, F_UNLCK);
#else
  (void)file;
#endif
}

namespace {

// A file system that has nothing to sync says so with EINVAL or ENOTSUP (some
// network and user-space file systems); its writes have gone as far as they go.
SystemError Synced(int (*sync)(int), SystemFile file) {
  while (sync(Descriptor(file)) != 0) {
    if (errno == EINTR) continue;
    if (errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS) return 0;
    return errno;
  }
  return 0;
}

}  // namespace

SystemError SyncFile(SystemFile file) {
  return Synced(fsync, file);
}

SystemError SyncData(SystemFile file) {
  return Synced(fdatasync, file);
}

SystemError SyncFolderOf(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : name.substr(0, slash);
  // A folder the run may write in but not read cannot be opened to be synced.
  const int fd = OpenRetried(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return 0;
  const SystemError error = SyncFile({fd});
  close(fd);
  return error;
}

// The descriptor is gone even when close reports EINTR: never closed twice.
SystemError CloseFile(SystemFile file) {
  if (close(Descriptor(file)) == 0 || errno == EINTR) return 0;
  return errno;
}

std::optional<std::string> EntryDifferingInCase(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* entries = opendir(folder.empty() ? "." : folder.c_str());
  if (entries == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(entries))
    if (EqualIgnoringCase(entry->d_name, file)) matches.emplace_back(entry->d_name);
  closedir(entries);
  if (matches.size() != 1 || matches.front() == file) return std::nullopt;
  return folder + matches.front();
}

bool IsExistingFolder(const std::string& path) {
  struct stat status {};
  return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// A link into a folder that is missing leads to "Path not found" as any path
// through a missing folder does.
bool IsLinkToMissingFile(const std::string& path) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
  // What a failed stat leaves in its struct is unspecified: the link's own
  // length is taken from the lstat.
  struct stat target_status {};
  if (stat(path.c_str(), &target_status) == 0 || errno != ENOENT) return false;
  std::vector<char> target(static_cast<std::size_t>(link.st_size) + 2);
  const ssize_t size = readlink(path.c_str(), target.data(), target.size() - 1);
  if (size <= 0) return false;
  std::string to(target.data(), static_cast<std::size_t>(size));
  const std::size_t slash = path.rfind('/');
  if (to.front() != '/' && slash != std::string::npos) to = path.substr(0, slash + 1) + to;
  const std::size_t end = to.rfind('/');
  return IsExistingFolder(end == std::string::npos ? "." : end == 0 ? "/" : to.substr(0, end));
}

}  // namespace skedwiz
