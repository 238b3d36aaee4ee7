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

// The lines of an event file as its bytes come: pieces in, lines out. The feed
// splits the bytes into the file's lines and gives the reader each line once,
// with its line number; whatever the pieces, the lines read are those of the
// whole file. Of a line that grows past kLineSegment bytes the reader gets that
// much, and the rest is read as the mailer reads it (the classic mailer a piece
// of 254 characters at a time, as lines of their own; XE not at all), so what
// is kept between pieces is at most kLineSegment bytes.
inline constexpr std::size_t kLineSegment = 16 * kClassicPieceLength;
struct EventFileFeed {
  EventFileCursor cursor;
  std::string window;                   // the part of the current line not read yet
  bool past_marker = false;             // the 0x1A that ends what the mailer reads has come
  bool in_cut_line = false;             // the first segment of the current line has been read
  bool dropping = false;                // the rest of the current line is not read
  std::vector<EventFileLine> readings;  // of the line read last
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
  // The classic reading looks at every line for one written for the later
  // mailer. It holds its report back while that report is shorter than
  // kHeldReportBytes, so that the hint can stand at its head; a hint found
  // later stands where its line is.
  bool looking_for_hint = false;
  bool holding = false;
  std::string held;
};
inline constexpr std::size_t kHeldReportBytes = std::size_t{64} << 10;
FileCheck StartCheck(std::string_view name, MailerKind mailer = MailerKind::kClassic);
void CheckBytes(FileCheck& report, std::string_view bytes, CheckCounts& counts, std::string& out);
void FinishCheck(FileCheck& report, CheckCounts& counts, std::string& out);
// The same for all the bytes of a file at once.
void CheckEventFileText(std::string_view name, std::string_view bytes, CheckCounts& counts,
                        std::string& out, MailerKind mailer = MailerKind::kClassic);
// "N event lines: K skipped, M misread, S shadowed" and, when there are any,
// ", I ignored" and ", R restricted".
std::string CheckSummary(const CheckCounts& counts);
bool HasFindings(const CheckCounts& counts);

enum class ChartColour { kPlain, kColoured };

// At most this many event lines are listed under the chart; the rest are
// counted.
inline constexpr std::size_t kLegendLinesListed = 1000;

// --week of a file as its bytes come.
// Where the forced events that start late start: for every minute of the
// week, the first of them and how many start then.
struct LateStartMinutes {
  std::vector<int> first = std::vector<int>(kDaysPerWeek * kMinutesPerDay, kNoEvent);
  std::vector<int> count = std::vector<int>(kDaysPerWeek * kMinutesPerDay, 0);
};

// A row of the legend: an event line's symbol (its place among the file's
// event lines) and what follows it.
struct LegendRow {
  int index = 0;
  bool drawn = false;  // the mailer reads the event: its symbol is in the chart
  std::string text;
};

struct FileWeek {
  std::string name;  // as the report shows it
  MailerKind mailer = MailerKind::kClassic;
  EventFileFeed feed;
  Coverage coverage;
  WeekMinutes schedule;          // the symbols' indices of the events read
  LateStartMinutes late_starts;  // the forced events that start late, where they start
  std::vector<LegendRow> legend;
  long event_lines = 0;  // read or skipped: each has its symbol
  long events = 0;       // read
  long listed_events = 0;
  long skipped_lines = 0;
  long listed_skipped = 0;
};
FileWeek StartWeek(std::string_view name, MailerKind mailer = MailerKind::kClassic);
void WeekBytes(FileWeek& report, std::string_view bytes);
// A heading naming the file and the mailer, the hours, one row per day of 48
// half hours, the key to its symbols, and the legend of the event lines: those
// read, and those skipped, each with its symbol.
std::string FinishWeek(FileWeek& report, ChartColour colour);
// The same for all the bytes of a file at once.
std::string WeekChart(std::string_view name, std::string_view bytes, ChartColour colour,
                      MailerKind mailer = MailerKind::kClassic);

// The symbol of the event line at this index among the file's event lines.
char EventSymbol(std::size_t index);

// "skipped", "misread", ...: the word of a finding's kind in a report.
std::string_view KindWord(FindingKind kind);

}  // namespace skedwiz
