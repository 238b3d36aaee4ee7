/*
 * Gives the minutes of seven days to events, first come first served, and answers from those
 * claims which event runs when and which lines above leave an event no time. Everything rests on
 * DayMinutes: Hold claims free minutes and rebuilds two tables, and the other queries read those
 * tables instead of walking the minutes. Events have to arrive in file order, since a claim is
 * never taken over by a later one. With a Coverage, ShadowingLines has to be asked about an event
 * before AddToCoverage adds it, or the event would count among its own holders.
 */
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

bool IsReceiveOnly(const MailerEvent& event) {
  return event.flags.find('R') != std::string::npos;
}

// The minutes of a day the event's window holds: [first, end). The minute of
// the day stops at 1439, so a window stops at midnight; length 0 holds its start.
struct Window {
  int first = 0;
  int end = 0;
};

// A start past the day's last minute gives the empty window [0, 0), from which Hold takes nothing.
// Start 1430 with length 30 gives [1430, 1440); start 600 with length 0 gives [600, 601).
Window WindowOf(int start, int length) {
  if (start >= kMinutesPerDay) return {};
  const int end = length == 0 ? start + 1 : start + length;
  return {start, std::min(end, kMinutesPerDay)};
}

Window WindowOf(const MailerEvent& event) {
  return WindowOf(event.start, event.length);
}

// The last number gets " and " only when no line is left out, because the count of the rest brings
// its own: 3, 5, 8 become "3, 5 and 8" with `most` 5, but "3, 5 and 1 more" with `most` 2.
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

// The holder kept for a line, found by its number (the holders are in file order).
const Coverage::Holder* HolderOfLine(const Coverage& coverage, long line) {
  // The binary search needs ascending line numbers, which hold as long as AddToCoverage is called
  // in file order.
  const auto at = std::lower_bound(
      coverage.lines.begin(), coverage.lines.end(), line,
      [](const Coverage::Holder& holder, long number) { return holder.line < number; });
  if (at == coverage.lines.end() || at->line != line) return nullptr;
  return &*at;
}

// "(All 0:00-12:00; Week 12:00-24:00)": the days and windows of the lines named.
std::string JoinedWindows(const Coverage& coverage, const std::vector<long>& lines,
                          std::size_t most) {
  std::string text;
  for (std::size_t i = 0; i < std::min(lines.size(), most); ++i) {
    const Coverage::Holder* holder = HolderOfLine(coverage, lines[i]);
    if (holder == nullptr) continue;
    text += text.empty() ? " (" : "; ";
    text += holder->window;
  }
  return text.empty() ? text : text + ")";
}

// The lines that are first to hold some minute of the event's window on one
// of its days, in file order.
std::vector<long> HoldersOfWindow(const Coverage& coverage, const MailerEvent& event) {
  // Every minute of the window must be held on each of the event's days, as ShadowingLines checks
  // first: kNoEvent is no index into coverage.lines.
  const Window window = WindowOf(event);
  // One look per run of one holder.
  std::vector<int> holders;
  for (int day = 0; day < kDaysPerWeek; ++day) {
    if (!OnDay(event, day)) continue;
    const DayMinutes& minutes = coverage.holders.days[static_cast<std::size_t>(day)];
    for (int minute = window.first; minute < window.end; minute = minutes.RunEnd(minute))
      if (holders.empty() || holders.back() != minutes.At(minute))
        holders.push_back(minutes.At(minute));
  }
  // A holder can come back after another one's run or on a later day, so comparing with the last
  // entry alone leaves repeats. Ascending indices are also file order.
  std::sort(holders.begin(), holders.end());
  holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
  std::vector<long> lines;
  lines.reserve(holders.size());
  for (const int holder : holders)
    lines.push_back(coverage.lines[static_cast<std::size_t>(holder)].line);
  return lines;
}

}  // namespace

DayMinutes::DayMinutes() {
  holder_.fill(kNoEvent);
  Recount();
}

// Compares the count of held minutes with the length of the range. With only [0, 600) held,
// AllHeld(540, 660) finds 600 - 540 = 60 against 120: false. An empty range counts as held.
bool DayMinutes::AllHeld(int first, int end) const {
  const auto from = static_cast<std::size_t>(first);
  const auto to = static_cast<std::size_t>(end);
  return held_before_[to] - held_before_[from] == end - first;
}

int DayMinutes::FirstFree(int from) const {
  // The free minutes before a point only grow with it: the first point past
  // `from` with one more free minute before it than `from` has.
  const auto free_before = [this](int minute) {
    return minute - held_before_[static_cast<std::size_t>(minute)];
  };
  const int free_at_from = free_before(from);
  // `from` may be kMinutesPerDay, as for a window that ends at midnight: low then equals high at
  // once and the answer is kMinutesPerDay.
  int low = from + 1;
  int high = kMinutesPerDay + 1;  // past the last point
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (free_before(middle) > free_at_from) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  // The point found lies one past the free minute. With only [540, 600) held and `from` 540, 540
  // minutes are free before both 540 and 600, and 541 before 601, so the answer is 600.
  return low > kMinutesPerDay ? kMinutesPerDay : low - 1;
}

