#include "mailer/schedule.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace skedwiz {
namespace {

bool OnDay(const MailerEvent& event, int day) {
  return (event.days >> day & 1) != 0;
}

// The minutes of a day the event's window holds: [first, end). The minute of
// the day stops at 1439, so a window stops at midnight; length 0 holds its start.
struct Window {
  int first = 0;
  int end = 0;
};

Window WindowOf(const MailerEvent& event) {
  if (event.start >= kMinutesPerDay) return {};
  const int end = event.length == 0 ? event.start + 1 : event.start + event.length;
  return {event.start, std::min(end, kMinutesPerDay)};
}

std::string JoinedNumbers(const std::vector<long>& lines, std::size_t most) {
  const std::size_t named = std::min(lines.size(), most);
  std::string text;
  for (std::size_t i = 0; i < named; ++i) {
    if (i > 0) text += (i + 1 == named && named == lines.size()) ? " and " : ", ";
    text += std::to_string(lines[i]);
  }
  if (named < lines.size()) text += " and " + std::to_string(lines.size() - named) + " more";
  return text;
}

// "(All 0:00-12:00; Week 12:00-24:00)": the days and windows of the lines named.
std::string JoinedWindows(const Coverage& coverage, const std::vector<long>& lines,
                          std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < std::min(lines.size(), most); ++i) {
    const auto at = std::find(coverage.lines.begin(), coverage.lines.end(), lines[i]);
    if (at == coverage.lines.end()) continue;
    text += text.empty() ? " (" : "; ";
    text += coverage.windows[static_cast<std::size_t>(at - coverage.lines.begin())];
  }
  return text.empty() ? text : text + ")";
}

}  // namespace

std::vector<ReadEvent> EventsRead(const std::vector<EventFileLine>& lines) {
  std::vector<ReadEvent> events;
  for (const EventFileLine& line : lines)
    if (line.reading.is_event && !line.reading.skipped && CanRun(line.reading.event))
      events.push_back({line.number, line.reading.event});
  return events;
}

void MarkFirstHolder(WeekMinutes& minutes, const MailerEvent& event, int index) {
  if (event.dated) return;
  const Window window = WindowOf(event);
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if (!OnDay(event, day)) continue;
    int* row = minutes.first.data() + day * kMinutesPerDay;
    for (int minute = window.first; minute < window.end; ++minute)
      if (row[minute] == kNoEvent) row[minute] = index;
  }
}

WeekMinutes PlainSchedule(const std::vector<ReadEvent>& events) {
  WeekMinutes minutes;
  for (std::size_t i = 0; i < events.size(); ++i)
    MarkFirstHolder(minutes, events[i].event, static_cast<int>(i));
  return minutes;
}

std::array<int, kDaysPerWeek> LateStarts(const WeekMinutes& above, const MailerEvent& event) {
  std::array<int, kDaysPerWeek> starts{};
  starts.fill(kStartsInWindow);
  if (event.dated || !IsForced(event)) return starts;
  const Window window = WindowOf(event);
  if (window.first >= window.end) return starts;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if (!OnDay(event, day)) continue;
    const int* row = above.first.data() + day * kMinutesPerDay;
    if (std::find(row + window.first, row + window.end, kNoEvent) != row + window.end) continue;
    const int* free = std::find(row + window.end, row + kMinutesPerDay, kNoEvent);
    starts[day] = free == row + kMinutesPerDay ? kNeverStarts : static_cast<int>(free - row);
  }
  return starts;
}

void AddToCoverage(Coverage& coverage, const ReadEvent& event) {
  if (event.event.dated || IsDynamic(event.event) || !CanRun(event.event)) return;
  coverage.lines.push_back(event.line_number);
  coverage.windows.push_back(DaysAndWindowText(event.event));
  MarkFirstHolder(coverage.holders, event.event, static_cast<int>(coverage.lines.size() - 1));
}

std::vector<long> ShadowingLines(const Coverage& coverage, const MailerEvent& event) {
  if (event.dated || IsForced(event) || !CanRun(event)) return {};
  const Window window = WindowOf(event);
  if (window.first >= window.end || event.days == 0) return {};
  // First whether some minute is free (the common case, and cheap), then who
  // holds them all.
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if (!OnDay(event, day)) continue;
    const int* row = coverage.holders.first.data() + day * kMinutesPerDay;
    if (std::find(row + window.first, row + window.end, kNoEvent) != row + window.end) return {};
  }
  std::vector<int> holders;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if (!OnDay(event, day)) continue;
    const int* row = coverage.holders.first.data() + day * kMinutesPerDay;
    for (int minute = window.first; minute < window.end; ++minute)
      if (holders.empty() || holders.back() != row[minute]) holders.push_back(row[minute]);
  }
  std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  std::vector<long> lines;
  for (const int holder : holders) lines.push_back(coverage.lines[holder]);
  return lines;
}

std::string QuotedShadowReason(const Coverage& coverage, const std::vector<long>& lines,
                               std::size_t most) {
  const std::string windows = JoinedWindows(coverage, lines, most);
  if (lines.size() == 1)
    return "line " + JoinedNumbers(lines, most) + " above" + windows + " holds all its times";
  return "lines " + JoinedNumbers(lines, most) + " above" + windows + " hold all its times";
}

std::string DaysText(DaySet days) {
  if (days == kAllDays) return "All";
  if (days == kWeekDays) return "Week";
  if (days == kWeekEnd) return "WkEnd";
  std::string text;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if ((days >> day & 1) == 0) continue;
    if (!text.empty()) text += '|';
    text += kDayNames[static_cast<std::size_t>(day)].name;
  }
  return text;
}

std::string DaysAndWindowText(const MailerEvent& event) {
  const int end = std::min(event.start + event.length, kMinutesPerDay);
  return DaysText(event.days) + " " + ClockText(event.start) + "-" + ClockText(end);
}

std::string ShadowReason(const std::vector<long>& lines, std::size_t most) {
  if (lines.size() == 1) return "line " + std::to_string(lines[0]) + " above holds all its times";
  return "lines " + JoinedNumbers(lines, most) + " above hold all its times";
}

}  // namespace skedwiz
