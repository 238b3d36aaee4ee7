// The event file: the one file the confirmed lines are appended to, held from
// OpenEventFile to CloseEventFile.
//
// Every confirmed line is in the file when WriteEventLine returns, written
// with one write however long it is, and durable then or at the close (see
// Durability). While the file is open this run holds it locked, and before each
// line it checks that the path still names the file it opened and that nobody
// changed it: if somebody did, the line goes at the file's real end (the path
// reopened when the file was replaced). A line goes over a 0x1A's padding, and
// the file is cut, only while no other program can have the file open for
// writing; otherwise the padding becomes a line of blanks and the line is
// appended, so no byte another program may have written is ever overwritten
// or cut. A device (a terminal, a serial line) is written as it is, one line
// after the other. Every failure is thrown as a RunError after the file is
// closed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "driver/run_error.h"

namespace skedwiz {

// Only this much of the end of an existing file is searched for a 0x1A: the
// open writes over one there that only padding follows, or turns it into a
// line end; one further from the end it leaves alone.
inline constexpr std::size_t kTailSize = 128;

// The event file's name for a folder answer: a '\' in it separates folders as a
// '/' does, and an answer that names an existing folder but lacks its closing
// separator gets one. An answer whose last part is "binkley.evt" in any letter
// case names the file itself (operators type the file's path too); otherwise
// the answer and "binkley.evt" are joined as they stand.
std::string EventFileName(const std::string& folder_answer);

// When the confirmed lines are made durable (on the disk, not only written):
// each one before the next question when an operator types the answers, and a
// file this run created has its name made durable with its first line (the
// close then has nothing left to sync); once at the close for answers that come
// from a file or a pipe, so that many lines cost one sync.
enum class Durability { kAtTheClose, kEachLine };

// The event file a run holds, from OpenEventFile to CloseEventFile: owned by
// whoever runs the session (the main flow; a test its own) and handed to each
// operation. When it goes while still open, the file is closed, nothing synced.
class EventFile {
 public:
  struct State;  // what the operations keep of the open file
  EventFile();
  ~EventFile();
  EventFile(const EventFile&) = delete;
  EventFile& operator=(const EventFile&) = delete;
  State& state() { return *state_; }
  const State& state() const { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

// Opens the event file for appending, creating it empty when it is missing.
// Only a regular file or a device is taken. Appending starts at the first 0x1A
// among the last 128 bytes when nothing but padding (0x1A, NUL, blank, CR, LF)
// follows it, else at the end; nothing is written at the open.
void OpenEventFile(EventFile& file, const std::string& name,
                   Durability durability = Durability::kAtTheClose);
// Which file, how long, and when it last changed: while two looks give the
// same state, the file held the same bytes at both.
struct EventFileState {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t length = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const EventFileState&) const = default;
};
// What WriteEventLine found right before the line and left right after it;
// `alone` when the line was appended at the end found before, and nothing else
// of the file was written or cut, so that `after` is `before` and the line.
struct LineWritten {
  EventFileState before;
  EventFileState after;
  bool alone = false;
};
// Appends the event line's text and 0x0D 0x0A, after a 0x0D 0x0A of its own
// when the byte before it is not a line end; made durable when the durability
// asks for it, a failed sync failing the write. Nothing is told of a device.
std::optional<LineWritten> WriteEventLine(EventFile& file, std::string_view line_text);
// Makes the file durable and closes it. Does nothing when no file is open. A
// file this run created and never wrote a line to is removed, when the path
// still names it and it is still empty.
void CloseEventFile(EventFile& file);
bool EventFileIsOpen(const EventFile& file);
// The open event file's name as it was opened (an entry found in another
// letter case included); empty when no file is open.
std::string OpenedEventFileName(const EventFile& file);
// Whether this run created the open event file (it was missing at the open).
bool EventFileWasCreated(const EventFile& file);
// What the open event file's path names now, the file the next line goes into
// (the path is opened again before a line when another program replaced the
// file): nothing when no regular file is open, or the path names none now.
std::optional<EventFileState> EventFileStateAtPath(const EventFile& file);
// The open file as this run last looked at it (at the open, or its last line),
// without looking again: nothing when no regular file is open.
std::optional<EventFileState> EventFileStateLastSeen(const EventFile& file);
// Up to `most` bytes from `offset` on (fewer at its end, none past it) of the
// file a look at the path just gave `state` for; nothing when the path no
// longer names that file or the read fails. The open file is read through the
// run's own descriptor: closing a second one of the same file would drop the
// run's record lock.
std::optional<std::string> ReadEventFileAt(const EventFile& file, const EventFileState& state,
                                           std::uint64_t offset, std::size_t most);

}  // namespace skedwiz