bool DayMinutes::Hold(int first, int end, int index) {
  if (first >= end || AllHeld(first, end)) return false;
  // AllHeld was false, so the first free minute lies before `end` and at least one minute is
  // taken.
  for (int minute = FirstFree(first); minute < end; ++minute) {
    int& holder = holder_[static_cast<std::size_t>(minute)];
    if (holder == kNoEvent) holder = index;
  }
  // Both tables must match holder_ before the next query. The pass covers the whole day, but runs
  // only when a minute was newly taken, so at most once for each minute of the day.
  Recount();
  return true;
}

void DayMinutes::Recount() {
  for (std::size_t minute = 0; minute < holder_.size(); ++minute)
    held_before_[minute + 1] =
        static_cast<std::uint16_t>(held_before_[minute] + (holder_[minute] != kNoEvent ? 1 : 0));
  // Goes backwards because a minute takes its run's end from the minute after it. Free minutes
  // form runs as well.
  for (std::size_t minute = holder_.size(); minute-- > 0;) {
    const bool same = minute + 1 < holder_.size() && holder_[minute + 1] == holder_[minute];
    run_end_[minute] = same ? run_end_[minute + 1] : static_cast<std::uint16_t>(minute + 1);
  }
}

bool MayEndEarly(const MailerEvent& event) {
  return IsDynamic(event) && !IsReceiveOnly(event);
}

std::vector<ReadEvent> EventsRead(const std::vector<EventFileLine>& lines) {
  std::vector<ReadEvent> events;
  for (const EventFileLine& line : lines)
    if (line.reading.is_event && !line.reading.skipped && CanRun(line.reading.event))
      events.push_back({line.number, line.reading.event});
  return events;
}

bool MarkFirstHolder(WeekMinutes& minutes, const MailerEvent& event, int index) {
  if (event.dated) return false;
  const Window window = WindowOf(event);
  bool took = false;
  for (int day = 0; day < kDaysPerWeek; ++day)
    if (OnDay(event, day) &&
        minutes.days[static_cast<std::size_t>(day)].Hold(window.first, window.end, index))
      took = true;
  return took;
}

WeekMinutes PlainSchedule(const std::vector<ReadEvent>& events) {
  WeekMinutes minutes;
  // The index is the position in `events` even for an event that takes no minute, unlike in
  // AddToCoverage, where such an event gets no index.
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
    const DayMinutes& minutes = above.days[static_cast<std::size_t>(day)];
    if (!minutes.AllHeld(window.first, window.end)) continue;
    // With [480, 660) held, a forced event with window [540, 600) starts at 660. The search begins
    // at the window's end, since the window itself has just been found full.
    const int free = minutes.FirstFree(window.end);
    starts[static_cast<std::size_t>(day)] = free == kMinutesPerDay ? kNeverStarts : free;
  }
  return starts;
}

void AddToCoverage(Coverage& coverage, const ReadEvent& event) {
  if (event.event.dated || MayEndEarly(event.event) || !CanRun(event.event)) return;
  // An event every minute of which is held already is never named as a holder.
  const int index = static_cast<int>(coverage.lines.size());
  // The index is used up only when a minute was taken; the entry pushed below then lands at
  // exactly that index, which keeps `holders` and `lines` in step.
  if (!MarkFirstHolder(coverage.holders, event.event, index)) return;
  coverage.last_found.known = false;
  coverage.lines.push_back({event.line_number, DaysAndWindowText(event.event)});
}

std::vector<long> ShadowingLines(const Coverage& coverage, const MailerEvent& event) {
  if (event.dated || IsForced(event) || !CanRun(event)) return {};
  const Window window = WindowOf(event);
  if (window.first >= window.end || event.days == 0) return {};
  for (int day = 0; day < kDaysPerWeek; ++day)
    if (OnDay(event, day) &&
        !coverage.holders.days[static_cast<std::size_t>(day)].AllHeld(window.first, window.end))
      return {};
  // Days, start and length decide the answer for a given coverage, so they are the whole key. This
  // writes to `coverage` although it is const: threads must not share one without a lock.
  Coverage::Found& found = coverage.last_found;
  if (found.known && found.days == event.days && found.start == event.start &&
      found.length == event.length)
    return found.lines;
  found = {true, event.days, event.start, event.length, HoldersOfWindow(coverage, event)};
  return found.lines;
}

// `lines` should not be empty, or the sentence names no line. The windows are cut off at `most`
// just like the numbers, and the verb follows the full count of lines, not the count named.
std::string QuotedShadowReason(const Coverage& coverage, const std::vector<long>& lines,
                               std::size_t most) {
  const std::string windows = JoinedWindows(coverage, lines, most);
  if (lines.size() == 1)
    return "line " + JoinedNumbers(lines, most) + " above" + windows + " holds all its times";
  return "lines " + JoinedNumbers(lines, most) + " above" + windows + " hold all its times";
}

// The sets with a word of their own are matched only as a whole; any other set is spelled out in
// bit order, and an empty one gives an empty text.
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
  // Cut at midnight like WindowOf, but a length of 0 shows the same time twice rather than the one
  // minute it holds.
  const int end = std::min(event.start + event.length, kMinutesPerDay);
  return DaysText(event.days) + " " + ClockText(event.start) + "-" + ClockText(end);
}

std::string ShadowReason(const std::vector<long>& lines, std::size_t most) {
  if (lines.size() == 1) return "line " + std::to_string(lines[0]) + " above holds all its times";
  return "lines " + JoinedNumbers(lines, most) + " above hold all its times";
}

}  // namespace skedwiz
