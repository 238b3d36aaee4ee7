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

// --- Feeding the reader whole lines ---

// The lines of `bytes`, which end at a line end or at the end of the file (or
// of a piece of a cut line), as the cursor reads them on from where it was.
// `same_line`: the first of them goes on with the line read last.
void ReadWindow(EventFileFeed& feed, std::string_view bytes, bool same_line,
                std::vector<EventFileLine>& out) {
  std::string marked;
  EventFileCursor& cursor = feed.cursor;
  if (feed.past_marker) {
    // The cursor reads on after a marker that lay in an earlier window.
    marked.reserve(bytes.size() + 1);
    marked.push_back(kEndOfFileMarker);
    marked.append(bytes);
    bytes = marked;
    cursor.marker = 0;
  } else {
    cursor.marker = std::min(bytes.find(kEndOfFileMarker), bytes.size());
    feed.past_marker = cursor.marker < bytes.size();
  }
  cursor.bytes = bytes;
  cursor.pos = 0;
  if (same_line) --cursor.number;
  std::vector<EventFileLine> lines;
  while (ReadNextLine(cursor, lines))
    for (EventFileLine& line : lines) out.push_back(std::move(line));
  cursor.bytes = {};
}

// Passes over the rest of a line that is not read; false while it goes on.
bool DropRestOfLine(EventFileFeed& feed) {
  const std::size_t end = feed.window.find('\n');
  if (end == std::string::npos) {
    feed.window.clear();
    return false;
  }
  feed.window.erase(0, end + 1);
  feed.dropping = false;
  return true;
}

// The rest of a cut line, one of the mailer's pieces at a time, each read as
// the mailer reads it: as a line of its own. False while it goes on past the
// window (`at_end`: the file ends there).
bool ReadRestOfCutLine(EventFileFeed& feed, bool at_end, std::vector<EventFileLine>& out) {
  while (feed.in_cut_line) {
    const std::size_t end = feed.window.find('\n');
    const std::size_t length = end == std::string::npos ? feed.window.size() : end + 1;
    if (length > kMailerPiece) {
      const bool had_marker = feed.past_marker;
      ReadWindow(feed, std::string_view(feed.window).substr(0, kMailerPiece), true, out);
      feed.window.erase(0, kMailerPiece);
      // After a marker inside it, the rest of its line is never read.
      if (!had_marker && feed.past_marker) {
        feed.in_cut_line = false;
        feed.dropping = true;
      }
      continue;
    }
    if (end == std::string::npos && !at_end) return false;
    if (length > 0) ReadWindow(feed, std::string_view(feed.window).substr(0, length), true, out);
    feed.window.erase(0, length);
    feed.in_cut_line = false;
  }
  return true;
}

void ReadWholeLines(EventFileFeed& feed, bool at_end, std::vector<EventFileLine>& out) {
  while (!feed.window.empty()) {
    if (feed.dropping && !DropRestOfLine(feed)) return;
    if (!ReadRestOfCutLine(feed, at_end, out)) return;
    const std::size_t last = feed.window.rfind('\n');
    if (last != std::string::npos) {
      ReadWindow(feed, std::string_view(feed.window).substr(0, last + 1), false, out);
      feed.window.erase(0, last + 1);
      continue;
    }
    if (at_end) {
      ReadWindow(feed, feed.window, false, out);
      feed.window.clear();
      return;
    }
    if (feed.window.size() < kLineSegment) return;
    // A line too long to hold: the reader gets its first segment as a line,
    // then the rest a piece at a time.
    const bool had_marker = feed.past_marker;
    ReadWindow(feed, std::string_view(feed.window).substr(0, kLineSegment), false, out);
    feed.window.erase(0, kLineSegment);
    // The later mailer drops what it does not keep of a line; the classic one
    // reads it on as lines of their own. After a marker inside the segment,
    // the rest of its line is never read.
    const bool read_on = feed.cursor.mailer == MailerKind::kClassic;
    feed.in_cut_line = read_on && (had_marker || !feed.past_marker);
    feed.dropping = !feed.in_cut_line;
  }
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
    out.append(Visible(finding.reason)).append("\n");
  }
}

// Shows the held report, the hint at its head when there is one.
void ReleaseHeld(FileCheck& report, std::string& out) {
  out += report.hint;
  out += report.held;
  report.held.clear();
  report.hint.clear();
  report.looking_for_hint = false;
}

void LookForHint(FileCheck& report, std::string_view bytes) {
  // Lines cut by the pieces are looked at by their parts: each part of a
  // field the hint looks for is too short to be taken for another.
  std::size_t line = static_cast<std::size_t>(report.feed.cursor.number);
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (IsWrittenForXe(bytes.substr(start, end - start))) {
      report.hint = report.name + ":" + std::to_string(line + 1) +
                    ": hint: the file looks written for the later mailer (XE): check it with "
                    "--mailer xe\n";
      return;
    }
    ++line;
    start = end + 1;
  }
}

