// What `skedwiz --check` and `skedwiz --week` print for the bytes of an event
// file. Pure: the caller reads the file and writes the text. The bytes may come
// a piece at a time: what is kept between pieces is bounded, whatever the file
// holds (a line the mailer never reads whole is not held whole either).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/schedule.h"

namespace skedwiz {

// The lines of an event file as its bytes come. Whole lines go to the reader;
// of a line that grows past kLineSegment bytes the reader gets that much as a
// line, then the rest in the pieces the mailer itself reads it in.
inline constexpr std::size_t kMailerPiece = 254;
inline constexpr std::size_t kLineSegment = 16 * kMailerPiece;
struct EventFileFeed {
  EventFileCursor cursor;
  std::string window;  // bytes not read yet: never a whole line
  bool past_marker = false;
  bool in_cut_line = false;  // the window goes on with the rest of a cut line
  bool dropping = false;     // the rest of the current line is not read
};
EventFileFeed StartFeed(MailerKind mailer);
// The event lines read from `bytes` (and the bytes before them) into `out`.
void FeedBytes(EventFileFeed& feed, std::string_view bytes, std::vector<EventFileLine>& out);
// The last line, which had no line end.
void FinishFeed(EventFileFeed& feed, std::vector<EventFileLine>& out);

struct CheckCounts {
  long event_lines = 0;
  long skipped = 0;
  long misread = 0;  // lines with at least one misreading
  long shadowed = 0;
  long ignored = 0;     // near-miss lines the mailer does not read as event lines
  long restricted = 0;  // event lines only one task of the mailer reads
};

// --check of one file as its bytes come: "NAME:LINE: skipped: REASON" (misread,
// shadowed) for every finding of the file, in line order, and the file's lines
// added to `counts`.
struct FileCheck {
  std::string name;  // as the report shows it
  EventFileFeed feed;
  Coverage coverage;
  std::vector<EventFileLine> lines;
  // The classic reading holds the report back over the first kHintLookBytes of
  // the file, so that a line on a file written for the later mailer can stand
  // at its head.
  bool looking_for_hint = false;
  std::size_t bytes_looked_at = 0;
  std::string held;
  std::string hint;
};
inline constexpr std::size_t kHintLookBytes = std::size_t{1} << 20;
FileCheck StartCheck(std::string_view name, MailerKind mailer = MailerKind::kClassic);
void CheckBytes(FileCheck& report, std::string_view bytes, CheckCounts& counts,
                std::string& out);
void FinishCheck(FileCheck& report, CheckCounts& counts, std::string& out);
// The same for all the bytes of a file at once.
void CheckEventFileText(std::string_view name, std::string_view bytes, CheckCounts& counts,
                        std::string& out, MailerKind mailer = MailerKind::kClassic);
// "N event lines: K skipped, M misread, S shadowed" and, when there are any,
// ", I ignored" and ", R restricted".
std::string CheckSummary(const CheckCounts& counts);
bool HasFindings(const CheckCounts& counts);

enum class ChartColour { kPlain, kColoured };

// At most this many events (and skipped lines) are listed under the chart; the
// rest are counted.
inline constexpr std::size_t kLegendLinesListed = 1000;

// --week of a file as its bytes come.
struct FileWeek {
  std::string name;  // as the report shows it
  EventFileFeed feed;
  Coverage coverage;
  WeekMinutes schedule;     // indices of the events read
  WeekMinutes late_starts;  // the forced events that start late, where they start
  std::vector<EventFileLine> lines;
  std::vector<std::string> legend;  // each row's text after its symbol
  std::vector<std::string> skipped;
  long events = 0;
  long skipped_lines = 0;
};
FileWeek StartWeek(std::string_view name, MailerKind mailer = MailerKind::kClassic);
void WeekBytes(FileWeek& report, std::string_view bytes);
// The hours, one row per day of 48 half hours, the key to its symbols, the
// legend of the events read, the lines skipped.
std::string FinishWeek(FileWeek& report, ChartColour colour);
// The same for all the bytes of a file at once.
std::string WeekChart(std::string_view name, std::string_view bytes, ChartColour colour,
                      MailerKind mailer = MailerKind::kClassic);

// The symbol of the event read at this index in file order.
char EventSymbol(std::size_t index);

// "skipped", "misread", ...: the word of a finding's kind in a report.
std::string_view KindWord(FindingKind kind);

}  // namespace skedwiz
