#include "driver/event_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace skedwiz {
namespace {

static_assert(sizeof(off_t) >= 8, "event files past 2 GiB need 64-bit offsets");

constexpr std::size_t kBufferSize = 512;
// Only this much of the end of an existing file is searched for the marker.
constexpr off_t kTailSize = 128;
constexpr char kEndOfFileMarker = 0x1A;
constexpr std::string_view kLineEnd = "\r\n";

constexpr std::string_view kPathNotFound = "Path not found";
constexpr std::string_view kBadFileName = "Bad file name";
constexpr std::string_view kAccessError = "Path/File access error";
constexpr std::string_view kPermissionDenied = "Permission denied";
constexpr std::string_view kTooManyFiles = "Too many files";
constexpr std::string_view kFileNotFound = "File not found";
constexpr std::string_view kDiskFull = "Disk full";
constexpr std::string_view kDiskNotReady = "Disk not ready";
constexpr std::string_view kDeviceUnavailable = "Device unavailable";
constexpr std::string_view kDiskMediaError = "Disk-media error";
constexpr std::string_view kDeviceFault = "Device fault";
constexpr std::string_view kDeviceIoError = "Device I/O error";

// What the operator is told for each refusal of the system, by what was being
// done: opening an existing file (with learning its length and reading its
// tail), creating a missing one, or writing (the buffer, the cut, the close).
// Anything not listed is "Path/File access error".
struct ErrorMessages {
  int error;
  std::string_view opening;
  std::string_view creating;
  std::string_view writing;
};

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

const ErrorMessages* FindError(int error) {
  for (const ErrorMessages& entry : kErrorTable)
    if (entry.error == error) return &entry;
  return nullptr;
}

std::string OpeningMessage(int error) {
  const ErrorMessages* entry = FindError(error);
  return std::string(entry ? entry->opening : kAccessError);
}

std::string CreatingMessage(int error) {
  const ErrorMessages* entry = FindError(error);
  return std::string(entry ? entry->creating : kAccessError);
}

std::string WritingMessage(int error) {
  const ErrorMessages* entry = FindError(error);
  return std::string(entry ? entry->writing : kAccessError);
}

struct EventFile {
  int fd = -1;
  std::array<char, kBufferSize> buffer{};
  std::size_t count = 0;
  // Where the first byte of the buffer goes.
  off_t position = 0;
  off_t append_position = 0;
  // Beyond the append position when appending began over a 0x1A.
  off_t length_at_open = 0;
  // The end of the last whole line known to be in the file, and the ends of the
  // whole lines still in the buffer, in order: a failed write cuts back to one.
  off_t whole_lines_end = 0;
  std::vector<off_t> buffered_line_ends;
  std::string name;
};

EventFile& TheEventFile() {
  static EventFile file;
  return file;
}

// Forgets the open file and closes it; returns what close returned.
int ReleaseEventFile() {
  EventFile& file = TheEventFile();
  const int fd = file.fd;
  file = EventFile{};
  return close(fd);
}

// The system's own reason for a failure, for the diagnostic on standard error;
// empty when the failure is the program's own finding.
std::string SystemReason(int error) {
  return error == 0 ? std::string() : std::string(std::strerror(error));
}

[[noreturn]] void FailOpen(int fd, std::string message, int error) {
  if (fd >= 0) close(fd);
  throw RunError{std::move(message), FailurePlace::kOpen, {}, SystemReason(error)};
}

int OpenReadWrite(const std::string& name) {
  for (;;) {
    const int fd = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int CreateExclusive(const std::string& name) {
  for (;;) {
    const int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

// The folder part keeps its closing '/'; without one the folder is the current one.
struct NameParts {
  std::string folder;
  std::string file;
};

NameParts SplitName(const std::string& name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return {"", name};
  return {name.substr(0, slash + 1), name.substr(slash + 1)};
}

// The one entry of the file's folder whose name differs from the file's only in
// letter case (an event file written as BINKLEY.EVT), if there is exactly one.
std::optional<std::string> EntryDifferingInCase(const std::string& name) {
  const NameParts parts = SplitName(name);
  DIR* folder = opendir(parts.folder.empty() ? "." : parts.folder.c_str());
  if (folder == nullptr) return std::nullopt;
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(folder))
    if (UpperCase(entry->d_name) == UpperCase(parts.file)) matches.emplace_back(entry->d_name);
  closedir(folder);
  if (matches.size() != 1 || matches.front() == parts.file) return std::nullopt;
  return parts.folder + matches.front();
}

// Creates the missing file empty, closes it and opens it again.
int CreateAndReopen(const std::string& name) {
  const int created = CreateExclusive(name);
  if (created < 0) {
    if (errno != EEXIST) FailOpen(-1, CreatingMessage(errno), errno);
    // Someone else's entry of that name appeared since: open what is there.
    const int fd = OpenReadWrite(name);
    if (fd < 0) FailOpen(-1, OpeningMessage(errno), errno);
    return fd;
  }
  close(created);
  const int fd = OpenReadWrite(name);
  if (fd < 0) FailOpen(-1, std::string(kFileNotFound), errno);
  return fd;
}

int OpenOrCreate(const std::string& name) {
  const int fd = OpenReadWrite(name);
  if (fd >= 0) return fd;
  if (errno != ENOENT) FailOpen(-1, OpeningMessage(errno), errno);
  const std::optional<std::string> other_case = EntryDifferingInCase(name);
  if (!other_case) return CreateAndReopen(name);
  const int other_fd = OpenReadWrite(*other_case);
  if (other_fd < 0) FailOpen(-1, OpeningMessage(errno), errno);
  return other_fd;
}

// A record lock or a whole-file lock that another process holds on the file.
bool LockedElsewhere(int fd) {
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK) return true;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK;
  flock(fd, LOCK_UN);
  return false;
}

struct AppendStart {
  off_t length;
  off_t position;
};

// The first 0x1A among the last 128 bytes, else the end of the file. The tail is
// read with one read whatever the size of the file.
AppendStart FindAppendStart(int fd) {
  struct stat status {};
  if (fstat(fd, &status) != 0) FailOpen(fd, OpeningMessage(errno), errno);
  const off_t length = status.st_size;
  if (length <= 0) return {0, 0};
  const off_t start = length > kTailSize ? length - kTailSize : 0;
  std::array<char, kTailSize> tail;
  ssize_t got = 0;
  do {
    got = pread(fd, tail.data(), static_cast<std::size_t>(length - start), start);
  } while (got < 0 && errno == EINTR);
  if (got < 0) FailOpen(fd, OpeningMessage(errno), errno);
  const auto end = tail.begin() + got;
  const auto marker = std::find(tail.begin(), end, kEndOfFileMarker);
  if (marker == end) return {length, length};
  return {length, start + (marker - tail.begin())};
}

// A file-size limit (RLIMIT_FSIZE) would otherwise end the process at the first
// write past it; ignored, the write fails with EFBIG and is reported.
void IgnoreFileSizeSignal() {
  signal(SIGXFSZ, SIG_IGN);
}

struct WriteResult {
  std::size_t written;
  int error;  // 0 when every byte was written
};

// Writes all the bytes at the offset, going on after a short write; a write that
// takes nothing at all means the disk is full.
WriteResult WriteAt(int fd, const char* bytes, std::size_t size, off_t offset) {
  std::size_t written = 0;
  while (written < size) {
    const ssize_t n = pwrite(fd, bytes + written, size - written, offset + written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return {written, n == 0 ? ENOSPC : errno};
  }
  return {written, 0};
}

// After a failed write the file must not end in part of a line: it is cut back
// to the end of the last whole line in it, never before the append position.
// When none of the appended bytes reached the file it is left as it was.
void CutToLastWholeLine(const EventFile& file, off_t reached) {
  if (reached <= file.append_position) return;
  off_t cut = file.whole_lines_end;
  for (const off_t line_end : file.buffered_line_ends)
    if (line_end <= reached) cut = line_end;
  // Should the cut fail too, the failed write is still what gets reported.
  if (ftruncate(file.fd, cut) != 0) return;
}

[[noreturn]] void FailWrite(off_t reached, int error, FailurePlace place) {
  CutToLastWholeLine(TheEventFile(), reached);
  const std::string name = TheEventFile().name;
  ReleaseEventFile();
  throw RunError{WritingMessage(error), place, name, SystemReason(error)};
}

void WriteBuffer(FailurePlace place) {
  EventFile& file = TheEventFile();
  const WriteResult result = WriteAt(file.fd, file.buffer.data(), file.count, file.position);
  if (result.error != 0)
    FailWrite(file.position + static_cast<off_t>(result.written), result.error, place);
  file.position += static_cast<off_t>(file.count);
  file.count = 0;
  if (!file.buffered_line_ends.empty()) file.whole_lines_end = file.buffered_line_ends.back();
  file.buffered_line_ends.clear();
}

void BufferByte(char byte) {
  EventFile& file = TheEventFile();
  if (file.count == kBufferSize) WriteBuffer(FailurePlace::kWrite);
  file.buffer[file.count++] = byte;
}

// Appending over a 0x1A may leave old bytes beyond the last line written; they
// are cut off so the file ends with that line. Nothing is cut when nothing was
// written.
void CutStaleTail() {
  EventFile& file = TheEventFile();
  if (file.position == file.append_position || file.position >= file.length_at_open) return;
  if (ftruncate(file.fd, file.position) == 0) return;
  const int error = errno;
  const std::string name = file.name;
  ReleaseEventFile();
  throw RunError{WritingMessage(error), FailurePlace::kClose, name, SystemReason(error)};
}

}  // namespace

std::string EventLineText(const EventLine& line) {
  return line.keyword + " " + line.days + " " + line.time_window + " " + line.behaviour_flags +
         " " + line.errorlevel_tags;
}

void ShowEventLine(const EventLine& line) {
  PrintLine("This is what the event line looks like:");
  PrintText(line.keyword);
  PrintText(" ");
  PrintText(line.days);
  PrintText(" ");
  PrintText(line.time_window);
  PrintText(" ");
  PrintText(line.behaviour_flags);
  PrintText(" ");
  PrintLine(line.errorlevel_tags);
}

std::string FailureLocation(FailurePlace place) {
  switch (place) {
    case FailurePlace::kOpen:
      return "1F3A:02C4";
    case FailurePlace::kWrite:
      return "1F3A:0517";
    case FailurePlace::kClose:
      return "1F3A:0689";
    case FailurePlace::kEndOfInput:
      return "1F3A:07D2";
  }
  return "1F3A:0000";
}

void OpenEventFile(const std::string& name) {
  CloseEventFile();
  try {
    IgnoreFileSizeSignal();
    // The system cannot be handed a name with a NUL byte in it.
    if (name.find('\0') != std::string::npos) FailOpen(-1, std::string(kBadFileName), 0);
    const int fd = OpenOrCreate(name);
    if (LockedElsewhere(fd)) FailOpen(fd, std::string(kPermissionDenied), 0);
    const AppendStart start = FindAppendStart(fd);
    EventFile& file = TheEventFile();
    file = EventFile{};
    file.fd = fd;
    file.position = start.position;
    file.append_position = start.position;
    file.length_at_open = start.length;
    file.whole_lines_end = start.position;
    file.name = name;
  } catch (RunError& error) {
    error.path = name;
    throw;
  }
}

void WriteEventLine(const EventLine& line) {
  if (!EventFileIsOpen()) throw RunError{std::string(kAccessError), FailurePlace::kWrite, {}, {}};
  for (const char byte : EventLineText(line)) BufferByte(byte);
  for (const char byte : kLineEnd) BufferByte(byte);
  EventFile& file = TheEventFile();
  file.buffered_line_ends.push_back(file.position + static_cast<off_t>(file.count));
}

void CloseEventFile() {
  if (!EventFileIsOpen()) return;
  if (TheEventFile().count > 0) WriteBuffer(FailurePlace::kClose);
  CutStaleTail();
  const std::string name = TheEventFile().name;
  // The descriptor is gone even when close reports an error (EINTR included).
  if (ReleaseEventFile() != 0 && errno != EINTR)
    throw RunError{WritingMessage(errno), FailurePlace::kClose, name, SystemReason(errno)};
}

bool EventFileIsOpen() {
  return TheEventFile().fd >= 0;
}

}  // namespace skedwiz
