#include "driver/event_file.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/event_file_system.h"
#include "driver/file_messages.h"
#include "mailer/event_reader.h"

namespace skedwiz {
namespace {

using namespace file_message;  // the texts of the failure report

constexpr char kLineFeed = '\n';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kFileName = kEventFileName;

// A file this run holds open: closed when it goes, so that no way out, a
// failure least of all, has to close it by hand.
class OwnedFile {
 public:
  OwnedFile() = default;
  explicit OwnedFile(SystemFile file) : file_(file) {}
  OwnedFile(OwnedFile&& other) noexcept : file_(std::exchange(other.file_, SystemFile{})) {}
  OwnedFile& operator=(OwnedFile&& other) noexcept {
    if (this != &other) {
      Close();
      file_ = std::exchange(other.file_, SystemFile{});
    }
    return *this;
  }
  OwnedFile(const OwnedFile&) = delete;
  OwnedFile& operator=(const OwnedFile&) = delete;
  ~OwnedFile() { Close(); }

  SystemFile get() const { return file_; }
  // Closes the file now; what the close said (nothing held: no error).
  SystemError Close() {
    if (file_.handle == SystemFile{}.handle) return 0;
    return CloseFile(std::exchange(file_, SystemFile{}));
  }

 private:
  SystemFile file_;
};

}  // namespace

// What the operations keep of the open event file between them.
struct EventFile::State {
  bool open = false;
  std::string name;  // where the file was found (a match in letter case included)
  OwnedFile file;
  // A device is written as it is, one write after the other: no lock, no
  // checks, no seek, no cut, no sync.
  bool regular = false;
  // This run made the file: its name is new in its folder and must be made
  // durable too.
  bool created = false;
  Durability durability = Durability::kAtTheClose;
  // The name of the file this run created is durable.
  bool name_durable = false;
  FileIdentity identity;
  // The bytes of the line being written. A line of up to 512 bytes is one
  // write, as the 512-byte buffer made it; a longer one is one write too, not a
  // write per 512 bytes, so that no kill, reader or other writer ever meets part
  // of a line between two writes.
  std::string buffer;
  // Where the first byte of the buffer goes.
  std::uint64_t position = 0;
  // The file's length and change time as this run last saw them: anything
  // else means another program wrote or cut the file meanwhile.
  std::uint64_t length = 0;
  std::int64_t changed_ns = 0;  // 0: not known
  // No other program can have the file open for writing now (KeepOtherWritersOut).
  bool others_kept_out = false;
  // A line of this run reached the file.
  bool wrote_line = false;
  // The end of the last whole line in the file: a failed write cuts back to it,
  // and no cut ever goes below it.
  std::uint64_t whole_lines_end = 0;
  // The byte before `position` when it is known.
  std::optional<char> byte_before;
  // The 0x1A bytes of the tail: each one that ends up before the appended lines
  // becomes a line end, so that nothing stops a reader before them.
  std::vector<std::uint64_t> markers;
};

namespace {

using OpenFile = EventFile::State;

// Forgets the open file and closes it; returns what the close returned.
SystemError Release(OpenFile& file) {
  OwnedFile held = std::move(file.file);
  file = OpenFile{};
  return held.Close();
}

// The system's words for the error, or who holds the file when that is what
// the error says (an operator who is told "Permission denied" alone changes
// the file's permissions in vain).
RunError Refusal(std::string_view message, FailurePlace place, const std::string& name,
                 SystemError error, SystemFile file = {}) {
  std::optional<std::string> holder = HolderOf(file, error);
  return RunError{std::string(message), place, name,
                  holder ? std::move(*holder) : SystemErrorText(error)};
}

// A refusal while finding and taking hold of the file: at the open, or when
// the path is opened again before a line.
[[noreturn]] void FailOpen(std::string_view message, FailurePlace place, const std::string& name,
                           SystemError error) {
  throw Refusal(message, place, name, error);
}

// `size` bytes that the mailer reads as no line at all: `first` (a line end
// for the line before, when it has none), then blanks ending in CR LF, or a
// lone LF where only one byte is left.
std::string BlankLineAfter(std::string_view first, std::uint64_t size) {
  std::string bytes(first.substr(0, static_cast<std::size_t>(size)));
  const std::size_t rest = static_cast<std::size_t>(size) - bytes.size();
  if (rest == 1) bytes += kLineFeed;
  if (rest < 2) return bytes;
  bytes.append(rest - 2, ' ');
  bytes += kLineEnd;
  return bytes;
}

void LetOthersIn(OpenFile& file) {
  if (!file.others_kept_out) return;
  LetOtherWritersIn(file.file.get());
  file.others_kept_out = false;
}

// What a failed write left of a line, from the end of the last whole line to
// `reached`: cut off while no other program can be writing the file and it
// ends there, so that the cut takes nothing of anybody else's; otherwise
// blanked in place, so that a line another program appended behind it stays
// whole and read. Should that fail too, the failed write is still what gets
// reported.
void TakeBackPartOfALine(OpenFile& file, std::uint64_t reached) {
  const SystemFile handle = file.file.get();
  if (!file.others_kept_out && KeepOtherWritersOut(handle)) {
    file.others_kept_out = true;
    const SystemResult<FileStatus> status = StatusOf(handle);
    if (status.error != 0 || status.value.length != reached) LetOthersIn(file);
  }
  if (file.others_kept_out) {
    TruncateFile(handle, file.whole_lines_end);
    return LetOthersIn(file);
  }
  const std::string blanks = BlankLineAfter(kLineEnd, reached - file.whole_lines_end);
  WriteAt(handle, blanks.data(), blanks.size(), file.whole_lines_end);
}

// A failed write leaves no part of a line behind (never below where this run
// started writing); then the file is closed.
[[noreturn]] void FailWrite(OpenFile& file, std::uint64_t reached, SystemError error) {
  if (file.regular && reached > file.whole_lines_end) TakeBackPartOfALine(file, reached);
  const std::string name = file.name;
  Release(file);
  throw Refusal(FileErrorMessage(error, FileAction::kWriting), FailurePlace::kWrite, name, error);
}

struct FoundFile {
  OwnedFile file;
  std::string name;
  bool created = false;
};

OwnedFile OpenOrFail(const std::string& name, FailurePlace place) {
  const SystemResult<SystemFile> opened = OpenExistingFile(name);
  if (opened.error != 0)
    FailOpen(FileErrorMessage(opened.error, FileAction::kOpening), place, name, opened.error);
  return OwnedFile(opened.value);
}

// A file this run created and never wrote a line to would stand in the
// operator's folder for nothing, or in the way of the next run; it goes, but
// only while the path still names that very file and nothing is in it: what
// another program put there, or wrote into it, stays.
void RemoveIfStillStray(const std::string& name, const FileIdentity& identity) {
  const SystemResult<FileStatus> status = StatusOfPath(name);
  if (status.error != 0 || !(status.value.identity == identity)) return;
  if (status.value.kind == FileKind::kRegular && status.value.length == 0) RemoveFile(name);
}

// Creates the missing file empty, closes it and opens it again.
FoundFile CreateAndReopen(const std::string& name, FailurePlace place) {
  const SystemResult<SystemFile> created = CreateNewFile(name);
  if (created.error != 0) {
    if (!IsTakenName(created.error))
      FailOpen(FileErrorMessage(created.error, FileAction::kCreating), place, name, created.error);
    // The name is a symbolic link to a missing file: the run creates no file
    // wherever a link may point, and says what stands in the way.
    if (IsLinkToMissingFile(name))
      throw RunError{std::string(kAccessError), place, name, "a symbolic link to a missing file"};
    // Someone else's entry of that name appeared since: open what is there.
    return {OpenOrFail(name, place), name};
  }
  OwnedFile new_file(created.value);
  const SystemResult<FileStatus> created_status = StatusOf(new_file.get());
  new_file.Close();
  const SystemResult<SystemFile> reopened = OpenExistingFile(name);
  if (reopened.error == 0) return {OwnedFile(reopened.value), name, true};
  if (created_status.error == 0) RemoveIfStillStray(name, created_status.value.identity);
  FailOpen(kFileNotFound, place, name, reopened.error);
}

// A socket cannot even be opened; the reason says what stands there, as it
// does for a named pipe, rather than the system's words for the refusal.
[[noreturn]] void FailOpenOf(const std::string& name, FailurePlace place, SystemError error) {
  const std::string_view message = FileErrorMessage(error, FileAction::kOpening);
  const SystemResult<FileStatus> at_path = StatusOfPath(name);
  if (at_path.error == 0 && at_path.value.kind == FileKind::kSocket)
    throw RunError{std::string(message), place, name, "a socket"};
  FailOpen(message, place, name, error);
}

FoundFile OpenOrCreate(const std::string& name, FailurePlace place) {
  const SystemResult<SystemFile> opened = OpenExistingFile(name);
  if (opened.error == 0) return {OwnedFile(opened.value), name};
  if (!IsMissingName(opened.error)) FailOpenOf(name, place, opened.error);
  const std::optional<std::string> other_case = EntryDifferingInCase(name);
  if (!other_case) return CreateAndReopen(name, place);
  return {OpenOrFail(*other_case, place), *other_case};
}

struct Tail {
  std::uint64_t start = 0;
  std::string bytes;
};

bool IsPadding(char byte) {
  return byte == kEndOfFileMarker || byte == '\0' || byte == ' ' || byte == '\r' || byte == '\n';
}

// What the tail says about where appending starts: at the first 0x1A that only
// padding follows, if any; the other 0x1A bytes, standing before text, become
// line ends.
struct AppendPlan {
  std::vector<std::uint64_t> markers;
  std::optional<std::uint64_t> padding_start;
};

AppendPlan PlanAppend(const Tail& tail) {
  AppendPlan plan;
  bool only_padding_after = true;
  for (std::size_t i = tail.bytes.size(); i-- > 0;) {
    const char byte = tail.bytes[i];
    if (byte == kEndOfFileMarker) {
      plan.markers.insert(plan.markers.begin(), tail.start + i);
      if (only_padding_after) plan.padding_start = tail.start + i;
    }
    if (!IsPadding(byte)) only_padding_after = false;
  }
  return plan;
}

// An open file held by this run, appending at its end until told otherwise.
struct HeldFile {
  OpenFile file;
  Tail tail;
  AppendPlan plan;
};

// Where the next line goes; the byte before it is taken from the tail when it
// is there (a file cut while its tail was read has a shorter tail).
void StartAt(OpenFile& file, const Tail& tail, std::uint64_t position) {
  file.position = position;
  file.whole_lines_end = position;
  file.byte_before.reset();
  if (position > tail.start && position - tail.start <= tail.bytes.size())
    file.byte_before = tail.bytes[static_cast<std::size_t>(position - tail.start - 1)];
}

// The last 128 bytes, read with one read whatever the size of the file.
SystemResult<Tail> ReadTail(SystemFile file, std::uint64_t length) {
  Tail tail;
  tail.start = length > kTailSize ? length - kTailSize : 0;
  if (length == 0) return {tail, 0};
  tail.bytes.resize(static_cast<std::size_t>(length - tail.start));
  const SystemResult<std::size_t> got =
      ReadAt(file, tail.bytes.data(), tail.bytes.size(), tail.start);
  if (got.error != 0) return {{}, got.error};
  tail.bytes.resize(got.value);
  return {tail, 0};
}

// The transcript written to the event file would go over the lines in it, and
// answers read from it would be read from the lines: the file is refused when
// a standard stream is that file. The stream's name when one is.
std::optional<std::string_view> StandardStreamThatIs(const FileIdentity& identity) {
  if (IdentityOfStandardFile(StandardStream::kOutput) == identity) return "standard output";
  if (IdentityOfStandardFile(StandardStream::kInput) == identity) return "standard input";
  return std::nullopt;
}

// The run's own terminal as the event file: the lines would go into the
// screen it draws, or among the answers. A device is the terminal when it has
// the same device number, or when it stands for the controlling terminal.
std::optional<std::string_view> TerminalThatIs(SystemFile file, const FileStatus& status) {
  if (status.kind != FileKind::kDevice) return std::nullopt;
  if (TerminalDeviceOfStandardStream(StandardStream::kOutput) == status.device_number)
    return "standard output";
  if (TerminalDeviceOfStandardStream(StandardStream::kInput) == status.device_number)
    return "standard input";
  if (IsControllingTerminalAlias(file)) return "the terminal";
  return std::nullopt;
}

// What a file that is neither a regular file nor a device is, for the reason
// beside the refusal.
std::string_view KindInWords(FileKind kind) {
  switch (kind) {
    case FileKind::kFolder:
      return "a folder";
    case FileKind::kNamedPipe:
      return "a named pipe";
    case FileKind::kSocket:
      return "a socket";
    default:
      return "neither a regular file nor a device";
  }
}

// Takes the found file as the event file: only a regular file or a device; a
// regular one locked against other writers, its identity, length and tail known.
// A refusal is thrown as a failure of `place`; the file found is closed with it.
HeldFile TakeHold(FoundFile found, FailurePlace place) {
  const SystemFile file = found.file.get();
  const auto fail = [&](std::string_view message, SystemError error) {
    FailOpen(message, place, found.name, error);
  };
  const auto refuse = [&](std::string_view reason, std::string_view then = "") {
    throw RunError{std::string(kAccessError), place, found.name,
                   std::string(reason) + std::string(then)};
  };
  const SystemResult<FileStatus> looked = StatusOf(file);
  if (looked.error != 0) fail(FileErrorMessage(looked.error, FileAction::kOpening), looked.error);
  const FileStatus& status = looked.value;
  // A FIFO or a socket would take the lines and keep none of them.
  if (status.kind != FileKind::kRegular && status.kind != FileKind::kDevice)
    refuse(KindInWords(status.kind));
  if (const std::optional<std::string_view> terminal = TerminalThatIs(file, status))
    refuse(*terminal, " is the event file");
  HeldFile held;
  held.file.open = true;
  held.file.name = found.name;
  held.file.file = std::move(found.file);
  held.file.regular = status.kind == FileKind::kRegular;
  held.file.created = found.created;
  if (!held.file.regular) {
    StartAt(held.file, held.tail, 0);
    return held;
  }
  if (const SystemError locked = LockFile(file); locked != 0)
    throw Refusal(FileErrorMessage(locked, FileAction::kOpening), place, found.name, locked, file);
  if (const std::optional<std::string_view> stream = StandardStreamThatIs(status.identity))
    refuse(*stream, " is the event file");
  held.file.identity = status.identity;
  held.file.length = status.length;
  held.file.changed_ns = status.changed_ns;
  SystemResult<Tail> tail = ReadTail(file, status.length);
  if (tail.error != 0) fail(FileErrorMessage(tail.error, FileAction::kOpening), tail.error);
  held.tail = std::move(tail.value);
  held.plan = PlanAppend(held.tail);
  held.file.markers = held.plan.markers;
  StartAt(held.file, held.tail, status.length);
  return held;
}

// The path names another file now (an editor saved by renaming a new file over
// it) or none: the line goes to the file the mailer will read, at its end.
// A refusal there fails the write, the file held until now closed with it.
void ReopenThePath(OpenFile& file) {
  OpenFile old = std::move(file);
  file = OpenFile{};
  HeldFile reopened = TakeHold(OpenOrCreate(old.name, FailurePlace::kWrite), FailurePlace::kWrite);
  old.file.Close();
  reopened.file.durability = old.durability;
  file = std::move(reopened.file);
}

// Another program wrote to the file or cut it: its real end is where the line
// goes, and nothing before it is this run's to overwrite or cut. The mailer
// stops reading at a 0x1A, so each one in the new tail is to become a line end
// before the line, as at the open.
void MoveToTheEnd(OpenFile& file, const FileStatus& status) {
  const std::uint64_t length = status.length;
  const SystemResult<Tail> tail = ReadTail(file.file.get(), length);
  if (tail.error != 0) FailWrite(file, file.whole_lines_end, tail.error);
  file.length = length;
  file.changed_ns = status.changed_ns;
  StartAt(file, tail.value, length);
  // The marker found at the open may now stand further back than the tail.
  for (const std::uint64_t marker : PlanAppend(tail.value).markers)
    if (std::find(file.markers.begin(), file.markers.end(), marker) == file.markers.end())
      file.markers.push_back(marker);
}

EventFileState StateOf(const FileStatus& status) {
  return {status.identity.device, status.identity.file, status.length, status.changed_ns};
}

// Before each line: is the path still the file this run opened, and is the file
// as this run left it (the same length, changed at the same time)? What the
// one look at the path showed, unless the path was opened again.
std::optional<EventFileState> FollowTheFile(OpenFile& file) {
  const SystemResult<FileStatus> at_path = StatusOfPath(file.name);
  if (at_path.error != 0 || !(at_path.value.identity == file.identity)) {
    ReopenThePath(file);
    return std::nullopt;
  }
  const FileStatus& status = at_path.value;
  if (status.length != file.length || status.changed_ns != file.changed_ns)
    MoveToTheEnd(file, status);
  return StateOf(status);
}

// Each 0x1A still standing before where the line goes becomes a line end, one
// byte written in place. Whether any did.
bool TurnMarkersIntoLineEnds(OpenFile& file) {
  bool turned = false;
  for (const std::uint64_t offset : file.markers) {
    if (offset >= file.position) continue;
    char byte = 0;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, offset);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    if (got.value != 1 || byte != kEndOfFileMarker) continue;
    const SystemResult<std::size_t> written = WriteAt(file.file.get(), &kLineFeed, 1, offset);
    if (written.error != 0) FailWrite(file, file.whole_lines_end, written.error);
    if (offset + 1 == file.position) file.byte_before = kLineFeed;
    turned = true;
  }
  return turned;
}

// The line goes at the file's end, wherever others may have moved it.
bool AppendsAtTheEnd(const OpenFile& file) {
  return file.regular && file.position == file.length;
}

// Whether the file's last byte, as it is now, is no line end: looked at when
// this run does not know it to be one (a file changed since, even at the same
// length, is looked at afresh). A last byte that is no line end may be part of
// another program's line that is being written: it is looked at again once
// that write is done, so that its line end is not doubled.
bool EndsInsideALine(OpenFile& file) {
  for (int look = 0;; ++look) {
    const SystemResult<FileStatus> status = StatusOf(file.file.get());
    if (status.error != 0) FailWrite(file, file.whole_lines_end, status.error);
    const std::uint64_t length = status.value.length;
    if (length == 0) return false;
    char byte = kLineFeed;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, length - 1);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    if (byte == kLineFeed) return false;
    if (look > 0) return true;
    AwaitWriteUnderWay(file.file.get());
  }
}

