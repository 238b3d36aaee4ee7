/*
 * Fills memory files through the descriptor's own offset but reads them back by explicit position,
 * so looking never moves where the next write lands.
 */
#include "memory_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

namespace skedwiz::fuzz {

int MemoryFile(const char* name, std::string_view bytes) {
  const int fd = memfd_create(name, MFD_CLOEXEC);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // The writes left the offset at the end, where a reader would get nothing.
  lseek(fd, 0, SEEK_SET);
  return fd;
}

std::string ReadFrom(int fd, off_t offset) {
  std::string bytes;
  char chunk[65536];
  for (;;) {
    const ssize_t n = pread(fd, chunk, sizeof chunk, offset);
    // An error ends the reading like the end of the file: what was gathered is returned.
    if (n <= 0) return bytes;
    bytes.append(chunk, static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace skedwiz::fuzz
