// The event file's system calls on Windows, on real files in a temporary folder.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/event_file_system.h"
#include "support/bytes.h"
#include "windows/windows_folder.h"

namespace skedwiz {
namespace {

using testing::FileContent;
using testing::WindowsFolder;
using testing::WriteFileContent;

// Closes what a test opened, also when an assertion ends the test early.
struct OpenedFile {
  SystemResult<SystemFile> result;
  // An error of 0 means a file is open. A test that closes the file itself sets `result.error` to
  // -1 afterwards, so that this destructor does not close it a second time. A copy of this struct
  // would close the same file again, so build it in place from the call's result.
  ~OpenedFile() {
    if (result.error == 0) CloseFile(result.value);
  }
};

// A drive letter that names no drive here.
std::string MissingDrive() {
  // The system is asked about each root in turn, "Q:\" first, and the first without a drive is
  // returned without its backslash, as "Q:". Callers add the rest: "Q:binkley.evt" is relative to
  // the drive's current folder, "Q:\binkley.evt" starts at its top. Z is not tried, as Wine shows
  // its host's files there.
  for (char letter = 'Q'; letter <= 'Y'; ++letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR) return std::string(1, letter) + ":";
  }
  return "";
}

// Another program, started with pipes for its standard input and output.
class OtherProgram {
 public:
  // `program` lies beside this test program; its one argument is `argument`.
  OtherProgram(const std::wstring& program, const std::string& argument) {
    // The TRUE makes both ends of both pipes inheritable, which the child's ends must be to reach
    // it.
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE child_input = nullptr;
    HANDLE child_output = nullptr;
    CreatePipe(&child_input, &input_, &inherited, 0);
    CreatePipe(&output_, &child_output, &inherited, 0);
    // The ends kept here must not pass to the child. If it inherited the writing end of its own
    // input, closing `input_` here would not end that input, and a child waiting for the end would
    // go on waiting.
    SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = child_output;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    // Both parts are quoted, so a space in the folder's path does not split the program name or
    // its argument in two.
    std::wstring command = L"\"" + Beside(program) + L"\" \"" + testing::Wide(argument) + L"\"";
    PROCESS_INFORMATION started{};
    // The command goes in through `data()` because CreateProcessW may write into the buffer it is
    // given. When the start fails, `process_` stays null, which is what `started()` and `Wait` go
    // by.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &started)) {
      process_ = started.hProcess;
      CloseHandle(started.hThread);
    }
    // The child has its own copies of these by now. Were `child_output` left open here, a read
    // from `output_` would not end when the child exits, since a writer would still exist.
    CloseHandle(child_input);
    CloseHandle(child_output);
  }
  ~OtherProgram() {
    // The input is closed before the wait because file_holder runs until its standard input ends.
    // The other way round, the wait would last its whole minute and then kill the program.
    CloseInput();
    Wait();
    CloseHandle(output_);
    if (process_ != nullptr) CloseHandle(process_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;

  bool started() const { return process_ != nullptr; }
  // One line of its output without its line end; what there was at the end of it.
  std::string ReadLine() {
    std::string line;
    char byte = 0;
    DWORD got = 0;
    // Reading one byte at a time leaves whatever follows the line in the pipe for the next call. A
    // failed read, as when the child has exited and the pipe is empty, ends the line too. "held"
    // followed by CR LF comes back as "held".
    while (ReadFile(output_, &byte, 1, &got, nullptr) && got == 1 && byte != '\n')
      if (byte != '\r') line += byte;
    return line;
  }
  void CloseInput() {
    // Setting the handle to null makes a second call harmless: a test may close the input early
    // and the destructor still calls this.
    if (input_ != nullptr) CloseHandle(input_);
    input_ = nullptr;
  }
  // Its exit code; -1 when it did not end within a generous deadline.
  int Wait() {
    // The process handle stays open until the destructor, so waiting again after the program has
    // ended returns the same code at once. A program that overruns the minute is terminated, so it
    // does not outlive the test.
    if (process_ == nullptr) return -1;
    if (WaitForSingleObject(process_, 60000) != WAIT_OBJECT_0) {
      TerminateProcess(process_, 1);
      return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return static_cast<int>(code);
  }

 private:
  static std::wstring Beside(const std::wstring& program) {
    wchar_t self[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, size);
    // The cut keeps the last separator, so the program's name can follow directly. Without any
    // separator `npos + 1` wraps to 0 and the bare name is left.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + program;
  }
  // Null until the program has started. `input_` is the writing end of its standard input,
  // `output_` the reading end of its standard output.
  HANDLE process_ = nullptr;
  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
};

TEST(EventFileWindows, AnotherProgramHoldingTheFileKeepsThisRunOut) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "old\r\n");
  OtherProgram holder(L"file_holder.exe", name);
  ASSERT_TRUE(holder.started());
  // The line is printed only after the holder's open has succeeded, so waiting for it rules out
  // that this test opens the file first.
  ASSERT_EQ(holder.ReadLine(), "held");
  {
    OpenedFile refused{OpenExistingFile(name)};
    EXPECT_EQ(FileErrorMessage(refused.result.error, FileAction::kOpening), "Permission denied")
        << SystemErrorText(refused.result.error);
  }
  // The end of its input makes the holder close the file and exit with 0. Waiting for that exit
  // before the next open makes sure the file has been let go.
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  OpenedFile after{OpenExistingFile(name)};
  EXPECT_EQ(after.result.error, 0);
}

TEST(EventFileWindows, ThisRunHoldingTheFileKeepsAnotherProgramOut) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "old\r\n");
  OpenedFile held{OpenExistingFile(name)};
  ASSERT_EQ(held.result.error, 0);
  OtherProgram other(L"file_holder.exe", name);
  ASSERT_TRUE(other.started());
  // The holder prints the raw system error, so this shows that the share mode refused it and not
  // some other failure. It then exits with 1 without waiting for its input.
  EXPECT_EQ(other.ReadLine(), "refused " + std::to_string(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(other.Wait(), 1);
  // Readers are let in.
  EXPECT_EQ(FileContent(name), "old\r\n");
}

TEST(EventFileWindows, CreatesWritesReadsCutsAndClosesAFile) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  OpenedFile created{CreateNewFile(name)};
  ASSERT_EQ(created.result.error, 0);
  const SystemFile file = created.result.value;

  // 27 bytes, counting CR and LF. The "Z" written at offset 5 below replaces the space after
  // "Event", so the length stays 27.
  const std::string text = "Event Tue|Thu 22:00 23:30\r\n";
  const SystemResult<std::size_t> written = WriteAt(file, text.data(), text.size(), 0);
  EXPECT_EQ(written.error, 0);
  EXPECT_EQ(written.value, text.size());
  // Writing at an offset overwrites there; the length follows the last byte.
  EXPECT_EQ(WriteAt(file, "Z", 1, 5).error, 0);
  EXPECT_EQ(StatusOf(file).value.length, text.size());

  // The buffer is larger than the 21 bytes from offset 6 to the end, so the read comes back short,
  // with the count in `value` and no error.
  char tail[64] = {};
  const SystemResult<std::size_t> read = ReadAt(file, tail, sizeof tail, 6);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(std::string(tail, read.value), text.substr(6));
  // Past the end there is nothing to read, and that is no failure.
  EXPECT_EQ(ReadAt(file, tail, sizeof tail, 1000).value, 0u);

  // Nine bytes leave "EventZTue", the "Z" from the earlier write included.
  EXPECT_EQ(TruncateFile(file, 9), 0);
  EXPECT_EQ(StatusOf(file).value.length, 9u);
  EXPECT_EQ(SyncFile(file), 0);
  // Readers are let in while the run holds the file.
  EXPECT_EQ(FileContent(name), "EventZTue");
  EXPECT_EQ(CloseFile(file), 0);
  // The file was closed by hand just above, so `created` is marked as holding none and its
  // destructor leaves the handle alone.
  created.result.error = -1;
  // The temporary lives to the end of the whole expression: the file is still open while its
  // status is asked, and closed right after.
  EXPECT_EQ(StatusOf(OpenedFile{OpenExistingFile(name)}.result.value).value.kind,
            FileKind::kRegular);
}