// Whether the byte before where the next line goes ends a line (or there is
// none), as the last look at the file saw it.
bool FollowsALineEnd(OpenFile& file) {
  if (file.position == 0) return true;
  if (!file.byte_before) {
    char byte = kLineFeed;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, file.position - 1);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    file.byte_before = byte;
  }
  return *file.byte_before == kLineFeed;
}

// At the end, a last byte that this run saw as a line end, in a file that has
// not changed since, is one still.
bool NeedsLineEndFirst(OpenFile& file) {
  if (AppendsAtTheEnd(file))
    return file.length != 0 && file.byte_before != kLineFeed && EndsInsideALine(file);
  return !FollowsALineEnd(file);
}

// No other program could be kept from writing the file: the padding from the
// 0x1A to the old end becomes a line of blanks, every byte of it inside the old
// length, where another program's appended bytes never are; the line then goes
// to the end with every other append. The byte before the end is looked at
// again then: another program may have appended meanwhile.
void FillOldTail(OpenFile& file) {
  const std::string_view first = FollowsALineEnd(file) ? "" : kLineEnd;
  const std::string blanks = BlankLineAfter(first, file.length - file.position);
  const SystemResult<std::size_t> result =
      WriteAt(file.file.get(), blanks.data(), blanks.size(), file.position);
  // Nothing inside the old length is cut back: it may stand before another's line.
  if (result.error != 0) FailWrite(file, file.whole_lines_end, result.error);
  file.position = file.length;
  file.whole_lines_end = file.length;
  file.byte_before.reset();
}

