#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/event_file.h"
#include "driver/event_line.h"
#include "support/event_file_checks.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::FolderContents;
using testing::LockHolder;
using testing::LockKind;
using testing::OldText;
using testing::OpenDescriptorCount;
using testing::ReadFileBytes;
using testing::RunInChild;
using testing::TempFolder;
using testing::WriteFileBytes;

constexpr char kMarker = 0x1A;

std::string PlaceName(FailurePlace place) {
  switch (place) {
    case FailurePlace::kOpen:
      return "the open";
    case FailurePlace::kWrite:
      return "a write";
    case FailurePlace::kClose:
      return "the close";
    case FailurePlace::kEndOfInput:
      return "the end of input";
    case FailurePlace::kMainFlow:
      return "the run itself";
  }
  return "nowhere";
}

// "<message> at <place>", or "no failure".
template <typename Action>
std::string OutcomeOf(Action action) {
  try {
    action();
    return "no failure";
  } catch (const RunError& error) {
    return error.message + " at " + PlaceName(error.place);
  }
}

// `count` lines of `bytes` bytes each (line end included), each its own letter.
std::vector<EventLine> NumberedLines(int count, std::size_t bytes) {
  std::vector<EventLine> lines;
  for (int i = 0; i < count; ++i) {
    EventLine line{"Event", "Mon", "00:00 01:00", "", ""};
    line.errorlevel_tags = std::string(bytes - 2 - EventLineText(line).size(), 'a' + i % 26);
    lines.push_back(line);
  }
  return lines;
}

std::string FileBytes(const std::vector<EventLine>& lines, std::size_t count) {
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += EventLineText(lines[i]) + "\r\n";
  return bytes;
}

// Appends the lines and closes; "<outcome> after <n> lines" tells how many
// WriteEventLine calls returned before the failure.
std::string AppendAndTell(EventFile& event_file, const std::string& name,
                          const std::vector<EventLine>& lines) {
  int given = 0;
  const std::string outcome = OutcomeOf([&] {
    OpenEventFile(event_file, name);
    for (const EventLine& line : lines) {
      WriteEventLine(event_file, EventLineText(line));
      ++given;
    }
    CloseEventFile(event_file);
  });
  return outcome + " after " + std::to_string(given) + " lines";
}

// Two groups of four upper-case hexadecimal digits joined by a colon.
bool IsLocation(const std::string& text) {
  if (text.size() != 9 || text[4] != ':') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 4 && std::string_view("0123456789ABCDEF").find(text[i]) == std::string_view::npos)
      return false;
  return true;
}

TEST(FailureLocation, EachPlaceHasItsOwnAddress) {
  std::set<std::string> seen;
  for (const FailurePlace place : {FailurePlace::kOpen, FailurePlace::kWrite, FailurePlace::kClose,
                                   FailurePlace::kEndOfInput, FailurePlace::kMainFlow}) {
    const std::string location = FailureLocation(place);
    EXPECT_TRUE(IsLocation(location)) << location;
    EXPECT_TRUE(seen.insert(location).second) << location << " used twice";
  }
}

// A failure names the file it concerns and carries the system's own words for
// it, when the system gave any, for a diagnostic beside the report.
TEST(RunError, TellsThePathAndTheSystemsWords) {
  EventFile event_file;
  TempFolder folder;
  const std::string missing = folder.Answer() + "missing/binkley.evt";
  const std::string fifo = folder.EventFilePath();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string link = folder.Answer() + "link.evt";
  ASSERT_EQ(symlink("gone.evt", link.c_str()), 0);
  const std::string socket_name = folder.Answer() + "socket.evt";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_name.c_str(), sizeof address.sun_path - 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  close(socket_fd);
  for (const auto& [name, reason] :
       {std::pair{missing, std::string(std::strerror(ENOENT))},
        std::pair{fifo, std::string("a named pipe")},
        std::pair{socket_name, std::string("a socket")},
        std::pair{link, std::string("a symbolic link to a missing file")}}) {
    try {
      OpenEventFile(event_file, name);
      ADD_FAILURE() << name << " opened";
    } catch (const RunError& error) {
      EXPECT_EQ(error.path, name);
      EXPECT_EQ(error.system_reason, reason);
    }
  }
}

// Failures of the open, each made real in a fresh folder: no descriptor stays
// open and nothing in the folder changes.
struct OpenFailureCase {
  const char* name;
  std::string (*prepare)(const TempFolder& folder);  // gives the event file name
  const char* outcome;
};

void PrintTo(const OpenFailureCase& param, std::ostream* out) {
  *out << param.name;
}

