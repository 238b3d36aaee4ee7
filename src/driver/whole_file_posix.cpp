/*
 * Opens, measures and reads files through POSIX descriptors kept in a ReadingFile's handle;
 * standard input is marked not owned, so closing leaves it open.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/event_file_system.h"

namespace skedwiz {

bool OpenForReading(const std::string& path, ReadingFile& file, SystemError& error) {
  // O_NOCTTY keeps a terminal opened by name from becoming the controlling terminal.
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    error = errno;
    return false;
  }
  file = {fd, true};
  return true;
}

ReadingFile StandardInputForReading() {
  return {STDIN_FILENO, false};
}

std::optional<std::uint64_t> RegularFileSize(const ReadingFile& file) {
  struct stat status {};
  if (fstat(static_cast<int>(file.handle), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return static_cast<std::uint64_t>(status.st_size);
}

bool ReadPiece(const ReadingFile& file, char* buffer, std::size_t size, std::size_t& got,
               SystemError& error) {
  for (;;) {
    const ssize_t count = read(static_cast<int>(file.handle), buffer, size);
    if (count >= 0) {
      got = static_cast<std::size_t>(count);
      return true;
    }
    // A signal that interrupts the read before any byte arrives is no failure: read again.
    if (errno == EINTR) continue;
    error = errno;
    return false;
  }
}

void CloseReading(ReadingFile& file) {
  if (file.owned && file.handle >= 0) close(static_cast<int>(file.handle));
  // With -1 a second call closes nothing, even if the descriptor number was reused.
  file.handle = -1;
}

bool EntryExists(const std::string& path) {
  struct stat status {};
  return lstat(path.c_str(), &status) == 0;
}

}  // namespace skedwiz
