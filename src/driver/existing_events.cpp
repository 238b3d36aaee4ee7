#include "driver/existing_events.h"

#include <algorithm>
#include <string_view>

namespace skedwiz {
namespace {

constexpr std::size_t kNoteWidth = 80;

std::string_view NotePrefix(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSkipped:
      return "Note: the mailer skips this event: ";
    case FindingKind::kMisread:
      return "Note: the mailer misreads this event: ";
    case FindingKind::kShadowed:
      return "Note: the mailer never runs this event: ";
    case FindingKind::kIgnored:
      return "Note: not an event line to the mailer: ";
    case FindingKind::kRestricted:
      return "Note: this event is ";
  }
  return "Note: ";
}

// Names as many of the lines as fit the row.
std::string ShadowNote(const std::vector<long>& lines) {
  for (std::size_t most = 3; most > 0; --most) {
    const std::string note =
        std::string(NotePrefix(FindingKind::kShadowed)) + ShadowReason(lines, most) + ".";
    if (note.size() <= kNoteWidth) return note;
  }
  return std::string(NotePrefix(FindingKind::kShadowed)) + "lines above hold all its times.";
}

long PhysicalLines(std::string_view bytes) {
  const std::string_view read = bytes.substr(0, bytes.find('\x1A'));
  const long ends = static_cast<long>(std::count(read.begin(), read.end(), '\n'));
  return ends + (read.empty() || read.back() == '\n' ? 0 : 1);
}

// The reading of the line's first 254 characters, the event the mailer keeps.
const LineReading* FirstReading(const NewLine& line) {
  if (line.readings.empty() || !line.readings.front().reading.is_event) return nullptr;
  return &line.readings.front().reading;
}

}  // namespace

ExistingEvents ReadExistingEvents(const std::optional<std::string>& bytes) {
  ExistingEvents existing;
  if (!bytes) return existing;
  existing.known = true;
  for (const ReadEvent& event : EventsRead(ReadEventFileText(*bytes)))
    AddToCoverage(existing.coverage, event);
  existing.next_line = PhysicalLines(*bytes) + 1;
  return existing;
}

NewLine ReadNewLine(std::string_view line_text) {
  // The text holds no line end and no 0x1A (an answer can't): read as a file,
  // it is the one line it will be in the file.
  return {ReadEventFileText(line_text)};
}

void AddWrittenLine(ExistingEvents& existing, const NewLine& line) {
  if (!existing.known) return;
  if (const LineReading* reading = FirstReading(line); reading && !reading->skipped)
    AddToCoverage(existing.coverage, {existing.next_line, reading->event});
  ++existing.next_line;
}

std::vector<std::string> MailerNotes(const NewLine& line, const ExistingEvents& existing) {
  std::vector<std::string> notes;
  for (const EventFileLine& part : line.readings)
    for (const Finding& finding : part.reading.findings)
      notes.push_back(std::string(NotePrefix(finding.kind)) + finding.reason + ".");
  if (!existing.known) return notes;
  const LineReading* reading = FirstReading(line);
  if (reading == nullptr || reading->skipped) return notes;
  const std::vector<long> above = ShadowingLines(existing.coverage, reading->event);
  if (!above.empty()) notes.push_back(ShadowNote(above));
  return notes;
}

}  // namespace skedwiz