// Over padding: at the position.
void WriteBufferInPlace(OpenFile& file) {
  const SystemResult<std::size_t> result =
      WriteAt(file.file.get(), file.buffer.data(), file.buffer.size(), file.position);
  if (result.error != 0) FailWrite(file, file.position + result.value, result.error);
  file.position += file.buffer.size();
  file.length = std::max(file.length, file.position);
}

// At the end: the system puts the line at the end as it is when it writes, so
// a program that appended or cut since the check loses nothing and leaves no
// hole; what stands before the line then is that program's, never cut.
void AppendBuffer(OpenFile& file) {
  const SystemResult<Appended> result =
      AppendAtEnd(file.file.get(), file.buffer.data(), file.buffer.size());
  if (result.value.written > 0) {
    file.position = result.value.offset;
    file.whole_lines_end = result.value.offset;
  }
  if (result.error != 0) FailWrite(file, file.position + result.value.written, result.error);
  file.position += file.buffer.size();
  file.length = file.position;
}

// To a device: after the bytes written before.
void WriteBufferOnward(OpenFile& file) {
  const SystemResult<std::size_t> result =
      WriteOnward(file.file.get(), file.buffer.data(), file.buffer.size());
  if (result.error != 0) FailWrite(file, file.position + result.value, result.error);
  file.position += file.buffer.size();
}

