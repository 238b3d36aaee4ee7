// Which event the mailer runs when, and which events never run.
#include "mailer/schedule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/existing_events.h"
#include "mailer/reports.h"

namespace skedwiz {
namespace {

// Days are numbered from Sunday as 0 to Saturday as 6, the numbering the schedule's At(day,
// minute) is asked with.
constexpr int kSun = 0, kMon = 1, kTue = 2, kFri = 5, kSat = 6;

// The line number of the event current at the point, 0 when none is.
long CurrentLine(const std::string& file, int day, int minute) {
  // The event list is kept in a variable because the schedule answers with an index into it, and
  // the line number has to be looked up there.
  const std::vector<ReadEvent> events = EventsRead(ReadEventFileText(file));
  const int index = PlainSchedule(events).At(day, minute);
  // kNoEvent has to be caught before the answer is used as an index. 0 can stand for "none"
  // because line numbers start at 1.
  return index == kNoEvent ? 0 : events[static_cast<std::size_t>(index)].line_number;
}

// One question to the schedule and its answer: `minute` counts from midnight, and `line` is a line
// number of the file, 0 where no event may be current.
struct Point {
  int day;
  int minute;
  long line;
};

// `file` is the text of an event file, not its path; all points of a case are asked of that one
// text.
struct ScheduleCase {
  std::string name;
  std::string file;
  std::vector<Point> points;
};

// Minutes since midnight: At(2, 30) is 150, and the last minute of a day is At(23, 59), 1439.
int At(int hours, int minutes) {
  return hours * 60 + minutes;
}

TEST(Schedule, TheFirstEventInFileOrderWhoseDaysAndWindowHoldTheMinute) {
  // The edges of the window rule: equal start and end hold that single minute, so 5:00 to 5:00 is
  // minute 300 alone. A line without an end time runs to midnight and does not spill into the next
  // day. A start of 22:60 becomes 22 * 60 + 60 = 1380, which is 23:00.
  const std::vector<ScheduleCase> cases = {
      {"first match wins over an overlap",
       "Event All 1:00 3:00\nEvent All 2:00 4:00\n",
       {{kSun, At(0, 59), 0},
        {kSun, At(1, 0), 1},
        {kSun, At(2, 30), 1},
        {kSun, At(3, 0), 2},
        {kSun, At(3, 59), 2},
        {kSun, At(4, 0), 0}}},
      {"the end minute is not held",
       "Event Mon 22:00 23:30\n",
       {{kMon, At(22, 0), 1}, {kMon, At(23, 29), 1}, {kMon, At(23, 30), 0}, {kTue, At(22, 0), 0}}},
      {"Week and WkEnd",
       "Event Week 8:00 9:00\nEvent WkEnd 8:00 9:00\n",
       {{kMon, At(8, 0), 1}, {kFri, At(8, 0), 1}, {kSat, At(8, 0), 2}, {kSun, At(8, 0), 2}}},
      {"All below a weekday event",
       "Event Tue|Thu 0:00 12:00\nEvent All 0:00 24:00\n",
       {{kTue, At(6, 0), 1}, {kMon, At(6, 0), 2}, {kTue, At(12, 0), 2}, {kSat, At(23, 59), 2}}},
      {"length 0 holds its start minute only",
       "Event All 5:00 5:00\n",
       {{kSun, At(4, 59), 0}, {kSun, At(5, 0), 1}, {kSun, At(5, 1), 0}}},
      {"a window stops at midnight",
       "Event Mon 23:30\n",
       {{kMon, At(23, 30), 1}, {kMon, At(23, 59), 1}, {kTue, At(0, 0), 0}, {kTue, At(0, 29), 0}}},
      {"a start of 24:00 never holds", "Event All 24:00 24:00\n", {{kSun, At(23, 59), 0}}},
      {"a dynamic line above takes its whole window in the plain schedule",
       "Event All 1:00 2:00 D\nEvent All 1:00 3:00\n",
       {{kSun, At(1, 30), 1}, {kSun, At(2, 30), 2}}},
      {"a forced line under another is in its window only",
       "Event All 1:00 3:00\nEvent All 2:00 4:00 F\n",
       {{kSun, At(2, 30), 1}, {kSun, At(3, 30), 2}, {kSun, At(4, 0), 0}}},
      {"dated and skipped lines hold nothing",
       "Event All 1:00,12,25 2:00\nEvent Sunday 1:00 2:00\nEvent All 1:00 2:00\n",
       {{kSun, At(1, 0), 3}}},
      {"minutes of 60 roll over",
       "Event All 22:60 23:30\n",
       {{kSun, At(22, 59), 0}, {kSun, At(23, 0), 1}}},
  };
  for (const ScheduleCase& file : cases) {
    SCOPED_TRACE(file.name);
    // A mismatch is an EXPECT, so the remaining points of the case are still checked and one run
    // shows the whole pattern of a broken rule.
    for (const Point& point : file.points)
      EXPECT_EQ(CurrentLine(file.file, point.day, point.minute), point.line)
          << "day " << point.day << " minute " << point.minute;
  }
}

// An empty `expected` demands no finding at all, so a case for "not shadowed" also fails on an
// unexpected misread or skipped finding.
struct ShadowCase {
  std::string name;
  std::string file;
  std::string expected;  // the --check findings of the file
};

// "f" is the file name that every finding starts with. The counts are demanded by the call but not
// looked at here, and the mailer is left at the default of CheckEventFileText.
std::string Checked(const std::string& file) {
  CheckCounts counts;
  std::string out;
  CheckEventFileText("f", file, counts, out);
  return out;
}

TEST(Schedule, EventsThatNeverRun) {
  // A dynamic line covers nothing here, although the plain schedule above gives it its whole
  // window: it may end early and let the event below run. Forced events are not reported either.
  // Windows are compared after reading, so 22:60 counts as 23:00, and the misread finding comes
  // before the shadowed one.
  const std::vector<ShadowCase> cases = {
      {"fully covered", "Event All 0:00 24:00\nEvent Mon 1:00 2:00\n",
       "f:2: shadowed: line 1 above (All 0:00-24:00) holds all its times\n"},
      {"covered by two lines",
       "Event All 0:00 12:00\nEvent Week 12:00 24:00\nEvent Mon 11:00 13:00\n",
       "f:3: shadowed: lines 1 and 2 above (All 0:00-12:00; Week 12:00-24:00) hold all its "
       "times\n"},
      {"the same event twice", "Event All 1:00 2:00\nEvent All 1:00 2:00\n",
       "f:2: shadowed: line 1 above (All 1:00-2:00) holds all its times\n"},
      {"covered only by a dynamic line above: not shadowed",
       "Event All 0:00 24:00 D\nEvent Mon 1:00 2:00\n", ""},
      {"forced: not shadowed", "Event All 0:00 24:00\nEvent Mon 1:00 1:00 F\n", ""},
      {"covered on some days only: not shadowed", "Event Week 0:00 24:00\nEvent All 1:00 2:00\n",
       ""},
      {"one minute free: not shadowed", "Event All 0:00 1:59\nEvent All 1:00 2:00\n", ""},
      {"a dated line shadows nothing", "Event All 0:00,12,25 24:00\nEvent All 1:00 2:00\n", ""},
      {"a dated line is never shadowed", "Event All 0:00 24:00\nEvent All 1:00,12,25 2:00\n", ""},
      {"a skipped line shadows nothing", "Event Sunday 0:00 24:00\nEvent All 1:00 2:00\n",
       "f:1: skipped: \"Sunday\" is not one of its day names\n"},
      {"length 0 under a window", "Event All 4:00 6:00\nEvent All 5:00 5:00\n",
       "f:2: shadowed: line 1 above (All 4:00-6:00) holds all its times\n"},
      {"a window past midnight is cut, then covered", "Event All 23:00 24:00\nEvent All 23:30\n",
       "f:2: misread: no end time: it lasts until midnight\n"
       "f:2: shadowed: line 1 above (All 23:00-24:00) holds all its times\n"},
      {"days and window of the shadowing line as the mailer reads them",
       "Event tue|thu 22:60 23:30\nEvent Thu 23:10 23:20\n",
       "f:1: misread: the start 22:60 is read as 23:00\n"
       "f:2: shadowed: line 1 above (Tue|Thu 23:00-23:30) holds all its times\n"},
  };
  for (const ShadowCase& file : cases) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(Checked(file.file), file.expected);
  }
}

// Like Checked, but with the mailer named, so that the same file can be held to the same findings
// under both.
std::string CheckedFor(const std::string& file, MailerKind mailer) {
  CheckCounts counts;
  std::string out;
  CheckEventFileText("f", file, counts, out, mailer);
  return out;
}

// A dynamic event ends early only when it has sent its mail: one that is also
// receive-only sends nothing and holds its whole window, in both versions.
TEST(Schedule, ADynamicReceiveOnlyEventKeepsTheEventsBelowFromRunning) {
  // The D R line counts as cover just like a plain one: 8:00 to 10:00 D R and 10:00 to 12:00
  // together hold 9:00 to 11:00. Order and case of the letters don't matter. The other limits
  // stay: an end of 9:59 leaves minute 599 free, and dated lines and forced events are exempt as
  // before.
  const std::vector<ShadowCase> cases = {
      {"D R above", "Event All 8:00 12:00 D R\nEvent All 9:00 10:00 R\n",
       "f:2: shadowed: line 1 above (All 8:00-12:00) holds all its times\n"},
      {"R D, in lower case, R with more letters",
       "Event All 8:00 12:00 r d\nEvent Mon 9:00 10:00\nEvent All 8:00 12:00 Rx D\n",
       "f:2: shadowed: line 1 above (All 8:00-12:00) holds all its times\n"
       "f:3: shadowed: line 1 above (All 8:00-12:00) holds all its times\n"},
      {"D R and a plain event above together",
       "Event All 8:00 10:00 D R\nEvent All 10:00 12:00\nEvent All 9:00 11:00\n",
       "f:3: shadowed: lines 1 and 2 above (All 8:00-10:00; All 10:00-12:00) hold all its "
       "times\n"},
      {"D R is itself kept from running", "Event All 0:00 24:00\nEvent All 8:00 9:00 D R\n",
       "f:2: shadowed: line 1 above (All 0:00-24:00) holds all its times\n"},
      {"D without R may end early", "Event All 8:00 12:00 D\nEvent All 9:00 10:00 R\n", ""},
      {"D R with a minute left free", "Event All 8:00 9:59 D R\nEvent All 9:00 10:00\n", ""},
      {"a dated D R shadows nothing", "Event All 8:00,12,25 12:00 D R\nEvent All 9:00 10:00\n", ""},
      {"a forced event below it still runs", "Event All 8:00 12:00 D R\nEvent All 9:00 10:00 F\n",
       ""},
  };
  for (const ShadowCase& file : cases) {
    for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
      SCOPED_TRACE(file.name + (mailer == MailerKind::kXe ? " (XE)" : " (classic)"));
      EXPECT_EQ(CheckedFor(file.file, mailer), file.expected);
    }
  }
}