class OpenFailureTest : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(OpenFailureTest, FailsWithTheMessageAndChangesNothing) {
  EventFile event_file;
  const OpenFailureCase& param = GetParam();
  TempFolder folder;
  const std::string name = param.prepare(folder);
  const auto before = FolderContents(folder.path());
  const int descriptors = OpenDescriptorCount();
  EXPECT_EQ(OutcomeOf([&] { OpenEventFile(event_file, name); }), param.outcome);
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_EQ(FolderContents(folder.path()), before);
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenFailureTest,
    ::testing::Values(
        OpenFailureCase{
            "MissingFolder",
            +[](const TempFolder& folder) { return folder.Answer() + "missing/binkley.evt"; },
            "Path not found at the open"},
        OpenFailureCase{"PathThroughARegularFile",
                        +[](const TempFolder& folder) {
                          WriteFileBytes(folder.Answer() + "plain", "text");
                          return folder.Answer() + "plain/binkley.evt";
                        },
                        "Path not found at the open"},
        OpenFailureCase{"FolderNameTooLong",
                        +[](const TempFolder& folder) {
                          return folder.Answer() + std::string(300, 'a') + "/binkley.evt";
                        },
                        "Bad file name at the open"},
        OpenFailureCase{"FileNameTooLong",
                        +[](const TempFolder& folder) {
                          return folder.Answer() + std::string(300, 'a') + "binkley.evt";
                        },
                        "Bad file name at the open"},
        OpenFailureCase{"NulByteInTheName",
                        +[](const TempFolder& folder) {
                          return folder.Answer() + std::string("a\0b", 3) + "binkley.evt";
                        },
                        "Bad file name at the open"},
        OpenFailureCase{"FolderNamedLikeTheFile",
                        +[](const TempFolder& folder) {
                          mkdir(folder.EventFilePath().c_str(), 0755);
                          return folder.EventFilePath();
                        },
                        "Path/File access error at the open"},
        OpenFailureCase{"UpperCaseFolderNamedLikeTheFile",
                        +[](const TempFolder& folder) {
                          mkdir((folder.Answer() + "BINKLEY.EVT").c_str(), 0755);
                          return folder.EventFilePath();
                        },
                        "Path/File access error at the open"},
        // Not created through the link, as `>>` would create its target.
        OpenFailureCase{"SymbolicLinkToAMissingFile",
                        +[](const TempFolder& folder) {
                          const std::string name = folder.EventFilePath();
                          if (symlink("target.evt", name.c_str()) != 0) return std::string();
                          return name;
                        },
                        "Path/File access error at the open"},
        OpenFailureCase{"SymbolicLinkToItself",
                        +[](const TempFolder& folder) {
                          const std::string name = folder.EventFilePath();
                          if (symlink("binkley.evt", name.c_str()) != 0) return std::string();
                          return name;
                        },
                        "Path not found at the open"},
        OpenFailureCase{"SocketNamedLikeTheFile",
                        +[](const TempFolder& folder) {
                          const std::string name = folder.EventFilePath();
                          sockaddr_un address{};
                          address.sun_family = AF_UNIX;
                          std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
                          const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
                          bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
                          close(fd);
                          return name;
                        },
                        "Device unavailable at the open"},
        // A FIFO would take the lines and keep none: refused before any event is asked.
        OpenFailureCase{"FifoNamedLikeTheFile",
                        +[](const TempFolder& folder) {
                          mkfifo(folder.EventFilePath().c_str(), 0644);
                          return folder.EventFilePath();
                        },
                        "Path/File access error at the open"}),
    [](const auto& info) { return std::string(info.param.name); });

// The outcome of an open of `name` in a child that gives up root when it has it
// (and takes `mask` as its umask, when given): "skip" when it cannot, "left
// open" when the failed open left the file open or a descriptor behind.
std::string OpenUnprivileged(const std::string& name, std::optional<mode_t> mask) {
  return RunInChild([&] {
    if (!testing::BecomeUnprivileged()) return std::string("skip");
    if (mask) umask(*mask);
    EventFile event_file;
    const int descriptors = OpenDescriptorCount();
    const std::string result = OutcomeOf([&] { OpenEventFile(event_file, name); });
    if (EventFileIsOpen(event_file) || OpenDescriptorCount() != descriptors)
      return std::string("left open");
    return result;
  });
}

// Permissions hold only for a process without privileges: the open runs in a
// child that gives up root when it has it.
struct PermissionCase {
  const char* name;
  mode_t folder_mode;
  const char* existing;  // the file's bytes, or null for no file
  const char* outcome;
};

