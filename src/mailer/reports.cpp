#include "mailer/reports.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <utility>

namespace skedwiz {
namespace {

constexpr int kCellMinutes = 30;
constexpr int kCellsPerDay = kMinutesPerDay / kCellMinutes;
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::size_t kWidth = 80;
constexpr std::string_view kContinued = "   ";

// --- The feed: pieces in, lines out ---

// Where the lines read go, one line of the file at a time: `text` is the line
// as the mailer reads it (its first segment, the line end left out), empty for
// the rest of a cut line and for a line after the marker.
class LineSink {
 public:
  virtual void Take(std::string_view text, std::vector<EventFileLine>& readings) = 0;

 protected:
  ~LineSink() = default;
};

class CollectingSink final : public LineSink {
 public:
  explicit CollectingSink(std::vector<EventFileLine>& out) : out_(out) {}
  void Take(std::string_view, std::vector<EventFileLine>& readings) override {
    for (EventFileLine& line : readings) out_.push_back(std::move(line));
  }

 private:
  std::vector<EventFileLine>& out_;
};

std::string_view WithoutLineEnd(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  return line;
}

// One line of the file (with its line end, when it has one) read as the next.
void ReadOneLine(EventFileFeed& feed, std::string_view line, LineSink& sink) {
  EventFileCursor& cursor = feed.cursor;
  cursor.bytes = line;
  cursor.marker = line.size();
  cursor.pos = 0;
  ReadNextLine(cursor, feed.readings);
  cursor.bytes = {};
  // However the line came, the same part of it: at most its first segment.
  sink.Take(WithoutLineEnd(line).substr(0, kLineSegment), feed.readings);
}

// The rest of a cut line, read by the classic mailer a piece at a time, each
// piece as a line of its own. Only whole pieces while the line goes on: the
// last one, which may be shorter, waits for the line's end.
void ReadPiecesOfRest(EventFileFeed& feed, bool line_ended, LineSink& sink) {
  std::string_view rest = feed.window;
  std::vector<EventFileLine>& readings = feed.readings;
  while (rest.size() > kClassicPieceLength || (line_ended && !rest.empty())) {
    const std::string_view piece = rest.substr(0, kClassicPieceLength);
    rest.remove_prefix(piece.size());
    readings.clear();
    LineReading reading = ReadEventLine(piece, MailerKind::kClassic);
    if (reading.is_event) readings.push_back({feed.cursor.number, std::move(reading)});
    sink.Take({}, readings);
  }
  feed.window.erase(0, feed.window.size() - rest.size());
}

// A line grown past a segment: its first segment is read as the line, the
// rest as the mailer reads it.
void CutLongLine(EventFileFeed& feed, LineSink& sink) {
  ReadOneLine(feed, std::string_view(feed.window).substr(0, kLineSegment), sink);
  feed.window.erase(0, kLineSegment);
  if (feed.cursor.mailer == MailerKind::kClassic) {
    feed.in_cut_line = true;
    ReadPiecesOfRest(feed, false, sink);
    return;
  }
  feed.window.clear();
  feed.dropping = true;
}

// The end of a line: `text` is the rest of it (after the window), its line end
// included when it has one.
void EndLine(EventFileFeed& feed, std::string_view text, LineSink& sink) {
  if (feed.in_cut_line) {
    feed.window.append(text);
    feed.window.resize(WithoutLineEnd(feed.window).size());
    ReadPiecesOfRest(feed, true, sink);
    feed.in_cut_line = false;
    return;
  }
  if (feed.window.empty()) return ReadOneLine(feed, text, sink);
  feed.window.append(text);
  ReadOneLine(feed, feed.window, sink);
  feed.window.clear();
}

// The 0x1A: what stands before it on its line is read; when it begins the line,
// the rest of the line counts as a line after it, otherwise not.
void TakeMarker(EventFileFeed& feed, std::string_view before, LineSink& sink) {
  const bool at_line_start = feed.window.empty() && before.empty() && !feed.in_cut_line;
  if (!at_line_start) EndLine(feed, before, sink);
  feed.past_marker = true;
  feed.dropping = !at_line_start;
}

// A line after the marker, gathered in the window, read at its end.
void ReadAfterMarker(EventFileFeed& feed, LineSink& sink) {
  feed.readings.clear();
  ReadLineAfterMarker(feed.cursor, feed.window, feed.readings);
  sink.Take({}, feed.readings);
  feed.window.clear();
}

// Each of the feed's steps takes the bytes up to the end of what it reads and
// gives back the rest.

// The lines after the marker: as much of each as the reader looks at.
std::string_view FeedAfterMarker(EventFileFeed& feed, std::string_view bytes, LineSink& sink) {
  const std::size_t end = bytes.find('\n');
  const std::size_t room = kXeLineLength - std::min(kXeLineLength, feed.window.size());
  feed.window.append(bytes.substr(0, std::min(end, room)));
  if (end == std::string_view::npos) return {};
  ReadAfterMarker(feed, sink);
  return bytes.substr(end + 1);
}

// The bytes up to the next line end or marker.
std::string_view FeedLineBytes(EventFileFeed& feed, std::string_view bytes, LineSink& sink) {
  const std::size_t newline = bytes.find('\n');
  const std::string_view line = bytes.substr(0, newline);
  const std::size_t marker = line.find(kEndOfFileMarker);
  if (marker != std::string_view::npos) {
    TakeMarker(feed, line.substr(0, marker), sink);
    return bytes.substr(marker + 1);
  }
  if (newline != std::string_view::npos) {
    EndLine(feed, bytes.substr(0, newline + 1), sink);
    return bytes.substr(newline + 1);
  }
  feed.window.append(bytes);
  if (feed.in_cut_line) {
    ReadPiecesOfRest(feed, false, sink);
  } else if (feed.window.size() > kLineSegment) {
    // Past the segment by a byte at least, so a CR that ends it is no line end's.
    CutLongLine(feed, sink);
  }
  return {};
}

// The rest of a line that is not read: a marker in it still ends the file.
std::string_view DropRestOfLine(EventFileFeed& feed, std::string_view bytes) {
  const std::size_t end =
      bytes.find_first_of(feed.past_marker ? "\n" : std::string_view("\n\x1a", 2));
  if (end == std::string_view::npos) return {};
  if (bytes[end] == kEndOfFileMarker) {
    feed.past_marker = true;
    return bytes.substr(end + 1);
  }
  feed.dropping = false;
  return bytes.substr(end + 1);
}

void Push(EventFileFeed& feed, std::string_view bytes, LineSink& sink) {
  while (!bytes.empty()) {
    if (feed.dropping) {
      bytes = DropRestOfLine(feed, bytes);
    } else if (feed.past_marker) {
      bytes = FeedAfterMarker(feed, bytes, sink);
    } else {
      bytes = FeedLineBytes(feed, bytes, sink);
    }
  }
}

void Finish(EventFileFeed& feed, LineSink& sink) {
  if (feed.dropping) return;
  if (feed.past_marker) {
    if (!feed.window.empty()) ReadAfterMarker(feed, sink);
    return;
  }
  if (feed.in_cut_line || !feed.window.empty()) EndLine(feed, {}, sink);
}

// --- --check ---

bool HasKind(const std::vector<Finding>& findings, FindingKind kind) {
  for (const Finding& finding : findings)
    if (finding.kind == kind) return true;
  return false;
}

// The lines above that keep an event line from ever running; when there are
// none, the line counts from now on among the events above those below it.
std::vector<long> LinesAboveHoldingIt(Coverage& coverage, const EventFileLine& line) {
  if (!line.reading.is_event || line.reading.skipped || !CanRun(line.reading.event)) return {};
  std::vector<long> above = ShadowingLines(coverage, line.reading.event);
  // Every minute it would hold is held already: the coverage stays as it is.
  if (above.empty()) AddToCoverage(coverage, {line.number, line.reading.event});
  return above;
}

// Visible(text) added to `out`; most texts need no escape.
void AppendVisible(std::string& out, std::string_view text) {
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
  if (plain) {
    out.append(text);
    return;
  }
  out += Visible(text);
}

void CountAndReport(std::string_view name, const EventFileLine& line, CheckCounts& counts,
                    std::string& out) {
  const std::vector<Finding>& findings = line.reading.findings;
  if (line.reading.is_event) ++counts.event_lines;
  if (HasKind(findings, FindingKind::kIgnored)) ++counts.ignored;
  if (line.reading.skipped) ++counts.skipped;
  if (HasKind(findings, FindingKind::kMisread)) ++counts.misread;
  if (HasKind(findings, FindingKind::kShadowed)) ++counts.shadowed;
  if (HasKind(findings, FindingKind::kRestricted)) ++counts.restricted;
  for (const Finding& finding : findings) {
    out.append(name).append(":").append(std::to_string(line.number)).append(": ");
    out.append(KindWord(finding.kind)).append(": ");
    if (finding.kind == FindingKind::kIgnored)
      out.append("the mailer does not read this as an event line: ");
    AppendVisible(out, finding.reason);
    out += '\n';
  }
}

std::string HintLine(const FileCheck& report) {
  return report.name + ":" + std::to_string(report.feed.cursor.number) +
         ": hint: the file looks written for the later mailer (XE): check it with --mailer xe\n";
}

// Shows the report held back so far.
void ReleaseHeld(FileCheck& report, std::string& out) {
  out += report.held;
  report.held.clear();
  report.held.shrink_to_fit();
  report.holding = false;
}

// The readings of each line of the file, reported as they come.
class CheckSink final : public LineSink {
 public:
  CheckSink(FileCheck& report, CheckCounts& counts, std::string& out)
      : report_(report), counts_(counts), out_(out) {}

