// `skedwiz --week`, run as the real program on real files: the chart against
// the schedule the mailer follows, cell by cell.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "mailer/event_reader.h"
#include "mailer/reports.h"
#include "mailer/schedule.h"
#include "support/program_run.h"

namespace skedwiz {
namespace {

using testing::ProgramRun;
using testing::RunToEnd;
using testing::TempFolder;
using testing::WriteFileBytes;

// Puts the bytes where the program looks when no file is named, then runs it in that folder.
// Standard error is kept apart so that `output` can be compared as the chart alone.
ProgramRun Week(const TempFolder& folder, const std::string& bytes) {
  WriteFileBytes(folder.EventFilePath(), bytes);
  return RunToEnd({.folder = folder.path(), .arguments = {"--week"}, .error_apart = true}, "");
}

// The newline at the end of the text yields no extra entry, while empty rows inside it are kept.
// The fixed row positions below depend on both.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Indexed by the schedule's day number, Sunday first. The same words label the chart's rows and
// serve as day names in the event files built here.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// The rows of the output: the heading, the hours, the days, the key's two rows,
// an empty one, then the legend.
constexpr std::size_t kSunday = 2;
// 1 heading + 1 row of hours + 7 days + 2 key rows + 1 empty row = 12, counted from 0. A row added
// above the legend moves this index.
constexpr std::size_t kLegend = 12;
const std::string kKey =
    "Key: . no event runs in the half hour   * more than one event runs in it\n"
    "     A-Z a-z 0-9: the event line of that symbol below (# those after the 62nd)\n";

// The row the schedule says for the day: per half hour, the one event current
// at some minute of it, '.' for none, '*' for more than one.
std::string ExpectedRow(const std::vector<ReadEvent>& events, int day) {
  // The plain schedule keeps a forced event inside its own window, so this expected row fits only
  // files in which no forced event starts late.
  const WeekMinutes schedule = PlainSchedule(events);
  std::string row = std::string(kDays[day]) + " ";
  // 48 cells of 30 minutes make the day; cell 2 covers minutes 60 to 89. The set keeps each event
  // once however many minutes it holds, and idle minutes are left out of it, so an event of five
  // minutes still gets its symbol rather than a '*'.
  for (int cell = 0; cell < 48; ++cell) {
    std::set<int> current;
    for (int minute = cell * 30; minute < cell * 30 + 30; ++minute)
      if (schedule.At(day, minute) != kNoEvent) current.insert(schedule.At(day, minute));
    if (current.empty())
      row += '.';
    else if (current.size() > 1)
      row += '*';
    else
      row += EventSymbol(static_cast<std::size_t>(*current.begin()));
  }
  // Four characters of label and 48 cells, 52 in all.
  return row;
}

// The whole output is compared, blanks included. C is not drawn because B holds Monday 9:00 to
// 10:00, yet it isn't marked as never running, since B is dynamic and may end early; I, under the
// plain A, is marked. Skipped and dated lines (D and G) use up a symbol without appearing in the
// chart.
TEST(WeekCommand, TheChartOfASmallSchedule) {
  TempFolder folder;
  const ProgramRun run = Week(folder,
                              "Event All 0:00 6:00 R\r\n"
                              "Event Week 8:00 17:00 B D\r\n"
                              "Event Mon 9:00 10:00\r\n"
                              "Event Sunday 1:00 2:00\r\n"
                              "Event WkEnd 12:10 12:20 F E1=99\r\n"
                              "Event Sat 12:00 12:10\r\n"
                              "Event All 1:00,12,25 2:00\r\n"
                              "Event Fri 23:00\r\n"
                              "Event Tue 0:00 1:00\r\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.error, "");
  // The half hour from 12:00 is cell 24. On Sunday only E runs in it, from 12:10 to 12:20; on
  // Saturday F takes the first ten minutes as well, which makes it '*'. H has no end time and
  // fills the last two cells of Friday.
  EXPECT_EQ(run.output,
            "binkley.evt as the classic mailer reads it\n"
            "    0   2   4   6   8   10  12  14  16  18  20  22\n"
            "Sun AAAAAAAAAAAA............E.......................\n"
            "Mon AAAAAAAAAAAA....BBBBBBBBBBBBBBBBBB..............\n"
            "Tue AAAAAAAAAAAA....BBBBBBBBBBBBBBBBBB..............\n"
            "Wed AAAAAAAAAAAA....BBBBBBBBBBBBBBBBBB..............\n"
            "Thu AAAAAAAAAAAA....BBBBBBBBBBBBBBBBBB..............\n"
            "Fri AAAAAAAAAAAA....BBBBBBBBBBBBBBBBBB............HH\n"
            "Sat AAAAAAAAAAAA............*.......................\n" +
                kKey +
                "\n"
                "A  binkley.evt:1  All 0:00-6:00  receive only\n"
                "B  binkley.evt:2  Week 8:00-17:00  human callers, dynamic\n"
                "C  binkley.evt:3  Mon 9:00-10:00\n"
                "D  binkley.evt:4  skipped: \"Sunday\" is not one of its day names\n"
                "E  binkley.evt:5  WkEnd 12:10-12:20  forced, errorlevels E1=99\n"
                "F  binkley.evt:6  Sat 12:00-12:10\n"
                "G  binkley.evt:7  All 1:00-2:00 on 12/25 (dated: not drawn)\n"
                "H  binkley.evt:8  Fri 23:00-24:00\n"
                "I  binkley.evt:9  Tue 0:00-1:00  (never runs: line 1 above holds all its "
                "times)\n");
}

TEST(WeekCommand, SixtyFourEventsMatchTheScheduleCellByCell) {
  std::string file = "; a busy week\r\n";
  for (int i = 0; i < 64; ++i) {
    // The multipliers scatter the windows over the day so that many overlap. Lengths run from 5 to
    // 94 minutes. The latest end comes at i = 14: start 1358, length 5 + 68, end 1431 or 23:51, so
    // no window reaches midnight.
    const int start = (i * 97) % 1380;
    const int end = start + 5 + (i * 37) % 90;
    file += "Event " + std::string(kDays[i % 7]) + (i % 3 == 0 ? "|All" : "") + " " +
            ClockText(start) + " " + ClockText(end) + (i % 5 == 0 ? " D" : "") + "\r\n";
  }
  TempFolder folder;
  const ProgramRun run = Week(folder, file);
  ASSERT_EQ(run.exit_status, 0);
  std::vector<std::string> lines;
  // Rows carried over start with three blanks, but so do the row of hours and the second key row.
  // Filtering therefore begins only once the first 12 rows are in; otherwise the chart's own rows
  // would be dropped and the indexes below would be wrong.
  for (const std::string& line : Lines(run.output))  // legend rows carried over left out
    if (lines.size() < kLegend || line.rfind("   ", 0) != 0) lines.push_back(line);
  const std::vector<ReadEvent> events = EventsRead(ReadEventFileText(file));
  // These two stop the test before the loops below index past the end of either list.
  ASSERT_EQ(events.size(), 64u);
  ASSERT_GE(lines.size(), kLegend + 64u);
  for (int day = 0; day < 7; ++day) EXPECT_EQ(lines[kSunday + day], ExpectedRow(events, day));
  EXPECT_EQ(lines[kLegend - 1], "");
  // Only the start of each entry is compared (symbol, file and line number), because what follows
  // depends on the event's flags and on whether it ever runs.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const std::string start = std::string(1, EventSymbol(i)) +
                              "  binkley.evt:" + std::to_string(events[i].line_number) + "  ";
    EXPECT_EQ(lines[kLegend + i].substr(0, start.size()), start);
  }
  // 26 capitals, 26 small letters and 10 digits give indexes 0 to 61 a symbol of their own. From
  // index 62 on the symbol is '#', so the last two of the 64 events share it and only their line
  // numbers tell them apart.
  EXPECT_EQ(EventSymbol(25), 'Z');
  EXPECT_EQ(EventSymbol(26), 'a');
  EXPECT_EQ(EventSymbol(61), '9');
  EXPECT_EQ(EventSymbol(62), '#');
  EXPECT_EQ(lines[kLegend + 63].substr(0, 3), "#  ");
}

// The row of `day` and the legend entry of `symbol` (its rows carried over
// joined to it by a blank), in a run's output.
struct RowAndLegend {
  std::string row;
  std::string legend;
};

// A row or an entry that isn't there is returned as an empty string, so the caller's comparison
// fails with a readable difference instead of an index running past the end.
RowAndLegend Find(const std::vector<std::string>& lines, int day, char symbol) {
  RowAndLegend found;
  if (lines.size() > kSunday + static_cast<std::size_t>(day))
    found.row = lines[kSunday + static_cast<std::size_t>(day)];
  // The search goes by symbol and not by position, since entries that take several rows push the
  // later ones down. The empty row it starts on is shorter than two characters and is passed over.
  for (std::size_t i = kLegend - 1; i < lines.size(); ++i) {
    // The blank after the symbol is required so that a row of text that merely begins with the
    // same letter isn't taken for the entry.
    if (lines[i].size() < 2 || lines[i][0] != symbol || lines[i][1] != ' ') continue;
    found.legend = lines[i];
    // Three blanks of indent are replaced by one, which gives the entry as it would read on a
    // single long row. The expected texts can then ignore where the program breaks it.
    for (++i; i < lines.size() && lines[i].rfind("   ", 0) == 0; ++i)
      found.legend += " " + lines[i].substr(3);
    break;
  }
  return found;
}

// A forced event whose window is wholly held by lines above starts at the first free minute after
// it, and that start is drawn as one cell. With A until 6:00 (minute 360) the symbol stands in
// cell 360 / 30 = 12, right after twelve A's. If one minute of the window is free, as from 1:30 in
// the last case, it starts there and the legend says nothing of lateness.
TEST(WeekCommand, AForcedEventIsDrawnWhereTheMailerStartsItLate) {
  struct Case {
    std::string what;
    std::string file;
    int day;  // the row looked at
    std::string row;
    std::string legend;  // of the forced event, symbol B
  };
  const std::string dots(36, '.');
  // In the second case the start differs by day: Monday is free from 5:00 and Tuesday from 6:00,
  // Saturday is held to midnight and never frees, and Sunday has nothing above. In the third A
  // runs until 6:10, so cell 12 holds both events and becomes '*'. In the fourth C keeps the rest
  // of that half hour, which gives '*' and then its own cell.
  const std::vector<Case> cases = {
      {"late at the same time every day", "Event All 0:00 6:00\nEvent All 2:00 3:00 F\n", 1,
       "Mon " + std::string(12, 'A') + "B" + std::string(35, '.'),
       "B  binkley.evt:2  All 2:00-3:00  forced  (starts late at 6:00 on all its days)"},
      {"late at other times on other days, and not at all on one",
       "Event Mon|Sat 0:00 5:00\nEvent Tue 0:00 6:00\nEvent Sat 5:00 24:00\n"
       "Event Sun|Mon|Tue|Sat 1:00 2:00 F\n",
       2, "Tue " + std::string(12, 'B') + "D" + std::string(35, '.'),
       "D  binkley.evt:4  Sun|Mon|Tue|Sat 1:00-2:00  forced  (starts late at 5:00 on Mon, 6:00 "
       "on Tue; never starts on Sat)"},
      {"a half hour another event shares shows both",
       "Event All 0:00 6:10\nEvent All 1:00 2:00 F\n", 3,
       "Wed " + std::string(12, 'A') + "*" + std::string(35, '.'),
       "B  binkley.evt:2  All 1:00-2:00  forced  (starts late at 6:10 on all its days)"},
      {"an event below it keeps the rest of the half hour",
       "Event All 0:00 6:00\nEvent All 2:00 3:00 F\nEvent All 6:00 7:00\n", 4,
       "Thu " + std::string(12, 'A') + "*C" + std::string(34, '.'),
       "B  binkley.evt:2  All 2:00-3:00  forced  (starts late at 6:00 on all its days)"},
      {"a forced event with a free minute in its window starts in it",
       "Event All 0:00 1:30\nEvent All 1:00 2:00 F\n", 5, "Fri AAAB" + std::string(44, '.'),
       "B  binkley.evt:2  All 1:00-2:00  forced"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const ProgramRun run = Week(folder, c.file);
    EXPECT_EQ(run.exit_status, 0);
    const std::vector<std::string> lines = Lines(run.output);
    // Taken from the expected entry because the forced event isn't always the second line: in the
    // case with different days it is the fourth, so its symbol is D.
    const char symbol = c.legend[0];
    const RowAndLegend found = Find(lines, c.day, symbol);
    EXPECT_EQ(found.row, c.row);
    EXPECT_EQ(found.legend, c.legend);
    // The explaining row has to appear when an event starts late and be absent when none does;
    // comparing the two truth values checks both directions.
    const bool late = c.legend.find("starts late") != std::string::npos;
    EXPECT_EQ(run.output.find("(a forced event's symbol also stands where it starts late)") !=
                  std::string::npos,
              late);
  }
}

// Two things the mailer's own scheduler does, the same in both versions:
// forced events that start late in one minute all start in it, and a dynamic
// event that is receive-only never ends early.
TEST(WeekCommand, TheChartAsEitherMailersSchedulerRunsIt) {
  struct Case {
    std::string what;
    std::string file;
    std::string row;     // Sunday's
    std::string legend;  // of symbol B
  };
  const std::vector<Case> cases = {
      {"two forced events start late in one minute",
       "Event All 9:00 12:00 R\nEvent All 10:00 10:30 F\nEvent All 10:00 10:30 F\n",
       "Sun " + std::string(18, '.') + std::string(6, 'A') + "*" + std::string(23, '.'),
       "B  binkley.evt:2  All 10:00-10:30  forced  (starts late at 12:00 on all its days)"},
      {"one forced event starting late keeps its symbol",
       "Event All 9:00 12:00 R\nEvent All 10:00 10:30 F\nEvent All 10:00 10:30\n",
       "Sun " + std::string(18, '.') + std::string(6, 'A') + "B" + std::string(23, '.'),
       "B  binkley.evt:2  All 10:00-10:30  forced  (starts late at 12:00 on all its days)"},
      {"late starts in one half hour but not in one minute",
       "Event All 9:00 12:00 R\nEvent All 10:00 10:30 F\nEvent All 11:00 12:10\n"
       "Event All 10:00 10:30 F\n",
       "Sun " + std::string(18, '.') + std::string(6, 'A') + "*" + std::string(23, '.'),
       "B  binkley.evt:2  All 10:00-10:30  forced  (starts late at 12:00 on all its days)"},
      {"a dynamic receive-only event holds its whole window",
       "Event All 8:00 12:00 D R\nEvent All 9:00 10:00 R\nEvent All 11:00 13:00\n",
       "Sun " + std::string(16, '.') + std::string(8, 'A') + "CC" + std::string(22, '.'),
       "B  binkley.evt:2  All 9:00-10:00  receive only  (never runs: line 1 above holds all its "
       "times)"},
      {"a dynamic event that sends may end early",
       "Event All 8:00 12:00 D\nEvent All 9:00 10:00 R\n",
       "Sun " + std::string(16, '.') + std::string(8, 'A') + std::string(24, '.'),
       "B  binkley.evt:2  All 9:00-10:00  receive only"},
  };
  for (const Case& c : cases) {
    // One expected row and legend serves both mailers, so a difference between their schedulers
    // fails under the name of the mailer concerned.
    for (const char* mailer : {"classic", "xe"}) {
      SCOPED_TRACE(c.what + " (" + mailer + ")");
      TempFolder folder;
      WriteFileBytes(folder.EventFilePath(), c.file);
      const ProgramRun run = RunToEnd({.folder = folder.path(),
                                       .arguments = {"--week", "--mailer", mailer},
                                       .error_apart = true},
                                      "");
      EXPECT_EQ(run.exit_status, 0);
      // The events of these cases all run on All days, so Sunday's row stands for the week.
      const RowAndLegend found = Find(Lines(run.output), 0, 'B');
      EXPECT_EQ(found.row, c.row);
      EXPECT_EQ(found.legend, c.legend);
    }
  }
}

// Which mailer's reading drew the chart, and the same symbol for each line
// whichever it is: a line one of them refuses keeps its symbol, listed as
// skipped.
TEST(WeekCommand, EachLineKeepsItsSymbolUnderEitherMailer) {
  const std::string file =
      "Event All 0:00 6:00 R\r\n"
      "Event Mon 1:00 2:00 L>0\r\n"
      "Event Sunday 1:00 2:00\r\n"
      "Event All 7:00 7:00\r\n"
      "Event All 7:10 7:30\r\n";
  struct Case {
    const char* mailer;
    std::string heading;
    // Only its first row: under the classic mailer the entry is long enough to be carried over,
    // and the text here stops at the break.
    std::string line_2;  // its legend row
  };
  const std::vector<Case> cases = {
      {"classic", "binkley.evt as the classic mailer reads it",
       "B  binkley.evt:2  Mon 1:00-2:00  cost L>0  (never runs: line 1 above holds all"},
      {"xe", "binkley.evt as the later mailer (XE) reads it",
       "B  binkley.evt:2  skipped: \"L>0\" is refused: use Li>0"},
  };
  const std::string day = std::string(12, 'A') + "..*" + std::string(33, '.');
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mailer);
    TempFolder folder;
    WriteFileBytes(folder.EventFilePath(), file);
    const ProgramRun run = RunToEnd({.folder = folder.path(),
                                     .arguments = {"--week", "--mailer", c.mailer},
                                     .error_apart = true},
                                    "");
    EXPECT_EQ(run.exit_status, 0);
    const std::vector<std::string> lines = Lines(run.output);
    ASSERT_GE(lines.size(), kLegend + 5) << run.output;
    EXPECT_EQ(lines[0], c.heading);
    EXPECT_EQ(lines[kSunday], "Sun " + day);
    EXPECT_EQ(lines[kSunday + 1], "Mon " + day);
    EXPECT_EQ(lines[kLegend], "A  binkley.evt:1  All 0:00-6:00  receive only");
    EXPECT_EQ(lines[kLegend + 1], c.line_2);
    const std::size_t next = kLegend + (lines[kLegend + 2].rfind("   ", 0) == 0 ? 3 : 2);
    EXPECT_EQ(lines[next], "C  binkley.evt:3  skipped: \"Sunday\" is not one of its day names");
    // Its one minute shares the half hour: the legend says when it runs.
    EXPECT_EQ(lines[next + 1], "D  binkley.evt:4  All 7:00-7:00  (runs in the minute 7:00 only)");
    EXPECT_EQ(lines[next + 2], "E  binkley.evt:5  All 7:10-7:30");
  }
}

// The first event covers 0:00 to 1:00, but its two cells stay idle: a line with a table of costs
// isn't scheduled. It still uses up the symbol A, so the event after it is B in cells 2 and 3.
TEST(WeekCommand, TheLaterMailersCostEventsNeverRunAndItsSectionsAreNamed) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/x.evt",
                 "Event All 0:00 1:00 !=10,20\n[%TASK%==3]\nEvent All 1:00 2:00\n");
  const ProgramRun run =
      RunToEnd({.folder = folder.path(), .arguments = {"--week", "--mailer", "xe", "x.evt"}}, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), kLegend + 2) << run.output;
  EXPECT_EQ(lines[0], "x.evt as the later mailer (XE) reads it");
  EXPECT_EQ(lines[kSunday], "Sun ..BB" + std::string(44, '.'));
  EXPECT_EQ(lines[kLegend],
            "A  x.evt:1  All 0:00-1:00  (a table of costs: never runs as an event)");
  EXPECT_EQ(lines[kLegend + 1], "B  x.evt:3  All 1:00-2:00  (read only by task 3)");
}

