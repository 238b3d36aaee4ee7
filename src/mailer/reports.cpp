#include "mailer/reports.h"

#include <algorithm>
#include <array>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/schedule.h"

namespace skedwiz {
namespace {

constexpr std::size_t kShadowLinesNamed = 5;
constexpr int kCellMinutes = 30;
constexpr int kCellsPerDay = kMinutesPerDay / kCellMinutes;
constexpr std::string_view kReset = "\x1b[0m";
constexpr std::size_t kWidth = 80;
constexpr std::string_view kContinued = "   ";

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

bool HasKind(const std::vector<Finding>& findings, FindingKind kind) {
  for (const Finding& finding : findings)
    if (finding.kind == kind) return true;
  return false;
}

// Adds the shadowed finding to a line the events above keep from running; then
// the line counts among the events above those below it.
void AddShadow(Coverage& coverage, EventFileLine& line) {
  if (line.reading.skipped) return;
  const std::vector<long> above = ShadowingLines(coverage, line.reading.event);
  if (above.empty()) {
    AddToCoverage(coverage, {line.number, line.reading.event});
    return;
  }
  // Every minute it would hold is held already: the coverage stays as it is.
  line.reading.findings.push_back({FindingKind::kShadowed, ShadowReason(above, kShadowLinesNamed)});
}

// Every line's findings, the shadowed ones added from the events above it.
std::vector<EventFileLine> LinesWithShadows(std::string_view bytes) {
  std::vector<EventFileLine> lines = ReadEventFileText(bytes);
  std::erase_if(lines, [](const EventFileLine& line) { return !line.reading.is_event; });
  Coverage coverage;
  for (EventFileLine& line : lines) AddShadow(coverage, line);
  return lines;
}

void CountAndReport(std::string_view name, const EventFileLine& line, CheckCounts& counts,
                    std::string& out) {
  ++counts.event_lines;
  const std::vector<Finding>& findings = line.reading.findings;
  if (line.reading.skipped) ++counts.skipped;
  if (HasKind(findings, FindingKind::kMisread)) ++counts.misread;
  if (HasKind(findings, FindingKind::kShadowed)) ++counts.shadowed;
  for (const Finding& finding : findings) {
    out.append(name).append(":").append(std::to_string(line.number)).append(": ");
    out.append(KindWord(finding.kind)).append(": ").append(finding.reason).append("\n");
  }
}

std::string DaysText(DaySet days) {
  if (days == kAllDays) return "All";
  if (days == kWeekDays) return "Week";
  if (days == kWeekEnd) return "WkEnd";
  std::string text;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if ((days >> day & 1) == 0) continue;
    if (!text.empty()) text += '|';
    text += kDayNames[day].name;
  }
  return text;
}

std::string WindowText(const MailerEvent& event) {
  const int end = std::min(event.start + event.length, kMinutesPerDay);
  std::string text = ClockText(event.start) + "-" + ClockText(end);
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
    AddWords(text, words.empty() ? "flag " + std::string(1, flag) : std::string(words));
  }
  if (event.has_cost_limit) AddWords(text, "cost " + event.cost_limit);
  if (event.wait != kDefaultWait) AddWords(text, "wait " + std::to_string(event.wait) + " s");
  if (event.connects != kDefaultConnects || event.attempts != kDefaultAttempts)
    AddWords(text,
             "tries " + std::to_string(event.connects) + "," + std::to_string(event.attempts));
  if (event.errorlevels.empty()) return text;
  std::string levels = "errorlevels";
  for (const Errorlevel& tag : event.errorlevels) {
    levels += " E" + std::to_string(tag.number) + "=" + std::to_string(tag.level);
    if (!tag.extension.empty()) levels += "," + tag.extension;
  }
  AddWords(text, levels);
  return text;
}

std::string_view Colour(std::size_t index) {
  constexpr std::array<std::string_view, 6> kColours = {"\x1b[31m", "\x1b[32m", "\x1b[33m",
                                                        "\x1b[34m", "\x1b[35m", "\x1b[36m"};
  return kColours[index % kColours.size()];
}

