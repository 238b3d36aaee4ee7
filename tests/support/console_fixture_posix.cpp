// The console fixtures' files on POSIX systems: the keys in a pipe or a
// temporary file, the transcript in a temporary file, the pipes.
#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "support/console_fixture.h"

namespace skedwiz::testing {

Pipe::Pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  read_fd = fds[0];
  write_fd = fds[1];
  fcntl(write_fd, F_SETPIPE_SZ, 1 << 20);
}

Pipe::~Pipe() {
  CloseRead();
  CloseWrite();
}

void Pipe::Write(std::string_view bytes) {
  if (write(write_fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("write");
}

void Pipe::CloseRead() {
  if (read_fd >= 0) close(read_fd);
  read_fd = -1;
}

void Pipe::CloseWrite() {
  if (write_fd >= 0) close(write_fd);
  write_fd = -1;
}

std::string Pipe::ReadAll() {
  CloseWrite();
  std::string bytes;
  char buffer[4096];
  for (ssize_t n; (n = read(read_fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

void TypedConsole::OpenKeys(std::string_view keys) {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe");
  // Answers of a test are short; a pipe holds 64 KiB, so one write never blocks.
  // Longer key scripts are fed from a temporary file instead.
  if (keys.size() > 60000) {
    char path[] = "/tmp/skedwiz-keys-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    unlink(path);
    if (write(fd, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write keys");
    lseek(fd, 0, SEEK_SET);
    close(fds[0]);
    close(fds[1]);
    read_fd_ = fd;
  } else {
    if (write(fds[1], keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
      throw std::runtime_error("write keys");
    close(fds[1]);
    read_fd_ = fds[0];
  }
}

TypedConsole::~TypedConsole() {
  DetachConsole(console_);
  close(read_fd_);
}

TranscriptFile::TranscriptFile() {
  char path[] = "/tmp/skedwiz-transcript-XXXXXX";
  fd_ = mkstemp(path);
  if (fd_ < 0) throw std::runtime_error("mkstemp");
  unlink(path);
}

TranscriptFile::~TranscriptFile() {
  close(fd_);
}

std::string TranscriptFile::Text() const {
  std::string text;
  char buffer[4096];
  off_t at = 0;
  for (ssize_t n; (n = pread(fd_, buffer, sizeof buffer, at)) > 0; at += n)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace skedwiz::testing
