// Which event the mailer runs when: minute by minute, the first event in file
// order whose days and window hold the minute. Pure.
#pragma once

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

// The minutes held by the events above a point of the file that can keep an
// event below from ever running: every undated event that is not dynamic (a
// dynamic one may end early and leave the rest of its window to those below).
struct Coverage {
  WeekMinutes holders;  // indices into `lines`
  std::vector<long> lines;
};
void AddToCoverage(Coverage& coverage, const ReadEvent& event);

// The lines above that hold every minute of `event` on every one of its days,
// in file order; empty when it runs at some minute (or is forced, or dated, or
// holds no minute at all).
std::vector<long> ShadowingLines(const Coverage& coverage, const MailerEvent& event);

// "line 3 above holds all its times", "lines 3 and 5 above hold all its times",
// naming at most `most` lines.
std::string ShadowReason(const std::vector<long>& lines, std::size_t most);

}  // namespace skedwiz
