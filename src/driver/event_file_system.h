// The program's one seam to the file system, the same on every platform: each
// platform implements this header in files of its own (event_file_posix.cpp,
// whole_file_posix.cpp, ...). event_file.cpp, which holds all the rules of the
// event file, and the commands that only read event files (--check, --week)
// reach the file system only through it.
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

// The message of the failure report for a refusal ("Path not found", "Bad file
// name", ..., anything unforeseen "Path/File access error").
std::string_view FileErrorMessage(SystemError error, FileAction action);
// The system's own words for it (strerror on POSIX), for a diagnostic line.
std::string SystemErrorText(SystemError error);
// The refusal says that nothing of that name exists (so it may be created).
bool IsMissingName(SystemError error);
// The refusal of an exclusive create says that the name exists already.
bool IsTakenName(SystemError error);

struct SystemFile {
  std::intptr_t handle = -1;  // a descriptor or a HANDLE
};

// Which file a path or an open file is: equal identities are the same file.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;  // inode / file index
  bool operator==(const FileIdentity&) const = default;
};

// kDevice: a character or block device (a terminal, a serial line, /dev/null).
enum class FileKind { kRegular, kDevice, kFolder, kNamedPipe, kSocket, kOther };

// What one look at a file tells: which file it is, what kind, how long, and
// when its data or status last changed. Two looks that tell the same, of a
// regular file, saw the same bytes.
struct FileStatus {
  FileIdentity identity;
  FileKind kind = FileKind::kOther;
  std::uint64_t length = 0;         // 0 for anything but a regular file
  std::int64_t changed_ns = 0;      // the status change time, in nanoseconds
  std::uint64_t device_number = 0;  // of a device: which one it is (st_rdev); else 0
  bool operator==(const FileStatus&) const = default;
};

template <typename T>
struct SystemResult {
  T value{};
  SystemError error = 0;
};

// Makes the writes able to fail with an error the program reports, where the
// platform would otherwise end the process (a file-size limit on POSIX).
void PrepareForWriting();

SystemResult<SystemFile> OpenExistingFile(const std::string& name);  // read+write, no create
SystemResult<SystemFile> CreateNewFile(const std::string& name);     // exclusive create
SystemError RemoveFile(const std::string& name);
// Takes this run's exclusive hold of the file; fails (sharing/lock error) when another
// program holds a conflicting lock.
SystemError LockFile(SystemFile file);
// When the error says that another program holds the file (a lock, a sharing
// mode), the words for it: that process named where the system tells it ("in
// use by process 1234"), else "locked by another program". Nothing for any
// other error. `file` is the file refused, or none when it could not be opened.
std::optional<std::string> HolderOf(SystemFile file, SystemError error);
// One look at the open file, or at what the path names now (a symbolic link
// followed; an error when nothing is there).
SystemResult<FileStatus> StatusOf(SystemFile file);
SystemResult<FileStatus> StatusOfPath(const std::string& name);
enum class StandardStream { kInput, kOutput };
// Which file the standard stream is when it is a regular file; nothing when it
// is anything else (a terminal, a pipe, a device).
std::optional<FileIdentity> IdentityOfStandardFile(StandardStream stream);
// Which device the standard stream is when it is a terminal; nothing otherwise.
std::optional<std::uint64_t> TerminalDeviceOfStandardStream(StandardStream stream);
// Whether the open file is a terminal that stands for the run's controlling
// terminal, whichever that is (/dev/tty); false for anything else.
bool IsControllingTerminalAlias(SystemFile file);
// Reads up to `size` bytes; fewer only at the end of the file.
SystemResult<std::size_t> ReadAt(SystemFile file, char* bytes, std::size_t size,
                                 std::uint64_t offset);
// Writes all bytes (short writes retried); on failure `value` is how many reached the file.
SystemResult<std::size_t> WriteAt(SystemFile file, const char* bytes, std::size_t size,
                                  std::uint64_t offset);
// Writes all bytes where the previous write ended (short writes retried): a
// device that cannot seek (a terminal, a serial line) takes them in order. On
// failure `value` is how many reached the device.
SystemResult<std::size_t> WriteOnward(SystemFile file, const char* bytes, std::size_t size);
// Where appended bytes went, and how many of them.
struct Appended {
  std::uint64_t offset = 0;  // of the first byte; meaningful when `written` > 0
  std::size_t written = 0;
};
// Writes all bytes at the file's end as the system finds it when it writes
// (short writes retried), whoever else appends; on failure `written` is how
// many reached the file.
SystemResult<Appended> AppendAtEnd(SystemFile file, const char* bytes, std::size_t size);
// Returns once a write another program has under way on the file is done, as
// far as the system lets that be known (a write of nothing waits for it on the
// usual POSIX file systems); nothing to wait for, or no way to, returns at once.
void AwaitWriteUnderWay(SystemFile file);
SystemError TruncateFile(SystemFile file, std::uint64_t length);
// True only when, until LetOtherWritersIn, no other program can have the file
// open for writing: on Linux a write lease (granted while nobody else has the
// file open; an open by another program then waits for LetOtherWritersIn), on
// Windows the share mode this run opened it with. While it holds, a write past
// the file's end or a cut of it touches no byte of anybody else's.
bool KeepOtherWritersOut(SystemFile file);
void LetOtherWritersIn(SystemFile file);
SystemError SyncFile(SystemFile file);
// Makes the file's data durable (and what reading it back needs, such as its
// length), not every detail of its metadata.
SystemError SyncData(SystemFile file);
// Makes the entry of the named file in its folder durable (a new file's name);
// nothing to do, or no way to do it, is no error.
SystemError SyncFolderOf(const std::string& name);
SystemError CloseFile(SystemFile file);
// The one entry of the folder that equals `path`'s last part ignoring ASCII letter case,
// when the exact name is missing (file systems that tell case apart), as a path in the
// same folder; nullopt when there is none or more than one, and where names ignore case.
std::optional<std::string> EntryDifferingInCase(const std::string& path);
// Whether the path names an existing folder.
bool IsExistingFolder(const std::string& path);
// Whether the path is a symbolic link to a file that is missing from a folder
// that exists (a name there, and nothing behind it).
bool IsLinkToMissingFile(const std::string& path);

// Reading files, for the commands that only read event files.

// A file read from its start to its end, a piece at a time (--check, --week):
// a regular file, a device or a pipe.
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