// What one half hour shows: the one event current in it, '.' or '*'.
struct Cell {
  char symbol = '.';
  int index = kNoEvent;
};

Cell CellAt(const WeekMinutes& schedule, int day, int cell) {
  int found = kNoEvent;
  for (int minute = cell * kCellMinutes; minute < (cell + 1) * kCellMinutes; ++minute) {
    const int index = schedule.At(day, minute);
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

void AppendRows(std::string& out, const WeekMinutes& schedule, ChartColour colour) {
  for (int day = 0; day < kDaysPerWeek; ++day) {
    out += kDayNames[day].name;
    out += ' ';
    for (int cell = 0; cell < kCellsPerDay; ++cell) {
      const Cell shown = CellAt(schedule, day, cell);
      AppendSymbol(out, shown.symbol, shown.index, colour);
    }
    out += '\n';
  }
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

void AppendLegend(std::string& out, std::string_view name, const std::vector<EventFileLine>& lines,
                  ChartColour colour) {
  std::size_t index = 0;
  for (const EventFileLine& line : lines) {
    if (line.reading.skipped) continue;
    const MailerEvent& event = line.reading.event;
    AppendSymbol(out, EventSymbol(index), static_cast<int>(index), colour);
    std::string text = "  " + std::string(name) + ":" + std::to_string(line.number) + "  " +
                       DaysText(event.days) + " " + WindowText(event);
    const std::string flags = FlagsText(event);
    if (!flags.empty()) text += "  " + flags;
    for (const Finding& finding : line.reading.findings)
      if (finding.kind == FindingKind::kShadowed) text += "  (never runs: " + finding.reason + ")";
    AppendWrapped(out, text, 1);
    ++index;
  }
  if (index == 0) out += "No events the mailer reads.\n";
}

void AppendSkipped(std::string& out, std::string_view name,
                   const std::vector<EventFileLine>& lines) {
  for (const EventFileLine& line : lines)
    if (line.reading.skipped)
      AppendWrapped(out,
                    "skipped " + std::string(name) + ":" + std::to_string(line.number) + ": " +
                        line.reading.findings.front().reason,
                    0);
}

}  // namespace

void CheckEventFileText(std::string_view name, std::string_view bytes, CheckCounts& counts,
                        std::string& out) {
  // A line at a time: a file of a million lines is never held as readings.
  Coverage coverage;
  std::vector<EventFileLine> lines;
  EventFileCursor cursor = StartEventFile(bytes);
  while (ReadNextLine(cursor, lines)) {
    for (EventFileLine& line : lines) {
      if (!line.reading.is_event) continue;
      AddShadow(coverage, line);
      CountAndReport(name, line, counts, out);
    }
  }
}

std::string CheckSummary(const CheckCounts& counts) {
  return std::to_string(counts.event_lines) + " event lines: " + std::to_string(counts.skipped) +
         " skipped, " + std::to_string(counts.misread) + " misread, " +
         std::to_string(counts.shadowed) + " shadowed";
}

bool HasFindings(const CheckCounts& counts) {
  return counts.skipped + counts.misread + counts.shadowed > 0;
}

char EventSymbol(std::size_t index) {
  if (index < 26) return static_cast<char>('A' + index);
  if (index < 52) return static_cast<char>('a' + (index - 26));
  if (index < 62) return static_cast<char>('0' + (index - 52));
  return '#';
}

std::string WeekChart(std::string_view name, std::string_view bytes, ChartColour colour) {
  const std::vector<EventFileLine> lines = LinesWithShadows(bytes);
  const WeekMinutes schedule = PlainSchedule(EventsRead(lines));
  std::string out = HourHeader();
  AppendRows(out, schedule, colour);
  out += '\n';
  AppendLegend(out, name, lines, colour);
  AppendSkipped(out, name, lines);
  return out;
}

}  // namespace skedwiz
