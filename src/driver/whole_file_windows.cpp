/*
 * Opens, measures and reads files through Win32 handles kept as integers in a ReadingFile. Names
 * come as UTF-8 and pass through one conversion to UTF-16 before a system call sees them; its
 * error value, not the empty result, tells the callers that it failed. Standard input is marked
 * not owned, so closing leaves it open.
 */
#include <windows.h>

#include <climits>
#include <cstddef>

#include "driver/event_file_system.h"

namespace skedwiz {
namespace {

constexpr DWORD kReadChunk = 1 << 16;

// The UTF-16 form of a UTF-8 name; empty with the error when it has none.
std::wstring Widened(const std::string& name, SystemError& error) {
  error = 0;
  // The wide name is passed on as a null-terminated string, so an embedded null would silently cut
  // it to a different name.
  if (name.find('\0') != std::string::npos) {
    error = ERROR_INVALID_NAME;
    return {};
  }
  // MultiByteToWideChar takes the length as an int and fails on a length of 0, so both cases get
  // their own error here.
  if (name.empty() || name.size() > INT_MAX) {
    error = name.empty() ? ERROR_FILE_NOT_FOUND : ERROR_FILENAME_EXCED_RANGE;
    return {};
  }
  const int size = static_cast<int>(name.size());
  // This first call only counts the UTF-16 units, and fails on malformed UTF-8 instead of
  // substituting characters; the second fills a string of that size.
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (wide_size == 0) {
    error = static_cast<SystemError>(GetLastError());
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), wide_size);
  return wide;
}

// The end of a pipe's data comes as a broken pipe.
bool IsEndOfData(DWORD error) {
  return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF;
}

}  // namespace

// Shared for reading, writing and deleting: the mailer or a running wizard
// may hold the file while it is checked.
bool OpenForReading(const std::string& path, ReadingFile& file, SystemError& error) {
  const std::wstring wide = Widened(path, error);
  if (error != 0) return false;
  const HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<SystemError>(GetLastError());
    return false;
  }
  file = {reinterpret_cast<std::intptr_t>(handle), true};
  return true;
}

ReadingFile StandardInputForReading() {
  return {reinterpret_cast<std::intptr_t>(GetStdHandle(STD_INPUT_HANDLE)), false};
}

std::optional<std::uint64_t> RegularFileSize(const ReadingFile& file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(file.handle);
  LARGE_INTEGER size{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &size)) return {};
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool ReadPiece(const ReadingFile& file, char* buffer, std::size_t size, std::size_t& got,
               SystemError& error) {
  DWORD count = 0;
  // A request for 100000 bytes gets at most 65536, so a short piece is not the end: the caller
  // reads on until got is 0.
  const DWORD wanted = size > kReadChunk ? kReadChunk : static_cast<DWORD>(size);
  got = 0;
  if (ReadFile(reinterpret_cast<HANDLE>(file.handle), buffer, wanted, &count, nullptr)) {
    got = count;
    return true;
  }
  const DWORD failure = GetLastError();
  // got is still 0 here, which the caller takes as the end.
  if (IsEndOfData(failure)) return true;
  error = static_cast<SystemError>(failure);
  return false;
}

void CloseReading(ReadingFile& file) {
  if (file.owned && file.handle != -1) CloseHandle(reinterpret_cast<HANDLE>(file.handle));
  file.handle = -1;
}

bool EntryExists(const std::string& path) {
  SystemError error = 0;
  const std::wstring wide = Widened(path, error);
  return error == 0 && GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace skedwiz
