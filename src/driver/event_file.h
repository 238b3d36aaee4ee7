// The event file: the one file the confirmed lines are appended to, held from
// OpenEventFile to CloseEventFile.
//
// Every confirmed line is in the file when WriteEventLine returns, written
// with one write however long it is, and durable then or at the close (see
// Durability). While the file is open this run holds it locked, and before each
// line it checks that the path still names the file it opened and that nobody
// changed its length: if somebody did, the line goes at the file's real end
// (the path reopened when the file was replaced), and only bytes this run wrote
// are ever cut. A device (a terminal, a serial line) is written as it is, one
// line after the other. Every failure is thrown as a RunError after the file is
// closed.
#pragma once

#include <cstdint>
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
// file this run created has its name made durable with its first line; once at
// the close for answers that come from a file or a pipe, so that many lines
// cost one sync.
enum class Durability { kAtTheClose, kEachLine };

// Opens the event file for appending, creating it empty when it is missing.
// Only a regular file or a device is taken. Appending starts at the first 0x1A
// among the last 128 bytes when nothing but padding (0x1A, NUL, blank, CR, LF)
// follows it, else at the end; nothing is written at the open.
void OpenEventFile(const std::string& name, Durability durability = Durability::kAtTheClose);
// Appends the event line's text and 0x0D 0x0A, after a 0x0D 0x0A of its own
// when the byte before it is not a line end; made durable when the durability
// asks for it, a failed sync failing the write.
void WriteEventLine(std::string_view line_text);
// Makes the file durable and closes it. Does nothing when no file is open.
void CloseEventFile();
bool EventFileIsOpen();
// The open event file's name as it was opened (an entry found in another
// letter case included); empty when no file is open.
std::string OpenedEventFileName();
// Whether this run created the open event file (it was missing at the open).
bool EventFileWasCreated();
// Which file is open now (the run reopens a path another program replaced) and
// how long it is: while two looks give the same state and this run wrote
// nothing in between, the file holds the bytes it held at the first look.
// Nothing when no regular file is open.
struct EventFileState {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::uint64_t length = 0;
  bool operator==(const EventFileState&) const = default;
};
std::optional<EventFileState> OpenEventFileState();
// Up to `most` bytes of the open event file from `offset` on (fewer at its
// end, none past it); nothing when no regular file is open or the read fails.
// The caller bounds `most` by the length it knows (OpenEventFileState).
// Read through the run's own descriptor: closing a second one of the same file
// would drop the run's record lock.
std::optional<std::string> ReadOpenEventFileAt(std::uint64_t offset, std::size_t most);

}  // namespace skedwiz