void WriteBuffer(OpenFile& file) {
  if (file.buffer.empty()) return;
  if (!file.regular) {
    WriteBufferOnward(file);
  } else if (AppendsAtTheEnd(file)) {
    AppendBuffer(file);
  } else {
    WriteBufferInPlace(file);
  }
  file.buffer.clear();
}

// Appending over a 0x1A and its padding may leave some of the padding beyond the
// line just written; it is cut off so the file ends with that line (a line
// goes over the padding only while no other program can be writing).
void CutStaleTail(OpenFile& file) {
  if (!file.others_kept_out || file.length <= file.position) return;
  if (const SystemError error = TruncateFile(file.file.get(), file.position); error != 0)
    FailWrite(file, file.position, error);
  file.length = file.position;
}

// The file as the line left it, for the next look to compare with. When
// another program appended right behind the line, the change time seen is not
// this run's to keep: the next look finds the file changed.
std::optional<FileStatus> LookAfterWriting(OpenFile& file) {
  file.length = file.position;
  file.changed_ns = 0;
  const SystemResult<FileStatus> status = StatusOf(file.file.get());
  if (status.error != 0 || status.value.length != file.position) return std::nullopt;
  file.changed_ns = status.value.changed_ns;
  return status.value;
}

// A failed sync is reported as a failed close is; the line stays in the file
// (only the disk may not have it yet).
void MakeLineDurable(OpenFile& file) {
  if (!file.regular) return;
  SystemError error = SyncData(file.file.get());
  if (error == 0 && file.created && !file.name_durable) {
    error = SyncFolderOf(file.name);
    file.name_durable = error == 0;
  }
  if (error == 0) return;
  const std::string name = file.name;
  Release(file);
  throw Refusal(FileErrorMessage(error, FileAction::kWriting), FailurePlace::kWrite, name, error);
}