// A heading that isn't a comparison with %TASK% is quoted in the legend as written and not turned
// into a task number, even where it contains one.
TEST(WeekCommand, TheLaterMailersSectionsOnOtherConditionsAreNamedToo) {
  TempFolder folder;
  WriteFileBytes(folder.path() + "/x.evt", "[Task 3]\nEvent All 1:00 2:00\n");
  const ProgramRun run =
      RunToEnd({.folder = folder.path(), .arguments = {"--week", "--mailer", "xe", "x.evt"}}, "");
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = Lines(run.output);
  ASSERT_GE(lines.size(), kLegend + 1) << run.output;
  EXPECT_EQ(lines[kLegend], "A  x.evt:2  All 1:00-2:00  (read only when \"[Task 3]\" holds)");
}

// The 240 letters and the 200-letter day name contain no blank to break at, so breaking rows
// between words would not be enough if they were shown whole.
TEST(WeekCommand, NoRowPassesEightyColumns) {
  TempFolder folder;
  const ProgramRun run =
      Week(folder,
           "Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E2=60 E3=70 E4=80,TIC\n"
           "Event All 1:00 2:00 " +
               std::string(240, 'B') +
               "\n"
               "Event Sunday|" +
               std::string(200, 'x') + " 1:00 2:00\n");
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<std::string> lines = Lines(run.output);
  // These two pin the place of a break: the first row ends with its comma and the next begins with
  // the three blanks by which Lines' callers recognise a row carried over.
  EXPECT_EQ(lines[kLegend],
            "A  binkley.evt:1  Tue|Thu 22:00-23:30  crash mail, calls regardless of #CM,");
  EXPECT_EQ(lines[kLegend + 1],
            "   human callers, dynamic, no outbound file requests, cost L>0, wait 60 s, tries");
  // Covers the heading, chart and key too, not just the legend.
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
}