void ReportLines(FileCheck& report, CheckCounts& counts, std::string& out) {
  for (EventFileLine& line : report.lines) {
    const std::vector<long> above = LinesAboveHoldingIt(report.coverage, line);
    if (!above.empty())
      line.reading.findings.push_back(
          {FindingKind::kShadowed, QuotedShadowReason(report.coverage, above, kShadowLinesNamed)});
    CountAndReport(report.name, line, counts, out);
  }
  report.lines.clear();
}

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
    auto at = std::find_if(late.begin(), late.end(), [&](const auto& p) { return p.first == start; });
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
    const int late = report.late_starts.At(day, minute);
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
  return std::any_of(report.late_starts.first.begin(), report.late_starts.first.end(),
                     [](int index) { return index != kNoEvent; });
}

void AppendKey(std::string& out, const FileWeek& report) {
  out += "Key: . no event runs   * more than one event runs   A a 0 # the event below\n";
  if (HasLateStart(report))
    out += "     (a forced event's symbol also stands where it starts late)\n";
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
    int& cell = report.late_starts.first[static_cast<std::size_t>(day * kMinutesPerDay + start)];
    if (cell == kNoEvent) cell = index;
  }
}

void TakeSkipped(FileWeek& report, const EventFileLine& line) {
  ++report.skipped_lines;
  if (report.skipped.size() >= kLegendLinesListed) return;
  report.skipped.push_back("skipped " + report.name + ":" + std::to_string(line.number) + ": " +
                           Visible(line.reading.findings.front().reason));
}

void TakeEvent(FileWeek& report, EventFileLine& line) {
  // The legend names the lines above by their symbols' rows, with their windows.
  const std::vector<long> above = LinesAboveHoldingIt(report.coverage, line);
  if (!above.empty())
    line.reading.findings.push_back({FindingKind::kShadowed, ShadowReason(above, kShadowLinesNamed)});
  const int index = static_cast<int>(report.events);
  // The events above it are all in the schedule so far.
  std::array<int, kDaysPerWeek> starts{};
  starts.fill(kStartsInWindow);
  if (CanRun(line.reading.event)) {
    starts = LateStarts(report.schedule, line.reading.event);
    MarkFirstHolder(report.schedule, line.reading.event, index);
    MarkLateStarts(report, starts, index);
  }
  if (report.legend.size() < kLegendLinesListed)
    report.legend.push_back(LegendText(report, line, starts));
  ++report.events;
}

void TakeLines(FileWeek& report) {
  for (EventFileLine& line : report.lines) {
    if (!line.reading.is_event) continue;
    if (line.reading.skipped) {
      TakeSkipped(report, line);
      continue;
    }
    TakeEvent(report, line);
  }
  report.lines.clear();
}

void AppendLegend(std::string& out, const FileWeek& report, ChartColour colour) {
  for (std::size_t index = 0; index < report.legend.size(); ++index) {
    AppendSymbol(out, EventSymbol(index), static_cast<int>(index), colour);
    AppendWrapped(out, report.legend[index], 1);
  }
  const long more = report.events - static_cast<long>(report.legend.size());
  if (more > 0) out += "# and " + std::to_string(more) + " more events the mailer reads\n";
  if (report.events == 0) out += "No events the mailer reads.\n";
  for (const std::string& skipped : report.skipped) AppendWrapped(out, skipped, 0);
  const long more_skipped = report.skipped_lines - static_cast<long>(report.skipped.size());
  if (more_skipped > 0)
    out += "and " + std::to_string(more_skipped) + " more skipped lines\n";
}

}  // namespace

void FeedBytes(EventFileFeed& feed, std::string_view bytes, std::vector<EventFileLine>& out) {
  feed.window.append(bytes);
  ReadWholeLines(feed, false, out);
}

void FinishFeed(EventFileFeed& feed, std::vector<EventFileLine>& out) {
  ReadWholeLines(feed, true, out);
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
  return report;
}

void CheckBytes(FileCheck& report, std::string_view bytes, CheckCounts& counts,
                std::string& out) {
  if (!report.looking_for_hint) {
    FeedBytes(report.feed, bytes, report.lines);
    ReportLines(report, counts, out);
    return;
  }
  // Whole lines only: the window ahead of the reader starts a line.
  const std::string line_start = report.feed.window;
  if (report.hint.empty()) LookForHint(report, line_start + std::string(bytes));
  FeedBytes(report.feed, bytes, report.lines);
  ReportLines(report, counts, report.held);
  report.bytes_looked_at += bytes.size();
  if (!report.hint.empty() || report.bytes_looked_at >= kHintLookBytes) ReleaseHeld(report, out);
}

void FinishCheck(FileCheck& report, CheckCounts& counts, std::string& out) {
  FinishFeed(report.feed, report.lines);
  ReportLines(report, counts, report.looking_for_hint ? report.held : out);
  if (report.looking_for_hint) ReleaseHeld(report, out);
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
  return counts.skipped + counts.misread + counts.shadowed + counts.ignored + counts.restricted >
         0;
}

FileWeek StartWeek(std::string_view name, MailerKind mailer) {
  FileWeek report;
  report.name = Visible(name);
  report.feed = StartFeed(mailer);
  return report;
}

void WeekBytes(FileWeek& report, std::string_view bytes) {
  FeedBytes(report.feed, bytes, report.lines);
  TakeLines(report);
}

std::string FinishWeek(FileWeek& report, ChartColour colour) {
  FinishFeed(report.feed, report.lines);
  TakeLines(report);
  std::string out = HourHeader();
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