  void Take(std::string_view text, std::vector<EventFileLine>& readings) override {
    if (report_.looking_for_hint && !text.empty() && IsWrittenForXe(text)) {
      report_.looking_for_hint = false;
      out_ += HintLine(report_);
      if (report_.holding) ReleaseHeld(report_, out_);
    }
    std::string& out = report_.holding ? report_.held : out_;
    for (EventFileLine& line : readings) {
      const std::vector<long> above = LinesAboveHoldingIt(report_.coverage, line);
      if (!above.empty())
        line.reading.findings.push_back(
            {FindingKind::kShadowed,
             QuotedShadowReason(report_.coverage, above, kShadowLinesNamed)});
      CountAndReport(report_.name, line, counts_, out);
    }
    if (report_.holding && report_.held.size() >= kHeldReportBytes) ReleaseHeld(report_, out_);
  }

 private:
  FileCheck& report_;
  CheckCounts& counts_;
  std::string& out_;
};

// --- --week ---

std::string WindowText(const MailerEvent& event) {
  std::string text = DaysAndWindowText(event);
  if (event.dated)
    text += " on " + std::to_string(event.month) + "/" + std::to_string(event.day) +
            " (dated: not drawn)";
  return text;
}

std::string_view FlagWords(char flag) {
  switch (flag) {
    case 'B':
      return "human callers";
    case 'C':
      return "crash mail";
    case 'D':
      return "dynamic";
    case 'F':
      return "forced";
    case 'M':
      return "calls regardless of #CM";
    case 'N':
      return "no inbound file requests";
    case 'R':
      return "receive only";
    case 'X':
      return "no outbound file requests";
    default:
      return {};
  }
}

void AddWords(std::string& text, std::string_view words) {
  if (!text.empty()) text += ", ";
  text += words;
}

std::string FlagsText(const MailerEvent& event) {
  std::string text;
  for (const char flag : event.flags) {
    const std::string_view words = FlagWords(flag);
    AddWords(text, words.empty() ? "flag " + Visible(std::string(1, flag)) : std::string(words));
  }
  if (event.has_cost_limit) AddWords(text, "cost " + Visible(event.cost_limit));
  if (event.wait != kDefaultWait) AddWords(text, "wait " + std::to_string(event.wait) + " s");
  if (event.connects != kDefaultConnects || event.attempts != kDefaultAttempts)
    AddWords(text,
             "tries " + std::to_string(event.connects) + "," + std::to_string(event.attempts));
  if (event.errorlevels.empty()) return text;
  std::string levels = "errorlevels";
  for (const Errorlevel& tag : event.errorlevels) {
    levels += " E" + std::to_string(tag.number) + "=" + std::to_string(tag.level);
    if (!tag.extension.empty()) levels += "," + Visible(tag.extension);
  }
  AddWords(text, levels);
  return text;
}

// "starts late at 4:00 on Mon|Tue, 5:00 on Sat; never starts on Sun"; "starts
// late at 4:00 on all its days"; empty when it starts in its window every day.
std::string LateStartText(const MailerEvent& event, const std::array<int, kDaysPerWeek>& starts) {
  std::vector<std::pair<int, std::string>> late;  // a minute and its days
  std::string never;
  int days_late = 0;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    const int start = starts[static_cast<std::size_t>(day)];
    const std::string_view label = kDayNames[static_cast<std::size_t>(day)].name;
    if (start == kNeverStarts) {
      never += (never.empty() ? "" : "|") + std::string(label);
      continue;
    }
    if (start == kStartsInWindow) continue;
    ++days_late;
    auto at =
        std::find_if(late.begin(), late.end(), [&](const auto& p) { return p.first == start; });
    if (at == late.end()) {
      late.emplace_back(start, std::string(label));
    } else {
      at->second += "|" + std::string(label);
    }
  }
  std::string text;
  const int event_days = std::popcount(static_cast<unsigned>(event.days & kAllDays));
  if (late.size() == 1 && days_late == event_days && event_days > 1) {
    text = "starts late at " + ClockText(late.front().first) + " on all its days";
  } else if (!late.empty()) {
    text = "starts late at ";
    for (std::size_t i = 0; i < late.size(); ++i) {
      if (i > 0) text += ", ";
      text += ClockText(late[i].first) + " on " + late[i].second;
    }
  }
  if (!never.empty()) text += (text.empty() ? "" : "; ") + ("never starts on " + never);
  return text;
}

std::string_view Colour(std::size_t index) {
  constexpr std::array<std::string_view, 6> kColours = {"\x1b[31m", "\x1b[32m", "\x1b[33m",
                                                        "\x1b[34m", "\x1b[35m", "\x1b[36m"};
  return kColours[index % kColours.size()];
}

// What one half hour shows: the one event current in it, '.' or '*'. A forced
// event is current at the minute where it starts late.
struct Cell {
  char symbol = '.';
  int index = kNoEvent;
};

Cell CellAt(const FileWeek& report, int day, int cell) {
  int found = kNoEvent;
  for (int minute = cell * kCellMinutes; minute < (cell + 1) * kCellMinutes; ++minute) {
    const auto at = static_cast<std::size_t>(day * kMinutesPerDay + minute);
    // Several forced events that start late in one minute all run in it.
    if (report.late_starts.count[at] > 1) return {'*', kNoEvent};
    const int late = report.late_starts.first[at];
    const int index = late != kNoEvent ? late : report.schedule.At(day, minute);
    if (index == kNoEvent || index == found) continue;
    if (found != kNoEvent) return {'*', kNoEvent};
    found = index;
  }
  if (found == kNoEvent) return {};
  return {EventSymbol(static_cast<std::size_t>(found)), found};
}

void AppendSymbol(std::string& out, char symbol, int index, ChartColour colour) {
  if (colour == ChartColour::kPlain || index == kNoEvent) {
    out += symbol;
    return;
  }
  out += Colour(static_cast<std::size_t>(index));
  out += symbol;
  out += kReset;
}

std::string HourHeader() {
  std::string header = "    ";
  for (int hour = 0; hour < 24; hour += 2) {
    std::string label = std::to_string(hour);
    label.resize(4, ' ');
    header += label;
  }
  while (header.back() == ' ') header.pop_back();
  return header + "\n";
}

void AppendRows(std::string& out, const FileWeek& report, ChartColour colour) {
  for (int day = 0; day < kDaysPerWeek; ++day) {
    out += kDayNames[static_cast<std::size_t>(day)].name;
    out += ' ';
    for (int cell = 0; cell < kCellsPerDay; ++cell) {
      const Cell shown = CellAt(report, day, cell);
      AppendSymbol(out, shown.symbol, shown.index, colour);
    }
    out += '\n';
  }
}

bool HasLateStart(const FileWeek& report) {
  return std::any_of(report.late_starts.count.begin(), report.late_starts.count.end(),
                     [](int count) { return count > 0; });
}

void AppendKey(std::string& out, const FileWeek& report) {
  out += "Key: . no event runs in the half hour   * more than one event runs in it\n";
  out += "     A-Z a-z 0-9: the event line of that symbol below (# those after the 62nd)\n";
  if (HasLateStart(report))
    out += "     (a forced event's symbol also stands where it starts late)\n";
}

std::string Heading(const FileWeek& report) {
  const std::string_view mailer =
      report.mailer == MailerKind::kXe ? "the later mailer (XE)" : "the classic mailer";
  return report.name + " as " + std::string(mailer) + " reads it\n";
}

// The text and a line end, broken at blanks so that no row passes 80 columns;
// `used` columns of the first row are taken already, the rows after it are
// indented.
void AppendWrapped(std::string& out, std::string_view text, std::size_t used) {
  std::size_t width = kWidth - used;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    if (cut == std::string_view::npos || cut == 0) cut = width;
    out.append(text.substr(0, cut)).append("\n").append(kContinued);
    text.remove_prefix(cut);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    width = kWidth - kContinued.size();
  }
  out.append(text).append("\n");
}