bool StartsWithDriveLetter(std::string_view folder) {
  if (folder.size() < 2 || folder[1] != ':') return false;
  const char letter = folder[0];
  return (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
}

bool IsDriveLetter(const std::string& folder) {
  return folder.size() == 2 && StartsWithDriveLetter(folder);
}

// The answer's last part (after its last separator, or after a drive letter
// alone) is the event file's name in some letter case.
bool NamesTheFileItself(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  std::string_view last = std::string_view(folder).substr(slash == std::string::npos ? 0 : slash + 1);
  if (slash == std::string::npos && StartsWithDriveLetter(last)) last.remove_prefix(2);
  return EqualIgnoringCase(last, kFileName);
}

bool LacksClosingSeparator(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return false;
  // "C:" names the drive's current folder; a separator would make it the top one.
  if (IsDriveLetter(folder)) return false;
  return folder.find('\0') == std::string::npos && IsExistingFolder(folder);
}

}  // namespace

std::string EventFileName(const std::string& folder_answer) {
  std::string folder = folder_answer;
  std::replace(folder.begin(), folder.end(), '\\', '/');
  // An existing folder of the file's name is a folder all the same.
  if (LacksClosingSeparator(folder)) return folder + '/' + std::string(kFileName);
  if (NamesTheFileItself(folder)) return folder;
  return folder + std::string(kFileName);
}