TEST(EventFileWindows, ASecondWriterIsRefusedByTheShareMode) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "old\r\n");
  OpenedFile first{OpenExistingFile(name)};
  ASSERT_EQ(first.result.error, 0);
  EXPECT_EQ(LockFile(first.result.value), 0);

  OpenedFile second{OpenExistingFile(name)};
  // The refusal comes from the open itself, before the second run could try `LockFile`.
  EXPECT_EQ(second.result.error, ERROR_SHARING_VIOLATION);
  EXPECT_EQ(FileErrorMessage(second.result.error, FileAction::kOpening), "Permission denied");
  // Nor may anyone replace or remove it meanwhile.
  EXPECT_NE(RemoveFile(name), 0);
  EXPECT_EQ(FileContent(name), "old\r\n");
}

TEST(EventFileWindows, AReaderThatSharesNoWritingKeepsThisRunOut) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "");
  // FILE_SHARE_READ alone shuts out anyone who asks to write for as long as this handle is open,
  // and the run opens its file for writing.
  const HANDLE reader = CreateFileW(testing::Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  OpenedFile opened{OpenExistingFile(name)};
  EXPECT_EQ(FileErrorMessage(opened.result.error, FileAction::kOpening), "Permission denied");
  CloseHandle(reader);
}

TEST(EventFileWindows, ALockHeldByAReaderIsFoundAtTheOpen) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "Event Mon 01:00 02:00\r\n");
  // This reader does share writing, so the run's open succeeds and only the lock is left to stop
  // it.
  const HANDLE reader =
      CreateFileW(testing::Wide(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  OVERLAPPED start{};
  // Locks the first 10 of the file's 23 bytes. Windows ties such a lock to the handle, so it also
  // stands against the other handle that this same process opens below.
  ASSERT_TRUE(LockFileEx(reader, LOCKFILE_EXCLUSIVE_LOCK, 0, 10, 0, &start));

  OpenedFile opened{OpenExistingFile(name)};
  ASSERT_EQ(opened.result.error, 0);
  const SystemError locked = LockFile(opened.result.value);
  EXPECT_EQ(FileErrorMessage(locked, FileAction::kOpening), "Permission denied");

  // An unlock must name exactly the range that was locked, here offset 0 (the zeroed OVERLAPPED)
  // and 10 bytes.
  start = OVERLAPPED{};
  UnlockFileEx(reader, 0, 10, 0, &start);
  CloseHandle(reader);
  // The test lock is given back: others go on reading.
  EXPECT_EQ(LockFile(opened.result.value), 0);
  EXPECT_EQ(FileContent(name), "Event Mon 01:00 02:00\r\n");
}

// One name that cannot be opened, with the message expected for opening it and for creating it. An
// empty `creating` means that a file of that name could be created, so that half of the test is
// left out.
struct Refusal {
  std::string what;
  // The name, given the test folder.
  std::function<std::string(const WindowsFolder&)> name;
  std::string opening;
  std::string creating;
};

// GoogleTest uses this to print the parameter when a case fails.
std::ostream& operator<<(std::ostream& out, const Refusal& refusal) {
  return out << refusal.what;
}

class EventFileWindowsRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(EventFileWindowsRefusal, IsReportedWithItsMessage) {
  WindowsFolder folder;
  // Made for every case, though only "folder of that name" asks for it.
  CreateDirectoryW(testing::Wide(folder.Inside("folder.evt")).c_str(), nullptr);
  const std::string name = GetParam().name(folder);

  OpenedFile opened{OpenExistingFile(name)};
  EXPECT_NE(opened.result.error, 0);
  EXPECT_EQ(FileErrorMessage(opened.result.error, FileAction::kOpening), GetParam().opening)
      << SystemErrorText(opened.result.error);
  // Only "missing file" stops here: its folder exists and its name is valid, so creating it would
  // succeed.
  if (GetParam().creating.empty()) return;
  OpenedFile created{CreateNewFile(name)};
  EXPECT_NE(created.result.error, 0);
  EXPECT_EQ(FileErrorMessage(created.result.error, FileAction::kCreating), GetParam().creating)
      << SystemErrorText(created.result.error);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EventFileWindowsRefusal,
    ::testing::Values(
        Refusal{"missing folder",
                [](const WindowsFolder& f) { return f.Inside("missing\\binkley.evt"); },
                "Path not found", "Path not found"},
        Refusal{"missing folder with slashes",
                [](const WindowsFolder& f) { return f.Inside("missing/binkley.evt"); },
                "Path not found", "Path not found"},
        Refusal{"missing file", [](const WindowsFolder& f) { return f.Inside("binkley.evt"); },
                "File not found", ""},
        Refusal{"character names may not hold",
                [](const WindowsFolder& f) { return f.Inside("bin<ley.evt"); }, "Bad file name",
                "Bad file name"},
        Refusal{"not UTF-8", [](const WindowsFolder& f) { return f.Inside("bin\xFFley.evt"); },
                "Bad file name", "Bad file name"},
        Refusal{"NUL inside",
                [](const WindowsFolder& f) { return f.Inside(std::string("a\0b", 3)); },
                "Bad file name", "Bad file name"},
        Refusal{"folder of that name",
                [](const WindowsFolder& f) { return f.Inside("folder.evt"); },
                "Path/File access error", "Path/File access error"},
        Refusal{"drive-relative on a missing drive",
                [](const WindowsFolder&) { return MissingDrive() + "binkley.evt"; },
                "Device unavailable", "Device unavailable"},
        Refusal{"missing drive's top folder",
                [](const WindowsFolder&) { return MissingDrive() + "\\binkley.evt"; },
                "Path not found", "Path not found"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
      // GoogleTest takes no spaces in the name of a parameterized test, and the descriptions have
      // them.
      return testing::TestName(info.param.what);
    });

TEST(EventFileWindows, AReadOnlyFileIsAnAccessError) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  WriteFileContent(name, "x");
  SetFileAttributesW(testing::Wide(name).c_str(), FILE_ATTRIBUTE_READONLY);
  // Tries whether the system enforces the attribute at all, with a plain open for writing. Where
  // that succeeds, the refusal expected below would not come, so the test is skipped.
  const HANDLE writer = CreateFileW(testing::Wide(name).c_str(), GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writer != INVALID_HANDLE_VALUE) {
    CloseHandle(writer);
    GTEST_SKIP() << "this system lets a read-only file be written (Wine run by root)";
  }
  OpenedFile opened{OpenExistingFile(name)};
  EXPECT_EQ(FileErrorMessage(opened.result.error, FileAction::kOpening), "Path/File access error");
}

TEST(EventFileWindows, SlashesBackslashesAndLetterCaseNameTheSameFile) {
  WindowsFolder folder;
  CreateDirectoryW(testing::Wide(folder.Inside("BBS")).c_str(), nullptr);
  OpenedFile created{CreateNewFile(folder.Inside("BBS/binkley.evt"))};
  ASSERT_EQ(created.result.error, 0);
  const SystemResult<FileStatus> created_status = StatusOf(created.result.value);
  ASSERT_EQ(created_status.error, 0);
  // `created` stays open throughout, and the names below are compared with it by identity, not by
  // spelling. The last one goes into BBS, out through ".." and in again.
  const FileIdentity identity = created_status.value.identity;
  for (const std::string& other :
       {folder.Inside("BBS\\binkley.evt"), folder.Inside("bbs/BINKLEY.EVT"),
        folder.Inside("BBS\\.\\..\\BBS\\Binkley.Evt")}) {
    const SystemResult<FileStatus> same = StatusOfPath(other);
    EXPECT_EQ(same.error, 0) << other;
    EXPECT_EQ(same.value.identity, identity) << other;
  }
  // The spelling differs from the entry on disk only in case, yet none is reported, since here
  // both spellings already reach the same file.
  EXPECT_FALSE(EntryDifferingInCase(folder.Inside("BBS\\BINKLEY.EVT")).has_value());
  EXPECT_NE(StatusOfPath(folder.Inside("BBS")).value.identity, identity);
  EXPECT_NE(StatusOfPath(folder.Inside("BBS\\other.evt")).error, 0);
}

TEST(EventFileWindows, OnlyAMissingFileMayBeCreatedAndOnlyAnExistingOneIsTaken) {
  WindowsFolder folder;
  WriteFileContent(folder.Inside("binkley.evt"), "");
  // These opens and creations are all expected to fail, so there is no file to close. A missing
  // folder does not count as a missing file: creating the file there would fail as well.
  EXPECT_TRUE(IsMissingName(OpenExistingFile(folder.Inside("other.evt")).error));
  EXPECT_FALSE(IsMissingName(OpenExistingFile(folder.Inside("missing\\binkley.evt")).error));
  EXPECT_FALSE(IsMissingName(OpenExistingFile(folder.Inside("bin<ley.evt")).error));
  EXPECT_TRUE(IsTakenName(CreateNewFile(folder.Inside("binkley.evt")).error));
  EXPECT_FALSE(IsTakenName(CreateNewFile(folder.Inside("missing\\binkley.evt")).error));
}

TEST(EventFileWindows, ACreatedFileIsRemovedAgain) {
  WindowsFolder folder;
  const std::string name = folder.Inside("binkley.evt");
  OpenedFile created{CreateNewFile(name)};
  ASSERT_EQ(created.result.error, 0);
  EXPECT_EQ(CreateNewFile(name).error, ERROR_FILE_EXISTS);
  // The file has to be closed before it is removed, since the run's open handle stands in the way
  // of removal.
  EXPECT_EQ(CloseFile(created.result.value), 0);
  created.result.error = -1;
  EXPECT_EQ(RemoveFile(name), 0);
  EXPECT_EQ(StatusOfPath(name).error, ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RemoveFile(name), ERROR_FILE_NOT_FOUND);
}

TEST(EventFileWindows, TheNulDeviceIsADeviceThatTakesEverything) {
  OpenedFile device{OpenExistingFile("NUL")};
  ASSERT_EQ(device.result.error, 0);
  const SystemFile file = device.result.value;
  EXPECT_EQ(StatusOf(file).value.kind, FileKind::kDevice);
  EXPECT_EQ(StatusOf(file).value.length, 0u);
  // The device reports all 7 bytes as written, though its length is 0.
  EXPECT_EQ(WriteAt(file, "Event\r\n", 7, 0).value, 7u);
  EXPECT_EQ(SyncFile(file), 0);
  EXPECT_EQ(StatusOf(file).value.identity, StatusOfPath("NUL").value.identity);
}

// Wine shows its host's full device as a file of drive Z:.
TEST(EventFileWindows, AWriteToAFullDeviceIsDiskFull) {
  // Opening succeeds where the device exists; only the write fails, with no bytes taken.
  OpenedFile device{OpenExistingFile("Z:\\dev\\full")};
  if (device.result.error != 0) GTEST_SKIP() << "no device that is always full here";
  const SystemResult<std::size_t> written = WriteAt(device.result.value, "Event\r\n", 7, 0);
  EXPECT_EQ(written.value, 0u);
  EXPECT_EQ(FileErrorMessage(written.error, FileAction::kWriting), "Disk full")
      << SystemErrorText(written.error);
}

TEST(EventFileWindows, TheFolderAnswerKeepsDrivesAndBothSeparators) {
  WindowsFolder folder;
  WriteFileContent(folder.Inside("file"), "");
  // The folder's path with every backslash turned into a slash, built in a lambda called on the
  // spot so that the result can be const.
  const std::string with_slashes = [&] {
    std::string path = folder.path();
    for (char& c : path)
      if (c == '\\') c = '/';
    return path;
  }();
  struct Case {
    std::string path;
    bool folder;
  };
  const std::vector<Case> cases = {
      {folder.path(), true},
      {folder.path() + "\\", true},
      {with_slashes, true},
      {with_slashes + "/", true},
      {"C:\\", true},
      {"C:/", true},
      {folder.Inside("file"), false},
      {folder.Inside("missing"), false},
      {MissingDrive() + "\\", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsExistingFolder(c.path), c.folder) << c.path;
}

TEST(EventFileWindows, MessagesDependOnWhatWasBeingDone) {
  struct Case {
    SystemError error;
    FileAction action;
    std::string message;
  };
  // The same error can read differently by action: ERROR_DISK_FULL is "Too many files" when
  // creating but "Disk full" when writing. ERROR_PATH_NOT_FOUND when writing is an access error,
  // while opening a name in a missing folder gives "Path not found".
  const std::vector<Case> cases = {
      {ERROR_DISK_FULL, FileAction::kCreating, "Too many files"},
      {ERROR_DISK_FULL, FileAction::kWriting, "Disk full"},
      {ERROR_CANNOT_MAKE, FileAction::kCreating, "Too many files"},
      {ERROR_TOO_MANY_OPEN_FILES, FileAction::kOpening, "Too many files"},
      {ERROR_WRITE_PROTECT, FileAction::kWriting, "Permission denied"},
      {ERROR_LOCK_VIOLATION, FileAction::kWriting, "Permission denied"},
      {ERROR_NOT_READY, FileAction::kOpening, "Disk not ready"},
      {ERROR_DEV_NOT_EXIST, FileAction::kOpening, "Device unavailable"},
      {ERROR_NOT_DOS_DISK, FileAction::kOpening, "Disk-media error"},
      {ERROR_WRITE_FAULT, FileAction::kWriting, "Device fault"},
      {ERROR_CRC, FileAction::kWriting, "Device I/O error"},
      {ERROR_SECTOR_NOT_FOUND, FileAction::kOpening, "Device I/O error"},
      {ERROR_GEN_FAILURE, FileAction::kWriting, "Device I/O error"},
      {ERROR_PATH_NOT_FOUND, FileAction::kWriting, "Path/File access error"},
      {ERROR_INVALID_FUNCTION, FileAction::kOpening, "Path/File access error"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileErrorMessage(c.error, c.action), c.message)
        << c.error << " " << static_cast<int>(c.action);
}

TEST(EventFileWindows, TheSystemsWordsAreOneLine) {
  // Windows ends its own message texts with a full stop and a line break, and neither may be left
  // in the result.
  const std::string text = SystemErrorText(ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(text.empty());
  EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
  EXPECT_NE(text.back(), '.');
}

}  // namespace
}  // namespace skedwiz