void PrintTo(const PermissionCase& param, std::ostream* out) {
  *out << param.name;
}

class PermissionTest : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(PermissionTest, RefusedOpenLeavesTheFolderAsItWas) {
  const PermissionCase& param = GetParam();
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  if (param.existing != nullptr) {
    WriteFileBytes(name, param.existing);
    chmod(name.c_str(), 0444);
  }
  chmod(folder.path().c_str(), param.folder_mode);
  const std::string outcome = OpenUnprivileged(name, std::nullopt);
  chmod(folder.path().c_str(), 0700);
  if (outcome == "skip") GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_EQ(outcome, param.outcome);
  if (param.existing == nullptr) {
    EXPECT_TRUE(FolderContents(folder.path()).empty());
  } else {
    EXPECT_EQ(ReadFileBytes(name), param.existing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, PermissionTest,
    ::testing::Values(PermissionCase{"ReadOnlyFile", 0755, "Event Mon 00:00 01:00    \r\n",
                                     "Path/File access error at the open"},
                      PermissionCase{"FolderThatCannotTakeANewFile", 0555, nullptr,
                                     "Path/File access error at the open"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file made with no permissions at all (the operator's umask takes them all):
// the creating process may use what it made, but the reopening is refused. The
// empty file goes again, so that it does not block the next run.
TEST(OpenFailure, CreatedFileThatCannotBeOpenedAgain) {
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  chmod(folder.path().c_str(), 0777);
  const std::string outcome = OpenUnprivileged(name, 0777);
  chmod(folder.path().c_str(), 0700);
  if (outcome == "skip") GTEST_SKIP() << "cannot become an unprivileged user here";
  EXPECT_EQ(outcome, "File not found at the open");
  EXPECT_TRUE(FolderContents(folder.path()).empty());
}

class LockTest : public ::testing::TestWithParam<LockKind> {};

TEST_P(LockTest, FileLockedByAnotherProcessIsRefusedUntilReleased) {
  EventFile event_file;
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  const std::string before = OldText(80);
  WriteFileBytes(name, before);
  LockHolder holder(name, GetParam());
  ASSERT_TRUE(holder.locked());
  const int descriptors = OpenDescriptorCount();
  EXPECT_EQ(OutcomeOf([&] { OpenEventFile(event_file, name); }), "Permission denied at the open");
  // The reason names the process, so the operator knows what to end.
  try {
    OpenEventFile(event_file, name);
    ADD_FAILURE() << "opened";
  } catch (const RunError& error) {
    EXPECT_EQ(error.system_reason, "in use by process " + std::to_string(holder.pid()));
  }
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
  EXPECT_EQ(ReadFileBytes(name), before);

  holder.Release();
  const std::vector<EventLine> lines = NumberedLines(1, 40);
  EXPECT_EQ(AppendAndTell(event_file, name, lines), "no failure after 1 lines");
  EXPECT_EQ(ReadFileBytes(name), before + FileBytes(lines, 1));
}

INSTANTIATE_TEST_SUITE_P(Locks, LockTest, ::testing::ValuesIn(testing::kLockKinds),
                         [](const auto& info) { return testing::LockKindName(info.param); });

// The disk fills at an exact byte: a file-size limit in a child process. Each
// line is written when it is confirmed, so the failure shows at the line that
// does not fit; the file then holds what stood before the new lines and the
// whole new lines that fitted, never part of one.
struct DiskFullCase {
  const char* name;
  std::string before;
  std::string kept;  // what stands before the new lines afterwards
  int lines;         // of 100 bytes each
  off_t limit;
  const char* outcome;
  int whole_lines_kept;
};

void PrintTo(const DiskFullCase& param, std::ostream* out) {
  *out << param.name;
}

class DiskFullTest : public ::testing::TestWithParam<DiskFullCase> {};

TEST_P(DiskFullTest, FileEndsWithTheLastWholeLine) {
  EventFile event_file;
  const DiskFullCase& param = GetParam();
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  WriteFileBytes(name, param.before);
  const std::vector<EventLine> lines = NumberedLines(param.lines, 100);
  const std::string outcome = RunInChild([&] {
    const rlimit limit{static_cast<rlim_t>(param.limit), static_cast<rlim_t>(param.limit)};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    return AppendAndTell(event_file, name, lines);
  });
  EXPECT_EQ(outcome, param.outcome);
  EXPECT_EQ(ReadFileBytes(name), param.kept + FileBytes(lines, param.whole_lines_kept));
}

const std::string kOld40 = OldText(40);
const std::string kOldThenPadding = OldText(40) + kMarker + "    \r\n    ";
const std::string kOldThenText = OldText(40) + kMarker + "0123456789\r\n";
const std::string kOldThenFormerMarker = OldText(40) + "\n0123456789\r\n";

INSTANTIATE_TEST_SUITE_P(
    Limits, DiskFullTest,
    ::testing::Values(DiskFullCase{"LimitInsideALine", kOld40, kOld40, 12, 690,
                                   "Disk full at a write after 6 lines", 6},
                      DiskFullCase{"LimitAtALineEnd", kOld40, kOld40, 12, 740,
                                   "Disk full at a write after 7 lines", 7},
                      DiskFullCase{"LimitInsideTheFirstLine", kOld40, kOld40, 3, 90,
                                   "Disk full at a write after 0 lines", 0},
                      DiskFullCase{"NoRoomAtAll", kOld40, kOld40, 3, 40,
                                   "Disk full at a write after 0 lines", 0},
                      DiskFullCase{"LineEndInFrontFitsButNotTheLine", OldText(45), OldText(45), 1,
                                   60, "Disk full at a write after 0 lines", 0},
                      DiskFullCase{"NothingFitsOverAMarker", kOldThenPadding, kOldThenPadding, 1,
                                   40, "Disk full at a write after 0 lines", 0},
                      DiskFullCase{"PartOfTheFirstLineOverAMarker", kOldThenPadding, kOld40, 1, 90,
                                   "Disk full at a write after 0 lines", 0},
                      // The marker became a line end before the line found no room.
                      DiskFullCase{"NoRoomAfterAMarkerBeforeText", kOldThenText,
                                   kOldThenFormerMarker, 2, static_cast<off_t>(kOldThenText.size()),
                                   "Disk full at a write after 0 lines", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program has the file open while a write fails part-way: the file is
// not cut (that program may have appended behind the part), the part is made a
// line of blanks instead, which the mailer reads as no line.
TEST(DiskFull, PartOfALineIsBlankedWhileAnotherProgramHasTheFileOpen) {
  EventFile event_file;
  TempFolder folder;
  const std::string name = folder.EventFilePath();
  WriteFileBytes(name, kOld40);
  const std::vector<EventLine> lines = NumberedLines(12, 100);
  const std::string outcome = RunInChild([&] {
    const rlimit limit{690, 690};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    const int reader = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string told = AppendAndTell(event_file, name, lines);
    close(reader);
    return told;
  });
  EXPECT_EQ(outcome, "Disk full at a write after 6 lines");
  EXPECT_EQ(ReadFileBytes(name),
            kOld40 + FileBytes(lines, 6) + "\r\n" + std::string(46, ' ') + "\r\n");
}

// A device standing where the file should be: it is written as it is.
struct DeviceCase {
  const char* name;
  const char* device;
  const char* outcome;
};

void PrintTo(const DeviceCase& param, std::ostream* out) {
  *out << param.name;
}

class DeviceTest : public ::testing::TestWithParam<DeviceCase> {};

TEST_P(DeviceTest, LinesGoToTheDevice) {
  EventFile event_file;
  const DeviceCase& param = GetParam();
  struct stat device {};
  if (stat(param.device, &device) != 0 || !S_ISCHR(device.st_mode))
    GTEST_SKIP() << "no " << param.device << " here";
  TempFolder folder;
  ASSERT_EQ(symlink(param.device, folder.EventFilePath().c_str()), 0);
  const int descriptors = OpenDescriptorCount();
  EXPECT_EQ(AppendAndTell(event_file, folder.EventFilePath(), NumberedLines(3, 100)),
            param.outcome);
  EXPECT_FALSE(EventFileIsOpen(event_file));
  EXPECT_EQ(OpenDescriptorCount(), descriptors);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceTest,
    ::testing::Values(DeviceCase{"FullDevice", "/dev/full", "Disk full at a write after 0 lines"},
                      DeviceCase{"NullDevice", "/dev/null", "no failure after 3 lines"}),
    [](const auto& info) { return std::string(info.param.name); });

// A device that cannot seek, as a serial line or a printer port is: a
// pseudo-terminal stands in for one. Each line arrives on its other side, in
// order, as it was written.
TEST(EventFileDevice, APseudoTerminalReceivesEveryLine) {
  EventFile event_file;
  int master = -1;
  int slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios raw{};
  ASSERT_EQ(tcgetattr(slave, &raw), 0);
  cfmakeraw(&raw);  // the bytes as they are, no CR added before LF
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);
  TempFolder folder;
  ASSERT_EQ(symlink(ttyname(slave), folder.EventFilePath().c_str()), 0);
  const std::vector<EventLine> lines = NumberedLines(3, 100);
  EXPECT_EQ(AppendAndTell(event_file, folder.EventFilePath(), lines), "no failure after 3 lines");
  const std::string expected = FileBytes(lines, lines.size());
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (received.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{master, POLLIN, 0};
    if (poll(&ready, 1, testing::MillisecondsUntil(deadline)) <= 0) break;
    char bytes[512];
    const ssize_t got = read(master, bytes, sizeof bytes);
    if (got <= 0) break;
    received.append(bytes, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(received, expected);
  close(slave);
  close(master);
}

// Small file systems of their own, in a child with a private mount table (root
// only; skipped where mounting is not allowed).
bool MountSmallDisk(const std::string& where, unsigned long flags, const char* options) {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  return mount("skedwiz", where.c_str(), "tmpfs", flags, options) == 0;
}

struct SmallDiskCase {
  const char* name;
  std::string (*run)(const std::string& disk);  // the child's report
  const char* outcome;
};

void PrintTo(const SmallDiskCase& param, std::ostream* out) {
  *out << param.name;
}

class SmallDiskTest : public ::testing::TestWithParam<SmallDiskCase> {};

TEST_P(SmallDiskTest, RefusesWithTheMessage) {
  const SmallDiskCase& param = GetParam();
  TempFolder folder;
  const std::string disk = folder.Answer() + "disk";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  const std::string outcome = RunInChild([&] { return param.run(disk); });
  if (outcome == "skip") GTEST_SKIP() << "cannot mount a file system here";
  EXPECT_EQ(outcome, param.outcome);
}

std::string OpenOnDiskWithoutRoomForAnEntry(const std::string& disk) {
  if (!MountSmallDisk(disk, 0, "nr_inodes=1")) return "skip";
  EventFile event_file;
  const std::string name = disk + "/binkley.evt";
  const std::string outcome = OutcomeOf([&] { OpenEventFile(event_file, name); });
  return access(name.c_str(), F_OK) == 0 ? "created" : outcome;
}

std::string OpenMissingOnWriteProtectedDisk(const std::string& disk) {
  if (!MountSmallDisk(disk, MS_RDONLY, "")) return "skip";
  EventFile event_file;
  return OutcomeOf([&] { OpenEventFile(event_file, disk + "/binkley.evt"); });
}

std::string OpenExistingOnWriteProtectedDisk(const std::string& disk) {
  if (!MountSmallDisk(disk, 0, "")) return "skip";
  const std::string name = disk + "/binkley.evt";
  WriteFileBytes(name, OldText(40));
  if (mount(nullptr, disk.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return "skip";
  EventFile event_file;
  const std::string outcome = OutcomeOf([&] { OpenEventFile(event_file, name); });
  return ReadFileBytes(name) == OldText(40) ? outcome : "changed";
}

// Reports the outcome only when the file holds nothing but whole lines, in order.
std::string FillSmallDisk(const std::string& disk) {
  if (!MountSmallDisk(disk, 0, "size=16k")) return "skip";
  EventFile event_file;
  const std::string name = disk + "/binkley.evt";
  const std::vector<EventLine> lines = NumberedLines(300, 100);
  const std::string outcome = OutcomeOf([&] {
    OpenEventFile(event_file, name);
    for (const EventLine& line : lines) WriteEventLine(event_file, EventLineText(line));
    CloseEventFile(event_file);
  });
  const std::string bytes = ReadFileBytes(name);
  const std::size_t kept = bytes.size() / 100;
  if (kept == 0 || bytes != FileBytes(lines, kept)) return "not whole lines: " + bytes;
  return outcome;
}

INSTANTIATE_TEST_SUITE_P(
    Disks, SmallDiskTest,
    ::testing::Values(
        SmallDiskCase{"FolderWithoutRoomForAnotherEntry", OpenOnDiskWithoutRoomForAnEntry,
                      "Too many files at the open"},
        SmallDiskCase{"WriteProtectedDiskWithoutTheFile", OpenMissingOnWriteProtectedDisk,
                      "Permission denied at the open"},
        SmallDiskCase{"WriteProtectedDiskWithTheFile", OpenExistingOnWriteProtectedDisk,
                      "Permission denied at the open"},
        SmallDiskCase{"DiskFillsWhileWriting", FillSmallDisk, "Disk full at a write"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace skedwiz