void OpenEventFile(EventFile& event_file, const std::string& name, Durability durability) {
  CloseEventFile(event_file);
  PrepareForWriting();
  // The system cannot be handed a name with a NUL byte in it.
  if (name.find('\0') != std::string::npos) FailOpen(kBadFileName, FailurePlace::kOpen, name, 0);
  HeldFile held = TakeHold(OpenOrCreate(name, FailurePlace::kOpen), FailurePlace::kOpen);
  if (held.plan.padding_start) StartAt(held.file, held.tail, *held.plan.padding_start);
  held.file.durability = durability;
  event_file.state() = std::move(held.file);
}

namespace {

// To a device: one line after the other, nothing looked at or cut.
void WriteLineToDevice(OpenFile& file, std::string_view line_text) {
  file.buffer += line_text;
  file.buffer += kLineEnd;
  WriteBuffer(file);
  file.whole_lines_end = file.position;
  file.wrote_line = true;
}

// The padding after a 0x1A is written over (past the old end, perhaps) and the
// rest of it cut only while no other program can be writing the file: that is
// made sure of before the one look at the file, so the look stays true until
// the line is written. A path opened again holds no such promise.
std::optional<LineWritten> WriteLineToFile(OpenFile& file, std::string_view line_text) {
  const bool kept_out = !AppendsAtTheEnd(file) && KeepOtherWritersOut(file.file.get());
  file.others_kept_out = kept_out;
  const std::optional<EventFileState> before = FollowTheFile(file);
  file.others_kept_out = kept_out && before.has_value();
  if (AppendsAtTheEnd(file)) LetOthersIn(file);
  bool alone = before.has_value() && AppendsAtTheEnd(file);
  if (TurnMarkersIntoLineEnds(file)) alone = false;
  if (!AppendsAtTheEnd(file) && !file.others_kept_out) {
    FillOldTail(file);
    alone = false;
  }
  if (NeedsLineEndFirst(file)) file.buffer += kLineEnd;
  file.buffer += line_text;
  file.buffer += kLineEnd;
  const std::uint64_t size = file.buffer.size();
  WriteBuffer(file);
  if (before && file.position - size != before->length) alone = false;
  file.whole_lines_end = file.position;
  file.byte_before = kLineFeed;
  CutStaleTail(file);
  LetOthersIn(file);
  // Every 0x1A of the tail is now a line end, written over or cut off.
  file.markers.clear();
  file.wrote_line = true;
  const std::optional<FileStatus> after = LookAfterWriting(file);
  if (file.durability == Durability::kEachLine) MakeLineDurable(file);
  if (!before || !after) return LineWritten{before.value_or(EventFileState{}), {}, false};
  return LineWritten{*before, StateOf(*after), alone};
}

// Each typed line was made durable as it was written, and the name of a file
// this run created with the first of them: only a name still not durable is
// left. Piped lines are made durable here, together.
SystemError MakeDurable(const OpenFile& file) {
  if (!file.regular) return 0;
  const bool name_left = file.created && !file.name_durable;
  if (file.durability == Durability::kEachLine) return name_left ? SyncFolderOf(file.name) : 0;
  if (const SystemError error = SyncFile(file.file.get()); error != 0) return error;
  return name_left ? SyncFolderOf(file.name) : 0;
}

bool IsStray(const OpenFile& file) {
  return file.regular && file.created && !file.wrote_line;
}

}  // namespace

