// The events already in the event file, read once after the folder answer so
// that the notes under a preview can say when the new event would never run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/schedule.h"

namespace skedwiz {

// Only files up to this size are read: event files are a few KiB, and the
// opening of a large file must not cost more than the open itself.
inline constexpr std::uint64_t kLargestFileRead = 1 << 20;

struct ExistingEvents {
  bool known = false;  // the file was read (it may be empty)
  Coverage coverage;
  long next_line = 1;  // the line number the next appended line gets
};

// The events of the event file's bytes; nothing is known without them (a file
// that is no regular one, can't be read or is over 1 MiB).
ExistingEvents ReadExistingEvents(const std::optional<std::string>& bytes);

// A new event line's text read once, as the mailer will read it from the file:
// its first 254 characters, then any rest that reads as a line of its own. The
// notes under its preview and the bookkeeping once it is written both use it.
struct NewLine {
  std::vector<EventFileLine> readings;
};
NewLine ReadNewLine(std::string_view line_text);

// A line appended to the file in this run: the events below it are judged
// against it too.
void AddWrittenLine(ExistingEvents& existing, const NewLine& line);

// The notes under the preview of a line: one for each way the mailer skips or
// misreads it, and one when the events above would keep it from ever running.
// Each begins "Note: " and fits 80 columns; none for a line read as written.
std::vector<std::string> MailerNotes(const NewLine& line, const ExistingEvents& existing);

}  // namespace skedwiz
