// Fuzzes the reader of event files with arbitrary file contents.
//
// Beyond "no crash": every note the wizard would show for a line fits 80
// columns and holds whole characters only (ASCII for what comes from the
// file), and no reason shows a control byte; under each reader a line's refusals come
// before its misreadings and a line is skipped exactly when one refuses it; every
// read event lies within the day; the --check report has one row per finding
// and a summary that adds up; no row of the week chart passes 80 columns, and
// every row of both reports is printable ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/existing_events.h"
#include "event_reader_fuzz_utf8.h"
#include "mailer/event_reader.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "event reader: %s\n", what);
  std::abort();
}

bool Printable(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

long CountRows(std::string_view text) {
  long rows = 0;
  for (const char c : text) rows += c == '\n' ? 1 : 0;
  return rows;
}

// Refusals first, then misreadings, then the restriction to one task.
int Rank(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSkipped:
      return 0;
    case FindingKind::kMisread:
      return 1;
    default:
      return 2;
  }
}

void CheckFindings(const LineReading& reading) {
  bool refused = false;
  int rank = 0;
  for (const Finding& finding : reading.findings) {
    const std::size_t most =
        finding.kind == FindingKind::kMisread ? kMaxMisreadLength : kMaxReasonLength;
    Check(finding.reason.size() <= most, "a reason too long for its note");
    Check(Printable(finding.reason), "a reason with a control byte");
    Check(Rank(finding.kind) >= rank, "findings out of order");
    rank = Rank(finding.kind);
    refused = refused || finding.kind == FindingKind::kSkipped;
    Check(finding.kind != FindingKind::kShadowed, "a reader's own shadow finding");
  }
  Check(refused == reading.skipped, "skipped without a refusal, or a refusal not skipped");
}

void CheckLines(std::string_view bytes, MailerKind mailer) {
  for (const EventFileLine& line : ReadEventFileText(bytes, mailer)) {
    const LineReading& reading = line.reading;
    if (!reading.is_event) {
      Check(reading.findings.size() == 1 && reading.findings[0].kind == FindingKind::kIgnored,
            "a line that is no event is reported without one ignored finding");
      continue;
    }
    CheckFindings(reading);
    if (reading.skipped) continue;
    const MailerEvent& event = reading.event;
    Check(event.start >= 0 && event.start <= kMinutesPerDay, "a start outside the day");
    Check(event.length >= 0 && event.start + event.length <= kMinutesPerDay + 60,
          "a window outside the day");
    Check(event.days != 0, "an event without days");
    Check(mailer == MailerKind::kXe || (event.name.empty() && !event.cost_event),
          "XE's own fields read by the classic reader");
  }
}

// A note as it reaches the screen: "Note: ", at most 80 columns, and in the
// character set of the text it names (what comes from a file is always ASCII).
void CheckNote(const std::string& note, bool utf8) {
  Check(note.rfind("Note: ", 0) == 0, "a note that does not begin with Note:");
  std::size_t characters = 0;
  Check(fuzz::IsWholeUtf8Text(note, characters), "a note with a broken character");
  Check(characters <= 80, "a note over 80 columns");
  Check(utf8 || fuzz::IsPrintableAsciiText(note), "a note beyond ASCII from an ASCII text");
}

// The notes under the preview of each line of the bytes, against the events of
// all the bytes; and the notes about a file named by the line, where the line is
// a name an operator can type (whole characters in a UTF-8 locale).
void CheckNotes(std::string_view bytes, MailerKind mailer) {
  const ExistingEvents existing = ReadExistingEvents(std::string(bytes), mailer);
  std::size_t start = 0;
  while (start <= bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    const std::string line(bytes.substr(start, end - start));
    for (const std::string& note : MailerNotes(ReadNewLine(line, mailer), existing))
      CheckNote(note, false);
    std::size_t characters = 0;
    const bool ascii = fuzz::IsPrintableAsciiText(line);
    if (ascii || fuzz::IsWholeUtf8Text(line, characters))
      for (const bool created : {false, true})
        for (const std::string& note : FileNotes(line, created)) CheckNote(note, !ascii);
    start = end + 1;
  }
}

// Every row of a report is printable ASCII, whatever the file holds.
void CheckRows(std::string_view text, const char* what) {
  std::size_t row_start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') continue;
    Check(fuzz::IsPrintableAsciiText(text.substr(row_start, i - row_start)), what);
    row_start = i + 1;
  }
  Check(row_start == text.size(), "a report that does not end with a line end");
}

void CheckReport(std::string_view bytes) {
  CheckCounts counts;
  std::string out;
  CheckEventFileText("f", bytes, counts, out);
  CheckRows(out, "a --check row beyond printable ASCII");
  Check(counts.skipped + counts.misread <= 2 * counts.event_lines, "counts beyond the lines");
  Check(counts.skipped <= counts.event_lines && counts.shadowed <= counts.event_lines,
        "more findings than lines");
  Check(CountRows(out) >= counts.skipped + counts.misread + counts.shadowed, "a finding not shown");
  const std::string chart = WeekChart("f", bytes, ChartColour::kPlain);
  CheckRows(chart, "a --week row beyond printable ASCII");
  CheckRows(WeekChart("f", bytes, ChartColour::kPlain, MailerKind::kXe),
            "a --week row of the later mailer beyond printable ASCII");
  std::size_t row_start = 0;
  for (std::size_t i = 0; i < chart.size(); ++i) {
    if (chart[i] != '\n') continue;
    Check(i - row_start <= 80, "a chart row over 80 columns");
    row_start = i + 1;
  }
}

}  // namespace
}  // namespace skedwiz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  skedwiz::CheckLines(bytes, skedwiz::MailerKind::kClassic);
  skedwiz::CheckLines(bytes, skedwiz::MailerKind::kXe);
  skedwiz::CheckNotes(bytes, skedwiz::MailerKind::kClassic);
  skedwiz::CheckNotes(bytes, skedwiz::MailerKind::kXe);
  skedwiz::CheckReport(bytes);
  return 0;
}