// A file without a usable event is no failure: the exit status is 0 and all seven idle rows are
// still drawn. Skipped lines are listed with their symbols first, and the closing sentence follows
// them.
TEST(WeekCommand, AnEmptyFileAndAFileOfSkippedLines) {
  const std::string idle_row = std::string(48, '.');
  struct Case {
    std::string bytes;
    std::vector<std::string> tail;  // the lines under the chart
  };
  const std::vector<std::string> key = Lines(kKey);
  for (const Case& row : {Case{"", {key[0], key[1], "", "No events the mailer reads."}},
                          Case{"Event Sunday 1:00 2:00\nEvent All 3:00 2:00\n",
                               {key[0], key[1], "",
                                "A  binkley.evt:1  skipped: \"Sunday\" is not one of its day names",
                                "B  binkley.evt:2  skipped: the end time is before the start time",
                                "No events the mailer reads."}}}) {
    TempFolder folder;
    const ProgramRun run = Week(folder, row.bytes);
    EXPECT_EQ(run.exit_status, 0);
    const std::vector<std::string> lines = Lines(run.output);
    // Checked with ASSERT because the loop and the iterator arithmetic below rely on at least nine
    // rows being there.
    ASSERT_EQ(lines.size(), kSunday + 7 + row.tail.size());
    for (int day = 0; day < 7; ++day)
      EXPECT_EQ(lines[kSunday + day], std::string(kDays[day]) + " " + idle_row);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + kSunday + 7, lines.end()), row.tail);
  }
}

