// Which event the mailer runs when: minute by minute, the first event in file
// order whose days and window hold the minute. Pure.
//
// The cost of adding or looking up an event does not grow with the length of
// its window or with the number of events above it: each day keeps, for its
// minutes, a count of those held and where each run of one holder ends.
#pragma once

#include <array>
#include <cstdint>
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

// A dynamic event ends as soon as it has no more mail to send, and the events
// below it may then take the rest of its window. One that is also receive-only
// never gets to that point: it holds its whole window like any other.
bool MayEndEarly(const MailerEvent& event);

inline constexpr int kNoEvent = -1;

// The minutes of one day, each with the first of some events that holds it (an
// index into a list of events, kNoEvent where none does).
class DayMinutes {
 public:
  DayMinutes();
  int At(int minute) const { return holder_[static_cast<std::size_t>(minute)]; }
  // Whether every minute of [first, end) is held.
  bool AllHeld(int first, int end) const;
  // The first minute from `from` on that nobody holds; kMinutesPerDay when none.
  int FirstFree(int from) const;
  // Past the run of minutes from `minute` on that have its holder.
  int RunEnd(int minute) const { return run_end_[static_cast<std::size_t>(minute)]; }
  // Gives the free minutes of [first, end) to `index`: false when none was free.
  bool Hold(int first, int end, int index);

 private:
  void Recount();
  std::array<int, kMinutesPerDay> holder_;
  std::array<std::uint16_t, kMinutesPerDay + 1> held_before_{};  // of [0, minute)
  std::array<std::uint16_t, kMinutesPerDay> run_end_{};
};

// For every minute of the week, an index into a list of events: the first that
// holds it (kNoEvent where none does).
struct WeekMinutes {
  std::array<DayMinutes, kDaysPerWeek> days;
  int At(int day, int minute) const { return days[static_cast<std::size_t>(day)].At(minute); }
};

// Marks the minutes `event` holds that no earlier event holds yet with `index`:
// false when it takes none.
bool MarkFirstHolder(WeekMinutes& minutes, const MailerEvent& event, int index);

// The plain schedule: a dynamic event as if it ran its whole window, a forced one
// in its window only; dated events are not drawn. Indices into `events`.
WeekMinutes PlainSchedule(const std::vector<ReadEvent>& events);

// Where a forced event runs on each day of the week, given the minutes the
// events above it hold: the mailer starts it late, once that day, at the first
// minute after its window that none of them holds, when they hold all of its
// window. Several forced events that start late at the same minute all start
// in it, one after the other.
inline constexpr int kStartsInWindow = -1;  // or not one of its days
inline constexpr int kNeverStarts = -2;     // they hold every minute to midnight
std::array<int, kDaysPerWeek> LateStarts(const WeekMinutes& above, const MailerEvent& event);

// The minutes held by the events above a point of the file that can keep an
// event below from ever running: every undated event that cannot end early
// (MayEndEarly). Only the events that are the first to hold some minute are
// kept, at most one for each minute of the week.
struct Coverage {
  struct Holder {
    long line = 0;
    std::string window;  // its days and window: "All 0:00-24:00"
  };
  WeekMinutes holders;        // indices into `lines`
  std::vector<Holder> lines;  // in file order
  // The last lines found to hold a window: a file often repeats a line, and
  // naming the holders walks the runs of the window.
  struct Found {
    bool known = false;
    DaySet days = 0;
    int start = 0;
    int length = 0;
    std::vector<long> lines;
  };
  mutable Found last_found;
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
