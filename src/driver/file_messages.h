// The messages of the failure report for what the event file's system refuses:
// one text each, whichever platform's error table points to it.
#pragma once

#include <string_view>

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

}  // namespace skedwiz::file_message
