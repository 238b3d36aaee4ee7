// The event file's system calls on Windows. Names arrive as UTF-8 and go to the
// system as UTF-16; "\" and "/" both separate folders and drive letters are the
// system's own, so a name is handed over as the operator typed it.
//
// The one-writer rule is the share mode: while this run holds the file others
// may open it for reading (the mailer), never for writing or replacing it.
#include <windows.h>

#include <climits>
#include <string_view>

#include "driver/event_file_system.h"
#include "driver/file_messages.h"

namespace skedwiz {
namespace {

using namespace file_message;  // the texts of the failure report

// Not in every SDK's headers.
constexpr SystemError kErrorDiskQuotaExceeded = 1295;

// The error table: the failure report's message for each refusal of the
// system; anything not listed is "Path/File access error".
// clang-format off
constexpr ErrorMessages kErrorTable[] = {
    // error                      opening             creating            writing
    {ERROR_FILE_NOT_FOUND,        kFileNotFound,      kFileNotFound,      kAccessError},
    {ERROR_PATH_NOT_FOUND,        kPathNotFound,      kPathNotFound,      kAccessError},
    {ERROR_BAD_NETPATH,           kPathNotFound,      kPathNotFound,      kAccessError},
    {ERROR_BAD_NET_NAME,          kPathNotFound,      kPathNotFound,      kAccessError},
    {ERROR_INVALID_NAME,          kBadFileName,       kBadFileName,       kAccessError},
    {ERROR_BAD_PATHNAME,          kBadFileName,       kBadFileName,       kAccessError},
    {ERROR_FILENAME_EXCED_RANGE,  kBadFileName,       kBadFileName,       kAccessError},
    // A name that is not UTF-8 cannot be handed to the system at all.
    {ERROR_NO_UNICODE_TRANSLATION, kBadFileName,      kBadFileName,       kAccessError},
    // A drive-relative name on a drive that does not exist.
    {ERROR_INVALID_DRIVE,         kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    // A read-only file, a folder of that name.
    {ERROR_ACCESS_DENIED,         kAccessError,       kAccessError,       kAccessError},
    // Another program holds the file: its share mode, a lock, a locked volume.
    {ERROR_SHARING_VIOLATION,     kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {ERROR_LOCK_VIOLATION,        kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {ERROR_DRIVE_LOCKED,          kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {ERROR_WRITE_PROTECT,         kPermissionDenied,  kPermissionDenied,  kPermissionDenied},
    {ERROR_TOO_MANY_OPEN_FILES,   kTooManyFiles,      kTooManyFiles,      kAccessError},
    // No room: for another entry in the folder when creating, for data when writing.
    {ERROR_CANNOT_MAKE,           kAccessError,       kTooManyFiles,      kAccessError},
    {ERROR_DISK_FULL,             kAccessError,       kTooManyFiles,      kDiskFull},
    {ERROR_HANDLE_DISK_FULL,      kAccessError,       kTooManyFiles,      kDiskFull},
    {kErrorDiskQuotaExceeded,     kAccessError,       kTooManyFiles,      kDiskFull},
    {ERROR_NOT_READY,             kDiskNotReady,      kDiskNotReady,      kDiskNotReady},
    {ERROR_NO_MEDIA_IN_DRIVE,     kDiskNotReady,      kDiskNotReady,      kDiskNotReady},
    {ERROR_BAD_UNIT,              kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ERROR_DEV_NOT_EXIST,         kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    {ERROR_DEVICE_NOT_CONNECTED,  kDeviceUnavailable, kDeviceUnavailable, kDeviceUnavailable},
    // A medium of a kind the system cannot read.
    {ERROR_NOT_DOS_DISK,          kDiskMediaError,    kDiskMediaError,    kDiskMediaError},
    {ERROR_UNRECOGNIZED_MEDIA,    kDiskMediaError,    kDiskMediaError,    kDiskMediaError},
    {ERROR_WRONG_DISK,            kDiskMediaError,    kDiskMediaError,    kDiskMediaError},
    {ERROR_WRITE_FAULT,           kDeviceFault,       kDeviceFault,       kDeviceFault},
    // Every other failure of the device.
    {ERROR_CRC,                   kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
    {ERROR_SEEK,                  kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
    {ERROR_SECTOR_NOT_FOUND,      kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
    {ERROR_READ_FAULT,            kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
    {ERROR_GEN_FAILURE,           kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
    {ERROR_IO_DEVICE,             kDeviceIoError,     kDeviceIoError,     kDeviceIoError},
};
// clang-format on

// Others may read the file while this run writes it; nobody else may write,
// rename or delete it.
constexpr DWORD kShareMode = FILE_SHARE_READ;

HANDLE HandleOf(SystemFile file) {
  return reinterpret_cast<HANDLE>(file.handle);
}

SystemFile FileOf(HANDLE handle) {
  return SystemFile{reinterpret_cast<std::intptr_t>(handle)};
}

SystemError LastError() {
  return static_cast<SystemError>(GetLastError());
}

struct WideName {
  std::wstring text;
  SystemError error = 0;
};

// The UTF-16 form of a UTF-8 name. A NUL would cut the name short, so a name
// holding one is refused rather than shortened.
WideName Widened(const std::string& name) {
  if (name.find('\0') != std::string::npos) return {L"", ERROR_INVALID_NAME};
  if (name.empty()) return {};
  if (name.size() > INT_MAX) return {L"", ERROR_FILENAME_EXCED_RANGE};
  const int size = static_cast<int>(name.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, nullptr, 0);
  if (wide_size == 0) return {L"", LastError()};
  std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), size, wide.data(), wide_size);
  return {wide, 0};
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

bool StartsWithDrive(const std::wstring& name) {
  return name.size() >= 2 && name[1] == L':' &&
         ((name[0] >= L'A' && name[0] <= L'Z') || (name[0] >= L'a' && name[0] <= L'z'));
}

bool IsOnMissingDrive(const std::wstring& name) {
  if (!StartsWithDrive(name)) return false;
  const std::wstring root = name.substr(0, 2) + L"\\";
  return GetDriveTypeW(root.c_str()) == DRIVE_NO_ROOT_DIR;
}

// A name on a drive that does not exist: "Q:\BBS\binkley.evt" names a missing
// folder ("Path not found"), while "Q:binkley.evt" needs drive Q's current
// folder, which cannot be had ("Device unavailable"). The system's own answer
// for both is not always that path.
SystemError MissingDriveError(const std::wstring& name) {
  if (name.size() > 2 && IsSeparator(name[2])) return ERROR_PATH_NOT_FOUND;
  return ERROR_INVALID_DRIVE;
}

SystemResult<SystemFile> OpenWith(const std::string& name, DWORD disposition) {
  const WideName wide = Widened(name);
  if (wide.error != 0) return {SystemFile{}, wide.error};
  const HANDLE handle = CreateFileW(wide.text.c_str(), GENERIC_READ | GENERIC_WRITE, kShareMode,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE) return {FileOf(handle), 0};
  const SystemError error = LastError();
  if (IsOnMissingDrive(wide.text)) return {SystemFile{}, MissingDriveError(wide.text)};
  return {SystemFile{}, error};
}

bool IsDisk(SystemFile file) {
  return GetFileType(HandleOf(file)) == FILE_TYPE_DISK;
}

OVERLAPPED AtOffset(std::uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

// One call moves at most this much, so the count fits a DWORD.
constexpr std::size_t kMostPerCall = 1u << 30;

DWORD ChunkOf(std::size_t size) {
  return static_cast<DWORD>(size < kMostPerCall ? size : kMostPerCall);
}

// The system's message ends in a full stop and a line end; the diagnostic line
// wants neither.
std::string WithoutTrailing(std::string text) {
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.'))
    text.pop_back();
  return text;
}

std::string Narrowed(const wchar_t* text, int size) {
  const int narrow_size = WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr);
  if (narrow_size <= 0) return {};
  std::string narrow(static_cast<std::size_t>(narrow_size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), narrow_size, nullptr, nullptr);
  return narrow;
}

}  // namespace

std::string_view FileErrorMessage(SystemError error, FileAction action) {
  return MessageFor(kErrorTable, error, action);
}

std::string SystemErrorText(SystemError error) {
  wchar_t* text = nullptr;
  const DWORD size = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string words = size > 0 ? WithoutTrailing(Narrowed(text, static_cast<int>(size))) : "";
  if (text != nullptr) LocalFree(text);
  if (words.empty()) return "system error " + std::to_string(error);
  return words;
}

// A missing folder on the way is not a missing name: creating cannot help.
bool IsMissingName(SystemError error) {
  return error == ERROR_FILE_NOT_FOUND;
}

bool IsTakenName(SystemError error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// A write past a limit fails and is reported; nothing ends the process.
void PrepareForWriting() {}

SystemResult<SystemFile> OpenExistingFile(const std::string& name) {
  return OpenWith(name, OPEN_EXISTING);
}

SystemResult<SystemFile> CreateNewFile(const std::string& name) {
  return OpenWith(name, CREATE_NEW);
}

SystemError RemoveFile(const std::string& name) {
  const WideName wide = Widened(name);
  if (wide.error != 0) return wide.error;
  return DeleteFileW(wide.text.c_str()) ? 0 : LastError();
}

// The share mode already keeps every other writer out. A program that opened
// the file for reading may still hold a byte-range lock on it, which would
// refuse this run's writes: taking a lock on the whole file shows one. Windows
// locks are binding on readers too, so the test lock is given back at once.
SystemError LockFile(SystemFile file) {
  if (!IsDisk(file)) return 0;
  OVERLAPPED whole = AtOffset(0);
  if (!LockFileEx(HandleOf(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                  MAXDWORD, &whole))
    return LastError();
  whole = AtOffset(0);
  UnlockFileEx(HandleOf(file), 0, MAXDWORD, MAXDWORD, &whole);
  return 0;
}

// The system does not tell which program holds the file.
std::optional<std::string> HolderOf(SystemFile, SystemError error) {
  if (error != ERROR_SHARING_VIOLATION && error != ERROR_LOCK_VIOLATION) return std::nullopt;
  return "locked by another program";
}

namespace {

// A device or a pipe has no volume or file index; every handle of one kind of
// them counts as the same file, of no length.
SystemResult<FileStatus> StatusOfHandle(HANDLE handle) {
  SetLastError(0);
  const DWORD type = GetFileType(handle);
  FileStatus status;
  status.identity = {0, type};
  switch (type) {
    case FILE_TYPE_CHAR:
      status.kind = FileKind::kDevice;
      return {status, 0};
    case FILE_TYPE_PIPE:
      status.kind = FileKind::kNamedPipe;
      return {status, 0};
    case FILE_TYPE_DISK:
      break;
    default:
      return {status, LastError()};
  }
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO times{};
  if (!GetFileInformationByHandle(handle, &information) ||
      !GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times))
    return {status, LastError()};
  status.identity.device = information.dwVolumeSerialNumber;
  status.identity.file =
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  // The change time counts in 100 ns.
  status.changed_ns = static_cast<std::int64_t>(times.ChangeTime.QuadPart) * 100;
  if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    status.kind = FileKind::kFolder;
    return {status, 0};
  }
  status.kind = FileKind::kRegular;
  status.length = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
  return {status, 0};
}

}  // namespace

SystemResult<FileStatus> StatusOf(SystemFile file) {
  return StatusOfHandle(HandleOf(file));
}

// Opened without asking for reading or writing, so neither this run's share
// mode nor anyone else's stands in the way; folders need backup semantics.
SystemResult<FileStatus> StatusOfPath(const std::string& name) {
  const WideName wide = Widened(name);
  if (wide.error != 0) return {FileStatus{}, wide.error};
  const HANDLE handle =
      CreateFileW(wide.text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {FileStatus{}, LastError()};
  const SystemResult<FileStatus> status = StatusOfHandle(handle);
  CloseHandle(handle);
  return status;
}

std::optional<FileIdentity> IdentityOfStandardFile(StandardStream stream) {
  const HANDLE handle =
      GetStdHandle(stream == StandardStream::kInput ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const SystemResult<FileStatus> status = StatusOfHandle(handle);
  if (status.error != 0 || status.value.kind != FileKind::kRegular) return std::nullopt;
  return status.value.identity;
}

// The console is no file a name opens for writing lines into: nothing to compare.
std::optional<std::uint64_t> TerminalDeviceOfStandardStream(StandardStream) {
  return std::nullopt;
}

bool IsControllingTerminalAlias(SystemFile) {
  return false;
}

SystemResult<std::size_t> ReadAt(SystemFile file, char* bytes, std::size_t size,
                                 std::uint64_t offset) {
  std::size_t got = 0;
  while (got < size) {
    OVERLAPPED at = AtOffset(offset + got);
    DWORD n = 0;
    if (!ReadFile(HandleOf(file), bytes + got, ChunkOf(size - got), &n, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) break;
      return {got, LastError()};
    }
    if (n == 0) break;
    got += n;
  }
  return {got, 0};
}

// A write that takes nothing at all means the disk is full.
SystemResult<std::size_t> WriteAt(SystemFile file, const char* bytes, std::size_t size,
                                  std::uint64_t offset) {
  std::size_t written = 0;
  while (written < size) {
    OVERLAPPED at = AtOffset(offset + written);
    DWORD n = 0;
    if (!WriteFile(HandleOf(file), bytes + written, ChunkOf(size - written), &n, &at))
      return {written, LastError()};
    if (n == 0) return {written, ERROR_DISK_FULL};
    written += n;
  }
  return {written, 0};
}

SystemResult<std::size_t> WriteOnward(SystemFile file, const char* bytes, std::size_t size) {
  std::size_t written = 0;
  while (written < size) {
    DWORD n = 0;
    if (!WriteFile(HandleOf(file), bytes + written, ChunkOf(size - written), &n, nullptr))
      return {written, LastError()};
    if (n == 0) return {written, ERROR_DISK_FULL};
    written += n;
  }
  return {written, 0};
}

// No other program can write while this run holds the file (its share mode
// lets others only read), so the end found before the write is where the bytes go.
SystemResult<Appended> AppendAtEnd(SystemFile file, const char* bytes, std::size_t size) {
  LARGE_INTEGER end{};
  if (!GetFileSizeEx(HandleOf(file), &end)) return {{}, LastError()};
  const auto offset = static_cast<std::uint64_t>(end.QuadPart);
  const SystemResult<std::size_t> written = WriteAt(file, bytes, size, offset);
  return {{offset, written.value}, written.error};
}

// Nobody else writes while this run holds the file (its share mode).
void AwaitWriteUnderWay(SystemFile) {}

SystemError TruncateFile(SystemFile file, std::uint64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
  if (SetFileInformationByHandle(HandleOf(file), FileEndOfFileInfo, &end, sizeof end)) return 0;
  return LastError();
}

// The share mode the file was opened with (kShareMode) lets nobody else open it
// for writing while this run holds it, and nobody could hold it so then.
bool KeepOtherWritersOut(SystemFile) {
  static_assert((kShareMode & FILE_SHARE_WRITE) == 0);
  return true;
}

void LetOtherWritersIn(SystemFile) {}

// A device keeps nothing to make durable.
SystemError SyncFile(SystemFile file) {
  if (!IsDisk(file)) return 0;
  return FlushFileBuffers(HandleOf(file)) ? 0 : LastError();
}

SystemError SyncData(SystemFile file) {
  return SyncFile(file);
}

// The file system keeps a new name with the file's own data: FlushFileBuffers
// on the file is all there is to do.
SystemError SyncFolderOf(const std::string&) {
  return 0;
}

SystemError CloseFile(SystemFile file) {
  return CloseHandle(HandleOf(file)) ? 0 : LastError();
}

// Names ignore letter case on Windows' own file systems: the system finds
// BINKLEY.EVT when asked for binkley.evt.
std::optional<std::string> EntryDifferingInCase(const std::string&) {
  return std::nullopt;
}

// A link that leads nowhere fails to open as a missing file does; it is
// taken as one.
bool IsLinkToMissingFile(const std::string&) {
  return false;
}

bool IsExistingFolder(const std::string& path) {
  const WideName wide = Widened(path);
  if (wide.error != 0 || wide.text.empty()) return false;
  const DWORD attributes = GetFileAttributesW(wide.text.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace skedwiz