// The wizard's note under a new line uses the same schedule.
TEST(Schedule, TheWizardsNoteFollowsTheSameSchedule) {
  // `file` is what the event file held before the run, `line` the new line as the wizard would
  // write it.
  struct NoteCase {
    std::string name;
    std::string file;
    std::string line;
    std::string note;  // the shadow note, empty for none
  };
  // This text both builds the expected notes and picks them out of the notes returned, so the two
  // can't drift apart.
  const std::string never = "Note: the mailer never runs this event: ";
  const std::vector<NoteCase> cases = {
      {"under D R", "Event All 8:00 12:00 D R\r\n", "Event All 9:00 10:00     R B",
       never + "line 1 above holds all its times."},
      {"under D R written in this run", "", "Event All 9:00 10:00     R B",
       never + "line 1 above holds all its times."},
      {"under D alone", "Event All 8:00 12:00 D\r\n", "Event All 9:00 10:00     R B", ""},
      {"under D R and a plain event", "Event All 8:00 10:00 R D\r\nEvent All 10:00 12:00\r\n",
       "Event All 9:00 11:00     R B", never + "lines 1 and 2 above hold all its times."},
      {"forced under D R", "Event All 8:00 12:00 D R\r\n", "Event All 9:00 10:00     R B F", ""},
  };
  for (const NoteCase& row : cases) {
    for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
      SCOPED_TRACE(row.name + (mailer == MailerKind::kXe ? " (XE)" : " (classic)"));
      // Read anew for each mailer, because AddWrittenLine below changes it.
      ExistingEvents existing = ReadExistingEvents(row.file, mailer);
      if (row.file.empty())
        AddWrittenLine(existing, ReadNewLine("Event All 8:00 12:00 D R", mailer));
      // Other notes may come with the new line, so only those that begin with the shadow text are
      // kept. Collecting them in a list makes a note given twice fail as well.
      std::vector<std::string> shadow_notes;
      for (const std::string& note : MailerNotes(ReadNewLine(row.line, mailer), existing))
        if (note.rfind(never, 0) == 0) shadow_notes.push_back(note);
      EXPECT_EQ(shadow_notes,
                row.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.note});
    }
  }
}

TEST(Schedule, ManyShadowingLinesAreNamedUpToFive) {
  std::string file;
  for (int hour = 0; hour < 8; ++hour)
    file += "Event All " + std::to_string(hour) + ":00 " + std::to_string(hour + 1) + ":00\n";
  file += "Event Sat 0:00 8:00\n";
  EXPECT_EQ(Checked(file),
            "f:9: shadowed: lines 1, 2, 3, 4, 5 and 3 more above (All 0:00-1:00; All 1:00-2:00; "
            "All 2:00-3:00; All 3:00-4:00; All 4:00-5:00) hold all its times\n");
}

}  // namespace
}  // namespace skedwiz
