// The messages of the failure report for what the event file's system refuses:
// one text each, whichever platform's error table points to it.
#pragma once

#include <span>
#include <string_view>

#include "driver/event_file_system.h"

namespace skedwiz::file_message {

inline constexpr std::string_view kPathNotFound = "Path not found";
inline constexpr std::string_view kBadFileName = "Bad file name";
inline constexpr std::string_view kAccessError = "Path/File access error";
inline constexpr std::string_view kPermissionDenied = "Permission denied";
inline constexpr std::string_view kTooManyFiles = "Too many files";
inline constexpr std::string_view kFileNotFound = "File not found";
inline constexpr std::string_view kDiskFull = "Disk full";
inline constexpr std::string_view kDiskNotReady = "Disk not ready";
inline constexpr std::string_view kDeviceUnavailable = "Device unavailable";
inline constexpr std::string_view kDiskMediaError = "Disk-media error";
inline constexpr std::string_view kDeviceFault = "Device fault";
inline constexpr std::string_view kDeviceIoError = "Device I/O error";

// What the operator is told for one of the system's errors, by what was being
// done: opening an existing file (with learning its length and reading its
// tail), creating a missing one, or writing (a line, a cut, the close).
struct ErrorMessages {
  SystemError error;
  std::string_view opening;
  std::string_view creating;
  std::string_view writing;
};

// The table's message for the error and the action; anything the table does
// not list is "Path/File access error".
constexpr std::string_view MessageFor(std::span<const ErrorMessages> table, SystemError error,
                                      FileAction action) {
  for (const ErrorMessages& entry : table) {
    if (entry.error != error) continue;
    switch (action) {
      case FileAction::kOpening:
        return entry.opening;
      case FileAction::kCreating:
        return entry.creating;
      case FileAction::kWriting:
        return entry.writing;
    }
  }
  return kAccessError;
}

}  // namespace skedwiz::file_message