std::optional<LineWritten> WriteEventLine(EventFile& event_file, std::string_view line_text) {
  OpenFile& file = event_file.state();
  if (!file.open) throw RunError{std::string(kAccessError), FailurePlace::kWrite};
  if (!file.regular) {
    WriteLineToDevice(file, line_text);
    return std::nullopt;
  }
  return WriteLineToFile(file, line_text);
}

void CloseEventFile(EventFile& event_file) {
  OpenFile& file = event_file.state();
  if (!file.open) return;
  const std::string name = file.name;
  const FileIdentity identity = file.identity;
  const bool stray = IsStray(file);
  const SystemError synced = stray ? 0 : MakeDurable(file);
  const SystemError closed = Release(file);
  if (stray) RemoveIfStillStray(name, identity);
  const SystemError error = synced != 0 ? synced : closed;
  if (error != 0)
    throw Refusal(FileErrorMessage(error, FileAction::kWriting), FailurePlace::kClose, name, error);
}

std::optional<EventFileState> EventFileStateAtPath(const EventFile& event_file) {
  const OpenFile& file = event_file.state();
  if (!file.open || !file.regular) return std::nullopt;
  const SystemResult<FileStatus> status = StatusOfPath(file.name);
  if (status.error != 0 || status.value.kind != FileKind::kRegular) return std::nullopt;
  return StateOf(status.value);
}