std::string LegendText(const FileWeek& report, const EventFileLine& line,
                       const std::array<int, kDaysPerWeek>& starts) {
  const MailerEvent& event = line.reading.event;
  std::string text =
      "  " + report.name + ":" + std::to_string(line.number) + "  " + WindowText(event);
  const std::string flags = FlagsText(event);
  if (!flags.empty()) text += "  " + flags;
  const std::string late = LateStartText(event, starts);
  if (!late.empty()) text += "  (" + late + ")";
  const bool shadowed =
      std::any_of(line.reading.findings.begin(), line.reading.findings.end(),
                  [](const Finding& f) { return f.kind == FindingKind::kShadowed; });
  // Its one minute often shares a half hour with another event's.
  if (event.length == 0 && event.start < kMinutesPerDay && !event.dated && late.empty() &&
      !shadowed && CanRun(event))
    text += "  (runs in the minute " + ClockText(event.start) + " only)";
  if (!CanRun(event)) text += "  (a table of costs: never runs as an event)";
  for (const Finding& finding : line.reading.findings)
    if (finding.kind == FindingKind::kRestricted) text += "  (" + Visible(finding.reason) + ")";
  for (const Finding& finding : line.reading.findings)
    if (finding.kind == FindingKind::kShadowed)
      text += "  (never runs: " + Visible(finding.reason) + ")";
  return text;
}

