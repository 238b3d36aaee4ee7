// The events already in the event file, read from its bytes so that the notes
// under a preview can say when the new event would never run or never be read,
// with the line numbers --check gives for the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/schedule.h"

namespace skedwiz {

// Only files up to this size are read for their events: event files are a
// few KiB, and the opening of a large file must not cost more than the open
// itself. A larger one is only looked through for a 0x1A, a piece at a time.
inline constexpr std::uint64_t kLargestFileRead = 1 << 20;

struct ExistingEvents {
  bool known = false;  // the file was read for its events (it may be empty)
  Coverage coverage;
  long next_line = 1;  // the line number the next appended line gets
  // A 0x1A the open leaves alone (further than 128 bytes from the end) stands
  // before the next line and ends what the mailer reads: the line it is on.
  std::optional<long> marker_line;
  // A 0x1A among the last 128 bytes: the next write turns it into a line end or
  // writes over it, so the lines after that write are counted afresh.
  bool marker_in_tail = false;
  MailerKind mailer = MailerKind::kClassic;  // whose reading the notes follow
  // XE: the one task that reads a line appended to the file, by its last
  // section (empty for every task), and what that section makes of the line.
  std::string appended_task;
  std::optional<Finding> appended_restriction;
  // Read for the classic mailer, the file holds lines only the later one reads
  // or writes (IsWrittenForXe).
  bool written_for_xe = false;
};

// The events of the event file's bytes as `mailer` reads them; nothing is
// known without them (a file that is no regular one, can't be read or is over
// 1 MiB).
ExistingEvents ReadExistingEvents(const std::optional<std::string>& bytes,
                                  MailerKind mailer = MailerKind::kClassic);

// Up to `most` bytes of a file from `offset` on, fewer at its end; nothing
// when it can't be read.
using ReadFilePiece =
    std::function<std::optional<std::string>(std::uint64_t offset, std::size_t most)>;
// The same for a file of `length` bytes read through `read`: its events when
// it is at most 1 MiB; for a larger one up to the largest --check reads
// (64 MiB) only where a 0x1A stands, so that the note about it holds wherever
// --check reports the lines after it; nothing for a file larger still.
ExistingEvents ReadExistingEvents(const ReadFilePiece& read, std::uint64_t length,
                                  MailerKind mailer = MailerKind::kClassic);

// A new event line's text read once, as the mailer will read it from the file:
// its first 254 characters, then any rest that reads as a line of its own. The
// notes under its preview and the bookkeeping once it is written both use it.
struct NewLine {
  std::vector<EventFileLine> readings;
};
NewLine ReadNewLine(std::string_view line_text, MailerKind mailer = MailerKind::kClassic);

// A line appended to the file in this run: the events below it are judged
// against it too.
void AddWrittenLine(ExistingEvents& existing, const NewLine& line);

// The notes under the preview of a line: one for each way the mailer skips or
// misreads it, and one when the events above would keep it from ever running.
// Each begins "Note: " and fits 80 columns; none for a line read as written.
// A line that follows a 0x1A gets that note instead of the one about the events above.
std::vector<std::string> MailerNotes(const NewLine& line, const ExistingEvents& existing);

// The notes about the file itself, under the previews: a file this run
// created and has not yet written a line to (named by its path as opened), and
// a name the mailer never reads.
std::vector<std::string> FileNotes(const std::string& path, bool created);

// The notes about the folder answer, right after it: the file notes, and a
// 0x1A that ends the file before any line added to it.
std::vector<std::string> FolderNotes(const std::string& path, bool created,
                                     const ExistingEvents& existing);

}  // namespace skedwiz
