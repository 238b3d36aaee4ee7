#include "driver/existing_events.h"

#include <algorithm>
#include <string_view>

#include "driver/event_file.h"
#include "driver/mailer_commands.h"
#include "questionnaire/answer_notes.h"

namespace skedwiz {
namespace {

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

// One row when every line fits it; otherwise a second row names the lines as
// --check does, as many of them as fit.
std::vector<std::string> ShadowNotes(const std::vector<long>& lines) {
  const std::string prefix(NotePrefix(FindingKind::kShadowed));
  std::string whole = prefix + ShadowReason(lines, lines.size()) + ".";
  if (whole.size() <= kNoteWidth) return {std::move(whole)};
  std::vector<std::string> notes = {prefix + "lines above hold all its times."};
  for (std::size_t most = kShadowLinesNamed; most > 0; --most) {
    std::string named = "Note: " + ShadowReason(lines, most) + ".";
    if (named.size() > kNoteWidth) continue;
    notes.push_back(std::move(named));
    break;
  }
  return notes;
}

// "only task 3 reads this event", or the section's own words where the task's
// number is too long for that row.
std::string RestrictionNote(const ExistingEvents& existing) {
  if (!existing.appended_task.empty()) {
    std::string note = "Note: only task " + existing.appended_task +
                       " reads this event: the last section of the file limits it.";
    if (note.size() <= kNoteWidth) return note;
  }
  return std::string(NotePrefix(FindingKind::kRestricted)) + existing.appended_restriction->reason +
         ".";
}

long PhysicalLines(std::string_view bytes) {
  // Bytes from the first 0x1A on are not counted. A last line without a line end counts as one:
  // "a\nb" gives 2, while "a\n" and "a\n\x1A" give 1.
  const std::string_view read = bytes.substr(0, bytes.find('\x1A'));
  const long ends = static_cast<long>(std::count(read.begin(), read.end(), '\n'));
  return ends + (read.empty() || read.back() == '\n' ? 0 : 1);
}

// Where the 0x1A bytes of a file stand, looked for a piece at a time: the
// first one, the line ends before it, and the last one.
struct MarkerScan {
  std::uint64_t size = 0;
  std::optional<std::uint64_t> first;
  long line_ends_before = 0;
  std::optional<std::uint64_t> last;
};

void ScanPiece(MarkerScan& scan, std::string_view piece) {
  const std::size_t first = piece.find(kEndOfFileMarker);
  if (!scan.first) {
    const std::string_view before = piece.substr(0, first);
    scan.line_ends_before += static_cast<long>(std::count(before.begin(), before.end(), '\n'));
    if (first != std::string_view::npos) scan.first = scan.size + first;
  }
  const std::size_t last = piece.rfind(kEndOfFileMarker);
  if (last != std::string_view::npos) scan.last = scan.size + last;
  scan.size += piece.size();
}

// As FindMarker finds it in the whole bytes.
void TakeMarker(const MarkerScan& scan, ExistingEvents& existing) {
  if (!scan.first) return;
  const std::uint64_t tail_start = scan.size > kTailSize ? scan.size - kTailSize : 0;
  existing.marker_in_tail = *scan.last >= tail_start;
  if (*scan.first >= tail_start) return;
  existing.marker_line = scan.line_ends_before + 1;
}

// The first 0x1A in the file, found where --check counts lines: on the line
// after as many line ends as stand before it.
void FindMarker(std::string_view bytes, ExistingEvents& existing) {
  const std::size_t marker = bytes.find(kEndOfFileMarker);
  if (marker == std::string_view::npos) return;
  // With 200 bytes the tail starts at offset 72. A lone marker at 100 sets marker_in_tail only;
  // one at 50 sets marker_line, and a second at 150 would set marker_in_tail as well.
  const std::size_t tail_start = bytes.size() > kTailSize ? bytes.size() - kTailSize : 0;
  existing.marker_in_tail = bytes.find(kEndOfFileMarker, tail_start) != std::string_view::npos;
  if (marker >= tail_start) return;
  const std::string_view before = bytes.substr(0, marker);
  existing.marker_line = static_cast<long>(std::count(before.begin(), before.end(), '\n')) + 1;
}

// A path or name for a note, cut at the front so the note keeps to `room`
// columns (the last part is what matters).
std::string ShownInNote(std::string_view text, std::size_t room) {
  return CutAtFront(ShownCharacters(text), room);
}

// The reading of the line's first 254 characters, the event the mailer keeps.
const LineReading* FirstReading(const NewLine& line) {
  // The pointer leads into `line`, so it is good only while that lives unchanged.
  if (line.readings.empty() || !line.readings.front().reading.is_event) return nullptr;
  return &line.readings.front().reading;
}

}  // namespace

ExistingEvents ReadExistingEvents(const std::optional<std::string>& bytes, MailerKind mailer) {
  ExistingEvents existing;
  existing.mailer = mailer;
  if (!bytes) return existing;
  existing.known = true;
  EventFileCursor cursor = StartEventFile(*bytes, mailer);
  std::vector<EventFileLine> lines;
  while (ReadNextLine(cursor, lines))
    for (const ReadEvent& event : EventsRead(lines)) AddToCoverage(existing.coverage, event);
  existing.appended_task = cursor.section_task;
  existing.appended_restriction = AppendedLineRestriction(cursor);
  existing.written_for_xe = mailer == MailerKind::kClassic && LooksWrittenForXe(*bytes);
  existing.next_line = PhysicalLines(*bytes) + 1;
  FindMarker(*bytes, existing);
  return existing;
}

ExistingEvents ReadExistingEvents(const ReadFilePiece& read, std::uint64_t length,
                                  MailerKind mailer) {
  if (length <= kLargestFileRead)
    return ReadExistingEvents(read(0, static_cast<std::size_t>(length)), mailer);
  ExistingEvents existing;
  existing.mailer = mailer;
  if (length > kLargestEventFile) return existing;
  MarkerScan scan;
  while (scan.size < length) {
    const std::size_t most =
        static_cast<std::size_t>(std::min(length - scan.size, kLargestFileRead));
    const std::optional<std::string> piece = read(scan.size, most);
    if (!piece || piece->empty()) break;
    ScanPiece(scan, *piece);
  }
  TakeMarker(scan, existing);
  return existing;
}

NewLine ReadNewLine(std::string_view line_text, MailerKind mailer) {
  // The text holds no line end and no 0x1A (an answer can't): read as a file,
  // it is the one line it will be in the file.
  return {ReadEventFileText(line_text, mailer)};
}

void AddWrittenLine(ExistingEvents& existing, const NewLine& line) {
  if (!existing.known) return;
  if (const LineReading* reading = FirstReading(line); reading && !reading->skipped)
    AddToCoverage(existing.coverage, {existing.next_line, reading->event});
  // A skipped line still takes up a line of the file, so the count moves on even when nothing
  // joined the coverage.
  ++existing.next_line;
}

std::vector<std::string> MailerNotes(const NewLine& line, const ExistingEvents& existing) {
  std::vector<std::string> notes;
  for (const EventFileLine& part : line.readings)
    for (const Finding& finding : part.reading.findings)
      notes.push_back(std::string(NotePrefix(finding.kind)) + finding.reason + ".");
  if (existing.marker_line) {
    notes.push_back("Note: the mailer never reads this event: a 0x1A byte on line " +
                    std::to_string(*existing.marker_line) + " ends the file.");
    return notes;
  }
  if (!existing.known) return notes;
  if (existing.appended_restriction) notes.push_back(RestrictionNote(existing));
  const LineReading* reading = FirstReading(line);
  if (reading == nullptr || reading->skipped) return notes;
  const std::vector<long> above = ShadowingLines(existing.coverage, reading->event);
  if (above.empty()) return notes;
  for (std::string& note : ShadowNotes(above)) notes.push_back(std::move(note));
  return notes;
}

std::vector<std::string> FileNotes(const std::string& path, bool created) {
  std::vector<std::string> notes;
  const std::string_view prefix = "Note: ";
  if (created) {
    const std::string_view suffix = " is a new file.";
    notes.push_back(std::string(prefix) +
                    ShownInNote(path, kNoteWidth - prefix.size() - suffix.size()) +
                    std::string(suffix));
  }
  const std::size_t separator = path.find_last_of("/\\");
  const std::string_view name =
      std::string_view(path).substr(separator == std::string::npos ? 0 : separator + 1);
  if (!EqualIgnoringCase(name, kEventFileName)) {
    const std::string_view before = "Note: the mailer never reads ";
    const std::string_view after = ": it reads binkley.evt.";
    notes.push_back(std::string(before) +
                    ShownInNote(name, kNoteWidth - before.size() - after.size()) +
                    std::string(after));
  }
  return notes;
}

std::vector<std::string> FolderNotes(const std::string& path, bool created,
                                     const ExistingEvents& existing) {
  std::vector<std::string> notes = FileNotes(path, created);
  if (existing.marker_line)
    notes.push_back("Note: a 0x1A byte on line " + std::to_string(*existing.marker_line) +
                    " ends the file: no new line is read.");
  return notes;
}

}  // namespace skedwiz
