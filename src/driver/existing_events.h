// The events already in the event file, read once after the folder answer so
// that the notes under a preview can say when the new event would never run.
#pragma once

#include <string>
#include <vector>

#include "mailer/schedule.h"

namespace skedwiz {

// Only files up to this size are read: event files are a few KiB, and the
// opening of a large file must not cost more than the open itself.
inline constexpr long long kLargestFileRead = 1 << 20;

struct ExistingEvents {
  bool known = false;  // the file was read (it may be empty)
  Coverage coverage;
  long next_line = 1;  // the line number the next appended line gets
};

// The file's bytes; false with the system's error number when it can't be read.
bool ReadWholeFile(const std::string& path, std::string& bytes, int& error);

// The name as given when that entry exists; otherwise the one entry of its
// folder whose name differs from it only in letter case, if there is exactly
// one (BINKLEY.EVT for binkley.evt); otherwise the name as given.
std::string FindEventFile(const std::string& name);

// Reads the events of the event file of this name (found by the letter-case
// rule); nothing is known of a file that is missing, unreadable or over 1 MiB.
ExistingEvents ReadExistingEvents(const std::string& event_file_name);

// A line appended to the file in this run: the events below it are judged
// against it too.
void AddWrittenLine(ExistingEvents& existing, const std::string& line_text);

// The notes under the preview of a line: one for each way the mailer skips or
// misreads it, and one when the events above would keep it from ever running.
// Each begins "Note: " and fits 80 columns; none for a line read as written.
std::vector<std::string> MailerNotes(const std::string& line_text, const ExistingEvents& existing);

}  // namespace skedwiz