void MarkLateStarts(FileWeek& report, const std::array<int, kDaysPerWeek>& starts, int index) {
  for (int day = 0; day < kDaysPerWeek; ++day) {
    const int start = starts[static_cast<std::size_t>(day)];
    if (start < 0) continue;
    const auto at = static_cast<std::size_t>(day * kMinutesPerDay + start);
    if (report.late_starts.count[at]++ == 0) report.late_starts.first[at] = index;
  }
}

void TakeSkipped(FileWeek& report, const EventFileLine& line) {
  const int index = static_cast<int>(report.event_lines++);
  ++report.skipped_lines;
  if (report.legend.size() >= kLegendLinesListed) return;
  ++report.listed_skipped;
  report.legend.push_back({index, false,
                           "  " + report.name + ":" + std::to_string(line.number) +
                               "  skipped: " + Visible(line.reading.findings.front().reason)});
}

void TakeEvent(FileWeek& report, EventFileLine& line) {
  // The legend names the lines above by their symbols' rows, with their windows.
  const std::vector<long> above = LinesAboveHoldingIt(report.coverage, line);
  if (!above.empty())
    line.reading.findings.push_back(
        {FindingKind::kShadowed, ShadowReason(above, kShadowLinesNamed)});
  const int index = static_cast<int>(report.event_lines++);
  // The events above it are all in the schedule so far.
  std::array<int, kDaysPerWeek> starts{};
  starts.fill(kStartsInWindow);
  if (CanRun(line.reading.event)) {
    starts = LateStarts(report.schedule, line.reading.event);
    MarkFirstHolder(report.schedule, line.reading.event, index);
    MarkLateStarts(report, starts, index);
  }
  ++report.events;
  if (report.legend.size() >= kLegendLinesListed) return;
  ++report.listed_events;
  report.legend.push_back({index, true, LegendText(report, line, starts)});
}

