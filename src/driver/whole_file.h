// Reading a file from its start to its end, a piece at a time, for the commands
// that only read event files (--check, --week). One header; a POSIX and a
// Windows implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "driver/event_file_system.h"

namespace skedwiz {

// A file open for reading: a regular file, a device or a pipe.
struct ReadingFile {
  std::intptr_t handle = -1;  // a descriptor or a HANDLE
  bool owned = true;          // closed by CloseReading (standard input is not)
};

// False with the system's error when it can't be opened.
bool OpenForReading(const std::string& path, ReadingFile& file, SystemError& error);
// Standard input, as it is (a pipe, a file or a terminal).
ReadingFile StandardInputForReading();
// The size of a regular file; none for anything else (a pipe, a device).
std::optional<std::uint64_t> RegularFileSize(const ReadingFile& file);
// At most `size` bytes into `buffer`: `got` is 0 at the end. False with the
// system's error when the file can't be read on (others may go on writing it).
bool ReadPiece(const ReadingFile& file, char* buffer, std::size_t size, std::size_t& got,
               SystemError& error);
void CloseReading(ReadingFile& file);

// Something of that name exists (a link that leads nowhere too).
bool EntryExists(const std::string& path);

}  // namespace skedwiz
