// The console fixtures' files (support/console_fixture.h) on Windows: the keys in an
// anonymous pipe or a temporary file, the transcript in a temporary file, the
// pipes, through the C library's descriptors as the program's standard streams are.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <stdexcept>
#include <string>

#include "support/console_fixture.h"

namespace skedwiz::testing {
namespace {

// A file in the temporary folder, removed by the system once closed.
int OpenTemporaryFile() {
  wchar_t folder[MAX_PATH];
  wchar_t path[MAX_PATH];
  if (GetTempPathW(MAX_PATH, folder) == 0 || GetTempFileNameW(folder, L"skw", 0, path) == 0)
    throw std::runtime_error("temporary file name");
  const int fd = _wopen(path, _O_RDWR | _O_BINARY | _O_TEMPORARY | _O_TRUNC);
  if (fd < 0) throw std::runtime_error("temporary file");
  return fd;
}

void WriteAll(int fd, std::string_view bytes) {
  if (_write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) !=
      static_cast<int>(bytes.size()))
    throw std::runtime_error("write keys");
}

constexpr unsigned kPipeSize = 65536;

}  // namespace

Pipe::Pipe() {
  int fds[2] = {-1, -1};
  if (_pipe(fds, kPipeSize, _O_BINARY) != 0) throw std::runtime_error("pipe");
  read_fd = fds[0];
  write_fd = fds[1];
}

Pipe::~Pipe() {
  CloseRead();
  CloseWrite();
}

void Pipe::Write(std::string_view bytes) {
  WriteAll(write_fd, bytes);
}

void Pipe::CloseRead() {
  if (read_fd >= 0) _close(read_fd);
  read_fd = -1;
}

void Pipe::CloseWrite() {
  if (write_fd >= 0) _close(write_fd);
  write_fd = -1;
}

std::string Pipe::ReadAll() {
  CloseWrite();
  std::string bytes;
  char buffer[4096];
  for (int n; (n = _read(read_fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(n));
  return bytes;
}

// Answers of a test are short and fit the pipe's buffer, so one write never
// blocks; longer key scripts are fed from a temporary file instead.
void TypedConsole::OpenKeys(std::string_view keys) {
  if (keys.size() > 60000) {
    read_fd_ = OpenTemporaryFile();
    WriteAll(read_fd_, keys);
    _lseeki64(read_fd_, 0, SEEK_SET);
    return;
  }
  int fds[2];
  if (_pipe(fds, kPipeSize, _O_BINARY) != 0) throw std::runtime_error("pipe");
  WriteAll(fds[1], keys);
  _close(fds[1]);
  read_fd_ = fds[0];
}

TypedConsole::~TypedConsole() {
  DetachConsole(console_);
  _close(read_fd_);
}

TranscriptFile::TranscriptFile() : fd_(OpenTemporaryFile()) {}

TranscriptFile::~TranscriptFile() {
  _close(fd_);
}

// Read from the start, the file's position (where the console writes) put back.
std::string TranscriptFile::Text() const {
  const __int64 end = _lseeki64(fd_, 0, SEEK_CUR);
  _lseeki64(fd_, 0, SEEK_SET);
  std::string text;
  char buffer[4096];
  for (int n; (n = _read(fd_, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  _lseeki64(fd_, end, SEEK_SET);
  return text;
}

}  // namespace skedwiz::testing