class WeekSink final : public LineSink {
 public:
  explicit WeekSink(FileWeek& report) : report_(report) {}

  void Take(std::string_view, std::vector<EventFileLine>& readings) override {
    for (EventFileLine& line : readings) {
      if (!line.reading.is_event) continue;
      if (line.reading.skipped) {
        TakeSkipped(report_, line);
        continue;
      }
      TakeEvent(report_, line);
    }
  }

 private:
  FileWeek& report_;
};

void AppendLegend(std::string& out, const FileWeek& report, ChartColour colour) {
  for (const LegendRow& row : report.legend) {
    const auto symbol = EventSymbol(static_cast<std::size_t>(row.index));
    AppendSymbol(out, symbol, row.drawn ? row.index : kNoEvent, colour);
    AppendWrapped(out, row.text, 1);
  }
  const long more = report.events - report.listed_events;
  if (more > 0) out += "# and " + std::to_string(more) + " more events the mailer reads\n";
  if (report.events == 0) out += "No events the mailer reads.\n";
  const long more_skipped = report.skipped_lines - report.listed_skipped;
  if (more_skipped > 0) out += "and " + std::to_string(more_skipped) + " more skipped lines\n";
}

}  // namespace

void FeedBytes(EventFileFeed& feed, std::string_view bytes, std::vector<EventFileLine>& out) {
  CollectingSink sink(out);
  Push(feed, bytes, sink);
}

