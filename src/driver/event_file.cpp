#include "driver/event_file.h"

#include <algorithm>
#include <cstdint>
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

struct EventFile {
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
  // The file's length as this run last left it: anything else means another
  // program wrote or cut the file meanwhile.
  std::uint64_t length = 0;
  // The end of the last whole line in the file: a failed write cuts back to it,
  // and no cut ever goes below it.
  std::uint64_t whole_lines_end = 0;
  // The byte before `position` when it is known.
  std::optional<char> byte_before;
  // The 0x1A bytes of the tail: each one that ends up before the appended lines
  // becomes a line end, so that nothing stops a reader before them.
  std::vector<std::uint64_t> markers;
};

EventFile& TheEventFile() {
  static EventFile file;
  return file;
}

// Forgets the open file and closes it; returns what the close returned.
SystemError Release(EventFile& file) {
  OwnedFile held = std::move(file.file);
  file = EventFile{};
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

// A failed write leaves no part of a line behind: the file is cut back to its
// last whole line (never below where this run started writing), then closed.
[[noreturn]] void FailWrite(EventFile& file, std::uint64_t reached, SystemError error) {
  // Should the cut fail too, the failed write is still what gets reported.
  if (file.regular && reached > file.whole_lines_end)
    TruncateFile(file.file.get(), file.whole_lines_end);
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

// A file this run created is empty and nobody else's: when it cannot be opened
// again it goes, so it does not stand in the way of the next run.
void RemoveCreatedFile(const std::string& name, const SystemResult<FileIdentity>& created) {
  if (created.error != 0) return;
  const SystemResult<FileIdentity> now = IdentityOfPath(name);
  if (now.error == 0 && now.value == created.value) RemoveFile(name);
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
  const SystemResult<FileIdentity> identity = IdentityOf(new_file.get());
  new_file.Close();
  const SystemResult<SystemFile> reopened = OpenExistingFile(name);
  if (reopened.error == 0) return {OwnedFile(reopened.value), name, true};
  RemoveCreatedFile(name, identity);
  FailOpen(kFileNotFound, place, name, reopened.error);
}

FoundFile OpenOrCreate(const std::string& name, FailurePlace place) {
  const SystemResult<SystemFile> opened = OpenExistingFile(name);
  if (opened.error == 0) return {OwnedFile(opened.value), name};
  if (!IsMissingName(opened.error))
    FailOpen(FileErrorMessage(opened.error, FileAction::kOpening), place, name, opened.error);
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
  EventFile file;
  Tail tail;
  AppendPlan plan;
};

// Where the next line goes; the byte before it is taken from the tail when it
// is there (a file cut while its tail was read has a shorter tail).
void StartAt(EventFile& file, const Tail& tail, std::uint64_t position) {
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

// Takes the found file as the event file: only a regular file or a device; a
// regular one locked against other writers, its identity, length and tail known.
// A refusal is thrown as a failure of `place`; the file found is closed with it.
HeldFile TakeHold(FoundFile found, FailurePlace place) {
  const SystemFile file = found.file.get();
  const auto fail = [&](std::string_view message, SystemError error) {
    FailOpen(message, place, found.name, error);
  };
  const SystemResult<FileKind> kind = KindOf(file);
  if (kind.error != 0) fail(FileErrorMessage(kind.error, FileAction::kOpening), kind.error);
  // A FIFO or a socket would take the lines and keep none of them.
  if (kind.value == FileKind::kOther) fail(kAccessError, 0);
  HeldFile held;
  held.file.open = true;
  held.file.name = found.name;
  held.file.file = std::move(found.file);
  held.file.regular = kind.value == FileKind::kRegular;
  held.file.created = found.created;
  if (!held.file.regular) {
    StartAt(held.file, held.tail, 0);
    return held;
  }
  if (const SystemError locked = LockFile(file); locked != 0)
    throw Refusal(FileErrorMessage(locked, FileAction::kOpening), place, found.name, locked, file);
  const SystemResult<FileIdentity> identity = IdentityOf(file);
  const SystemResult<std::uint64_t> length = LengthOf(file);
  const SystemError error = identity.error != 0 ? identity.error : length.error;
  if (error != 0) fail(FileErrorMessage(error, FileAction::kOpening), error);
  if (const std::optional<std::string_view> stream = StandardStreamThatIs(identity.value))
    throw RunError{std::string(kAccessError), place, found.name,
                   std::string(*stream) + " is the event file"};
  held.file.identity = identity.value;
  held.file.length = length.value;
  SystemResult<Tail> tail = ReadTail(file, length.value);
  if (tail.error != 0) fail(FileErrorMessage(tail.error, FileAction::kOpening), tail.error);
  held.tail = std::move(tail.value);
  held.plan = PlanAppend(held.tail);
  held.file.markers = held.plan.markers;
  StartAt(held.file, held.tail, length.value);
  return held;
}

// The path names another file now (an editor saved by renaming a new file over
// it) or none: the line goes to the file the mailer will read, at its end.
// A refusal there fails the write, the file held until now closed with it.
void ReopenThePath(EventFile& file) {
  EventFile old = std::move(file);
  file = EventFile{};
  HeldFile reopened = TakeHold(OpenOrCreate(old.name, FailurePlace::kWrite), FailurePlace::kWrite);
  old.file.Close();
  reopened.file.durability = old.durability;
  file = std::move(reopened.file);
}

// Another program wrote to the file or cut it: its real end is where the line
// goes, and nothing before it is this run's to overwrite or cut. The mailer
// stops reading at a 0x1A, so each one in the new tail is to become a line end
// before the line, as at the open.
void MoveToTheEnd(EventFile& file, std::uint64_t length) {
  const SystemResult<Tail> tail = ReadTail(file.file.get(), length);
  if (tail.error != 0) FailWrite(file, file.whole_lines_end, tail.error);
  file.length = length;
  StartAt(file, tail.value, length);
  // The marker found at the open may now stand further back than the tail.
  for (const std::uint64_t marker : PlanAppend(tail.value).markers)
    if (std::find(file.markers.begin(), file.markers.end(), marker) == file.markers.end())
      file.markers.push_back(marker);
}

// Before each line: is the path still the file this run opened, and is the file
// as long as this run left it?
void FollowTheFile(EventFile& file) {
  const SystemResult<FileIdentity> at_path = IdentityOfPath(file.name);
  if (at_path.error != 0 || !(at_path.value == file.identity)) return ReopenThePath(file);
  const SystemResult<std::uint64_t> length = LengthOf(file.file.get());
  if (length.error != 0) FailWrite(file, file.whole_lines_end, length.error);
  if (length.value != file.length) MoveToTheEnd(file, length.value);
}

// Each 0x1A still standing before where the line goes becomes a line end, one
// byte written in place.
void TurnMarkersIntoLineEnds(EventFile& file) {
  for (const std::uint64_t offset : file.markers) {
    if (offset >= file.position) continue;
    char byte = 0;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, offset);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    if (got.value != 1 || byte != kEndOfFileMarker) continue;
    const SystemResult<std::size_t> written = WriteAt(file.file.get(), &kLineFeed, 1, offset);
    if (written.error != 0) FailWrite(file, file.whole_lines_end, written.error);
    if (offset + 1 == file.position) file.byte_before = kLineFeed;
  }
}

// The line goes at the file's end, wherever others may have moved it.
bool AppendsAtTheEnd(const EventFile& file) {
  return file.regular && file.position == file.length;
}

// Whether the file's last byte, as it is now, is no line end. What this run saw
// before does not count: an editor may have rewritten the file to the same
// length, without its last line end. A last byte that is no line end may be
// part of another program's line that is being written: it is looked at again
// once that write is done, so that its line end is not doubled.
bool EndsInsideALine(EventFile& file) {
  for (int look = 0;; ++look) {
    const SystemResult<std::uint64_t> length = LengthOf(file.file.get());
    if (length.error != 0) FailWrite(file, file.whole_lines_end, length.error);
    if (length.value == 0) return false;
    char byte = kLineFeed;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, length.value - 1);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    if (byte == kLineFeed) return false;
    if (look > 0) return true;
    AwaitWriteUnderWay(file.file.get());
  }
}

bool NeedsLineEndFirst(EventFile& file) {
  if (AppendsAtTheEnd(file)) return EndsInsideALine(file);
  if (file.position == 0) return false;
  if (!file.byte_before) {
    char byte = kLineFeed;
    const SystemResult<std::size_t> got = ReadAt(file.file.get(), &byte, 1, file.position - 1);
    if (got.error != 0) FailWrite(file, file.whole_lines_end, got.error);
    file.byte_before = byte;
  }
  return *file.byte_before != kLineFeed;
}

// Over padding: at the position.
void WriteBufferInPlace(EventFile& file) {
  const SystemResult<std::size_t> result =
      WriteAt(file.file.get(), file.buffer.data(), file.buffer.size(), file.position);
  if (result.error != 0) FailWrite(file, file.position + result.value, result.error);
  file.position += file.buffer.size();
  file.length = std::max(file.length, file.position);
}

// At the end: the system puts the line at the end as it is when it writes, so
// a program that appended or cut since the check loses nothing and leaves no
// hole; what stands before the line then is that program's, never cut.
void AppendBuffer(EventFile& file) {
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
void WriteBufferOnward(EventFile& file) {
  const SystemResult<std::size_t> result =
      WriteOnward(file.file.get(), file.buffer.data(), file.buffer.size());
  if (result.error != 0) FailWrite(file, file.position + result.value, result.error);
  file.position += file.buffer.size();
}

void WriteBuffer(EventFile& file) {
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
// line just written; it is cut off so the file ends with that line.
void CutStaleTail(EventFile& file) {
  if (!file.regular || file.length <= file.position) return;
  if (const SystemError error = TruncateFile(file.file.get(), file.position); error != 0)
    FailWrite(file, file.position, error);
  file.length = file.position;
}

// A failed sync is reported as a failed close is; the line stays in the file
// (only the disk may not have it yet).
void MakeLineDurable(EventFile& file) {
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

char LowerCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The answer's last part (after its last separator, or after a drive letter
// alone) is the event file's name in some letter case.
bool NamesTheFileItself(const std::string& folder) {
  const std::size_t slash = folder.rfind('/');
  std::string_view last = std::string_view(folder).substr(slash == std::string::npos ? 0 : slash + 1);
  if (slash == std::string::npos && StartsWithDriveLetter(last)) last.remove_prefix(2);
  return std::equal(last.begin(), last.end(), kFileName.begin(), kFileName.end(),
                    [](char a, char b) { return LowerCase(a) == b; });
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

void OpenEventFile(const std::string& name, Durability durability) {
  CloseEventFile();
  PrepareForWriting();
  // The system cannot be handed a name with a NUL byte in it.
  if (name.find('\0') != std::string::npos) FailOpen(kBadFileName, FailurePlace::kOpen, name, 0);
  HeldFile held = TakeHold(OpenOrCreate(name, FailurePlace::kOpen), FailurePlace::kOpen);
  if (held.plan.padding_start) StartAt(held.file, held.tail, *held.plan.padding_start);
  held.file.durability = durability;
  TheEventFile() = std::move(held.file);
}

void WriteEventLine(std::string_view line_text) {
  EventFile& file = TheEventFile();
  if (!file.open) throw RunError{std::string(kAccessError), FailurePlace::kWrite};
  if (file.regular) FollowTheFile(file);
  TurnMarkersIntoLineEnds(file);
  if (NeedsLineEndFirst(file)) file.buffer += kLineEnd;
  file.buffer += line_text;
  file.buffer += kLineEnd;
  WriteBuffer(file);
  file.whole_lines_end = file.position;
  file.byte_before = kLineFeed;
  CutStaleTail(file);
  // Every 0x1A of the tail is now a line end, written over or cut off.
  file.markers.clear();
  if (file.durability == Durability::kEachLine) MakeLineDurable(file);
}

// The lines, then the name of a file this run created.
SystemError MakeDurable(const EventFile& file) {
  if (!file.regular) return 0;
  if (const SystemError error = SyncFile(file.file.get()); error != 0) return error;
  return file.created ? SyncFolderOf(file.name) : 0;
}

void CloseEventFile() {
  EventFile& file = TheEventFile();
  if (!file.open) return;
  const std::string name = file.name;
  const SystemError synced = MakeDurable(file);
  const SystemError closed = Release(file);
  const SystemError error = synced != 0 ? synced : closed;
  if (error != 0)
    throw Refusal(FileErrorMessage(error, FileAction::kWriting), FailurePlace::kClose, name, error);
}

std::optional<std::string> ReadOpenEventFileAt(std::uint64_t offset, std::size_t most) {
  EventFile& file = TheEventFile();
  if (!file.open || !file.regular) return std::nullopt;
  std::string bytes(most, '\0');
  const SystemResult<std::size_t> got = ReadAt(file.file.get(), bytes.data(), bytes.size(), offset);
  if (got.error != 0) return std::nullopt;
  bytes.resize(got.value);
  return bytes;
}

bool EventFileIsOpen() {
  return TheEventFile().open;
}

std::string OpenedEventFileName() {
  return TheEventFile().name;
}

bool EventFileWasCreated() {
  const EventFile& file = TheEventFile();
  return file.open && file.created;
}

std::optional<EventFileState> OpenEventFileState() {
  const EventFile& file = TheEventFile();
  if (!file.open || !file.regular) return std::nullopt;
  const SystemResult<FileIdentity> identity = IdentityOf(file.file.get());
  const SystemResult<std::uint64_t> length = LengthOf(file.file.get());
  if (identity.error != 0 || length.error != 0) return std::nullopt;
  return EventFileState{identity.value.device, identity.value.file, length.value};
}

}  // namespace skedwiz