std::optional<EventFileState> EventFileStateLastSeen(const EventFile& event_file) {
  const OpenFile& file = event_file.state();
  if (!file.open || !file.regular) return std::nullopt;
  return EventFileState{file.identity.device, file.identity.file, file.length, file.changed_ns};
}

namespace {

std::optional<std::string> ReadPiece(SystemFile file, std::uint64_t offset, std::size_t most) {
  std::string bytes(most, '\0');
  const SystemResult<std::size_t> got = ReadAt(file, bytes.data(), bytes.size(), offset);
  if (got.error != 0) return std::nullopt;
  bytes.resize(got.value);
  return bytes;
}

// Another file stands at the path now (the next line reopens it): read through
// a descriptor of its own, once it is sure to be the file looked at.
std::optional<std::string> ReadOtherFile(const std::string& name, const EventFileState& state,
                                         std::uint64_t offset, std::size_t most) {
  ReadingFile reading;
  SystemError error = 0;
  if (!OpenForReading(name, reading, error)) return std::nullopt;
  const SystemFile file{reading.handle};
  const SystemResult<FileStatus> status = StatusOf(file);
  std::optional<std::string> bytes;
  if (status.error == 0 && StateOf(status.value) == state) bytes = ReadPiece(file, offset, most);
  CloseReading(reading);
  return bytes;
}

}  // namespace

std::optional<std::string> ReadEventFileAt(const EventFile& event_file, const EventFileState& state,
                                           std::uint64_t offset, std::size_t most) {
  const OpenFile& file = event_file.state();
  if (!file.open || !file.regular) return std::nullopt;
  if (offset >= state.length) return std::string();
  most = static_cast<std::size_t>(std::min<std::uint64_t>(most, state.length - offset));
  if (!(FileIdentity{state.device, state.file} == file.identity))
    return ReadOtherFile(file.name, state, offset, most);
  return ReadPiece(file.file.get(), offset, most);
}

bool EventFileIsOpen(const EventFile& event_file) {
  return event_file.state().open;
}

std::string OpenedEventFileName(const EventFile& event_file) {
  return event_file.state().name;
}

bool EventFileWasCreated(const EventFile& event_file) {
  const OpenFile& file = event_file.state();
  return file.open && file.created;
}

EventFile::EventFile() : state_(std::make_unique<State>()) {}

EventFile::~EventFile() = default;

}  // namespace skedwiz