// The failure shows in three places: exit status 2, a message on standard error that names the
// file as it was given, and nothing on standard output, not even the heading.
TEST(WeekCommand, AFileThatCantBeRead) {
  TempFolder folder;
  const ProgramRun run = RunToEnd(
      {.folder = folder.path(), .arguments = {"--week", "missing.evt"}, .error_apart = true}, "");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error, "skedwiz: missing.evt: No such file or directory\n");
}

// The chart on a terminal: every byte the program sent to it.
std::string OnTerminal(const TempFolder& folder, const std::vector<std::string>& environment) {
  // Writes no event file itself, so the folder must already hold one. The guard is declared after
  // the program and is therefore destroyed before it, on each way out of the function.
  testing::TerminalProgram program;
  testing::TerminalProgramGuard guard{program};
  testing::StartInTerminal(
      program, {.folder = folder.path(), .arguments = {"--week"}, .environment = environment});
  // The output is complete only once the program has exited. EXPECT is used because gtest's ASSERT
  // macros can't be used in a function that returns a value.
  EXPECT_TRUE(testing::WaitForTerminalExit(program, ""));
  return program.output;
}

TEST(WeekCommand, ColourOnlyOnATerminalWithoutNoColor) {
  TempFolder folder;
  // This run also writes the event file that the two terminal runs below read, so it has to come
  // first.
  const ProgramRun piped = Week(folder, "Event All 0:00 6:00\n");
  EXPECT_EQ(piped.output.find('\x1b'), std::string::npos);
  const std::string coloured = OnTerminal(folder, {"NO_COLOR"});
  // The colour is set and reset around a symbol, which is why the coloured output is searched for
  // a single cell and not for a whole row.
  EXPECT_NE(coloured.find("\x1b[31mA\x1b[0m"), std::string::npos) << coloured;
  const std::string plain = OnTerminal(folder, {"NO_COLOR=1"});
  EXPECT_EQ(plain.find('\x1b'), std::string::npos) << plain;
  // Without this check an empty output would pass the one before it, since it has no escape
  // sequence either.
  EXPECT_NE(plain.find("Sun AAAAAAAAAAAA...."), std::string::npos) << plain;
}

}  // namespace
}  // namespace skedwiz
