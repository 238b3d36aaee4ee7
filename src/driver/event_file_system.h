// The system calls of the event file, one header for every platform: the
// event file's logic (event_file.cpp) is shared and reaches the file system
// only through these, implemented once for POSIX and once for Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skedwiz {

// The platform's own error code (errno on POSIX, GetLastError() on Windows); 0: none.
using SystemError = int;

// What was being done when the system refused: the message depends on it.
enum class FileAction { kOpening, kCreating, kWriting };

// The message of the failure report for a refusal (the tables of the event file:
// "Path not found", "Bad file name", ..., anything unforeseen "Path/File access error").
std::string_view FileErrorMessage(SystemError error, FileAction action);
// The system's own words for it (strerror on POSIX), for a diagnostic line.
std::string SystemErrorText(SystemError error);

struct SystemFile {
  std::intptr_t handle = -1;  // a descriptor or a HANDLE
};

// Which file a path or an open file is: equal identities are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // inode / file index
  bool operator==(const FileIdentity&) const = default;
};

enum class FileKind { kRegular, kDevice, kOther };  // kOther: folder, FIFO, socket ...

template <typename T>
struct SystemResult {
  T value{};
  SystemError error = 0;
};

SystemResult<SystemFile> OpenExistingFile(const std::string& name);  // read+write, no create
SystemResult<SystemFile> CreateNewFile(const std::string& name);     // exclusive create
SystemError RemoveFile(const std::string& name);
// Takes this run's exclusive hold of the file; fails (sharing/lock error) when another
// program holds a conflicting lock.
SystemError LockFile(SystemFile file);
SystemResult<FileKind> KindOf(SystemFile file);
SystemResult<FileIdentity> IdentityOf(SystemFile file);
SystemResult<FileIdentity> IdentityOfPath(const std::string& name);  // error when missing
SystemResult<std::uint64_t> LengthOf(SystemFile file);
SystemResult<std::size_t> ReadAt(SystemFile file, char* bytes, std::size_t size,
                                 std::uint64_t offset);
// Writes all bytes (short writes retried); on failure `value` is how many reached the file.
SystemResult<std::size_t> WriteAt(SystemFile file, const char* bytes, std::size_t size,
                                  std::uint64_t offset);
SystemError TruncateFile(SystemFile file, std::uint64_t length);
SystemError SyncFile(SystemFile file);
SystemError CloseFile(SystemFile file);
// The one entry of the folder that equals `name` ignoring ASCII letter case, when the exact
// name is missing (file systems that tell case apart); nullopt where names ignore case anyway.
std::optional<std::string> EntryDifferingInCase(const std::string& path);
// The folder answer's rules: is this path an existing folder; the platform's separator
// handling of an answer ("\" and "/" on both platforms; drive letters kept on Windows).
bool IsExistingFolder(const std::string& path);

}  // namespace skedwiz
