// Which event the mailer runs when: minute by minute, the first event in file
// order whose days and window hold the minute. Pure.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "mailer/event_reader.h"

namespace skedwiz {

// An event the mailer reads, with its line in the file.
struct ReadEvent {
  long line_number = 0;
  MailerEvent event;
};

// The events the mailer reads from a file, in file order (skipped lines left out).
std::vector<ReadEvent> EventsRead(const std::vector<EventFileLine>& lines);

// For every minute of the week, an index into a list of events: the first that
// holds it (kNoEvent where none does).
inline constexpr int kNoEvent = -1;
struct WeekMinutes {
  std::vector<int> first = std::vector<int>(kDaysPerWeek * kMinutesPerDay, kNoEvent);
  int At(int day, int minute) const { return first[day * kMinutesPerDay + minute]; }
};

// Marks the minutes `event` holds that no earlier event holds yet with `index`.
void MarkFirstHolder(WeekMinutes& minutes, const MailerEvent& event, int index);

// The plain schedule: a dynamic event as if it ran its whole window, a forced one
// in its window only; dated events are not drawn. Indices into `events`.
WeekMinutes PlainSchedule(const std::vector<ReadEvent>& events);

// Where a forced event runs on each day of the week, given the minutes the
// events above it hold: the mailer starts it late, once that day, at the first
// minute after its window that none of them holds, when they hold all of its
// window.
inline constexpr int kStartsInWindow = -1;  // or not one of its days
inline constexpr int kNeverStarts = -2;     // they hold every minute to midnight
std::array<int, kDaysPerWeek> LateStarts(const WeekMinutes& above, const MailerEvent& event);

// The minutes held by the events above a point of the file that can keep an
// event below from ever running: every undated event that is not dynamic (a
// dynamic one may end early and leave the rest of its window to those below).
struct Coverage {
  WeekMinutes holders;  // indices into `lines`
  std::vector<long> lines;
  std::vector<std::string> windows;  // of each of `lines`: "All 0:00-24:00"
};
void AddToCoverage(Coverage& coverage, const ReadEvent& event);

// The lines above that hold every minute of `event` on every one of its days,
// in file order; empty when it runs at some minute (or is forced, or dated, or
// holds no minute at all).
std::vector<long> ShadowingLines(const Coverage& coverage, const MailerEvent& event);

// The most lines above that a report names by their numbers.
inline constexpr std::size_t kShadowLinesNamed = 5;

// "line 3 above holds all its times", "lines 3 and 5 above hold all its times",
// naming at most `most` lines.
std::string ShadowReason(const std::vector<long>& lines, std::size_t most);
// The same with each line's days and window: "line 3 above (All 0:00-24:00)
// holds all its times".
std::string QuotedShadowReason(const Coverage& coverage, const std::vector<long>& lines,
                               std::size_t most);

// "All", "Week", "WkEnd" or the days joined by '|'; "Mon 9:00-10:00".
std::string DaysText(DaySet days);
std::string DaysAndWindowText(const MailerEvent& event);

}  // namespace skedwiz