void FinishFeed(EventFileFeed& feed, std::vector<EventFileLine>& out) {
  CollectingSink sink(out);
  Finish(feed, sink);
}

EventFileFeed StartFeed(MailerKind mailer) {
  EventFileFeed feed;
  feed.cursor = StartEventFile({}, mailer);
  return feed;
}

FileCheck StartCheck(std::string_view name, MailerKind mailer) {
  FileCheck report;
  report.name = Visible(name);
  report.feed = StartFeed(mailer);
  report.looking_for_hint = mailer == MailerKind::kClassic;
  report.holding = report.looking_for_hint;
  return report;
}

void CheckBytes(FileCheck& report, std::string_view bytes, CheckCounts& counts, std::string& out) {
  CheckSink sink(report, counts, out);
  Push(report.feed, bytes, sink);
}

void FinishCheck(FileCheck& report, CheckCounts& counts, std::string& out) {
  CheckSink sink(report, counts, out);
  Finish(report.feed, sink);
  if (report.holding) ReleaseHeld(report, out);
}

void CheckEventFileText(std::string_view name, std::string_view bytes, CheckCounts& counts,
                        std::string& out, MailerKind mailer) {
  FileCheck report = StartCheck(name, mailer);
  CheckBytes(report, bytes, counts, out);
  FinishCheck(report, counts, out);
}

std::string CheckSummary(const CheckCounts& counts) {
  std::string summary = std::to_string(counts.event_lines) +
                        (counts.event_lines == 1 ? " event line: " : " event lines: ") +
                        std::to_string(counts.skipped) + " skipped, " +
                        std::to_string(counts.misread) + " misread, " +
                        std::to_string(counts.shadowed) + " shadowed";
  if (counts.ignored > 0) summary += ", " + std::to_string(counts.ignored) + " ignored";
  if (counts.restricted > 0) summary += ", " + std::to_string(counts.restricted) + " restricted";
  return summary;
}

bool HasFindings(const CheckCounts& counts) {
  return counts.skipped + counts.misread + counts.shadowed + counts.ignored + counts.restricted > 0;
}

FileWeek StartWeek(std::string_view name, MailerKind mailer) {
  FileWeek report;
  report.name = Visible(name);
  report.mailer = mailer;
  report.feed = StartFeed(mailer);
  return report;
}

void WeekBytes(FileWeek& report, std::string_view bytes) {
  WeekSink sink(report);
  Push(report.feed, bytes, sink);
}

std::string FinishWeek(FileWeek& report, ChartColour colour) {
  WeekSink sink(report);
  Finish(report.feed, sink);
  std::string out = Heading(report);
  out += HourHeader();
  AppendRows(out, report, colour);
  AppendKey(out, report);
  out += '\n';
  AppendLegend(out, report, colour);
  return out;
}

std::string WeekChart(std::string_view name, std::string_view bytes, ChartColour colour,
                      MailerKind mailer) {
  FileWeek report = StartWeek(name, mailer);
  WeekBytes(report, bytes);
  return FinishWeek(report, colour);
}

std::string_view KindWord(FindingKind kind) {
  switch (kind) {
    case FindingKind::kSkipped:
      return "skipped";
    case FindingKind::kMisread:
      return "misread";
    case FindingKind::kShadowed:
      return "shadowed";
    case FindingKind::kIgnored:
      return "ignored";
    case FindingKind::kRestricted:
      return "restricted";
  }
  return "misread";
}

char EventSymbol(std::size_t index) {
  if (index < 26) return static_cast<char>('A' + index);
  if (index < 52) return static_cast<char>('a' + (index - 26));
  if (index < 62) return static_cast<char>('0' + (index - 52));
  return '#';
}

}  // namespace skedwiz
