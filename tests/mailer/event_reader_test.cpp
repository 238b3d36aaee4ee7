// The reader of event lines, against the mailer's rules: one row per rule, the
// line and what the mailer makes of it.
#include "mailer/event_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/existing_events.h"

namespace skedwiz {
namespace {

constexpr const char* kNoEvent = "no event";

// "no event", "" for a line read as written, else "kind: reason" joined by " / ".
std::string Described(const LineReading& reading) {
  if (!reading.is_event) return kNoEvent;
  std::string text;
  for (const Finding& finding : reading.findings) {
    if (!text.empty()) text += " / ";
    text += finding.kind == FindingKind::kSkipped ? "skipped: " : "misread: ";
    text += finding.reason;
  }
  return text;
}

struct LineCase {
  std::string line;
  std::string expected;
};

const std::string kTimes = "Event All 1:00 2:00 ";

// clang-format off
const std::vector<LineCase> kLineCases = {
    // Lines the wizard builds on its main paths.
    {"Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E2=60 E3=70 E4=80,TIC", ""},
    {"Event All 0:00 06:00" + std::string(13, ' '), ""},
    // What is an event line at all.
    {"; Event All 0:00 1:00", kNoEvent},
    {"% Event All 0:00 1:00", kNoEvent},
    {"Ev", kNoEvent},
    {" Event All 0:00 1:00", kNoEvent},
    {"Events All 0:00 1:00", kNoEvent},
    {"Event_2 All 0:00 1:00", kNoEvent},
    {"Bink All 0:00 1:00", kNoEvent},
    {"EVENT all 0:00 1:00", ""},
    {"Event\tWkEnd\t0:00\t1:00", ""},
    // Days.
    {"event tue|thu 1:00 2:00", ""},
    {"Event Sun|Mon|Tue|Wed|Thu|Fri|Sat 1:00 2:00", ""},
    {"Event Week|WkEnd 1:00 2:00", ""},
    {"Event Tue| 1:00 2:00", ""},
    {"Event TueThu 1:00 2:00", ""},
    {"Event", "skipped: the line has no days"},
    {"Event  22:00 23:30", "skipped: the line has no days"},
    {"Event Sunday 1:00 2:00", "skipped: \"Sunday\" is not one of its day names"},
    {"Event Weekend 1:00 2:00", "skipped: \"Weekend\" is not one of its day names"},
    {"Event Tue||Thu 1:00 2:00", "skipped: \"Tue||Thu\" is not one of its day names"},
    {"Event Everyday|Always 1:00 2:00", "skipped: \"Everyday|...\" is not one of its day names"},
    // The start time.
    {"Event All", "skipped: it has no start time"},
    {"Event All 2200 2300", "skipped: the start time must be hours:minutes"},
    {"Event All 25:00 26:00", "skipped: the start time must lie in 0:00 to 24:00"},
    {"Event All -1:00 2:00", "skipped: the start time must lie in 0:00 to 24:00"},
    {"Event All 22:60 23:30", "misread: the start 22:60 is read as 23:00"},
    {"Event All 0:90 2:00", "misread: the start 0:90 is read as 1:30"},
    {"Event All 24:00 24:00", "misread: a start of 24:00 probably never comes"},
    {"Event All 1:00,12,25 2:00", ""},
    // The end time and its default.
    {"Event All 10:00", "misread: no end time: it lasts one hour, to 11:00"},
    {"Event All 23:30", "misread: no end time: it lasts until midnight"},
    {"Event All 1:00 0:30", "skipped: the end time is before the start time"},
    {"Event All 1:00 2400", "skipped: the end time must be hours:minutes"},
    {"Event All 1:00 24:01", "skipped: the end time must lie in 0:00 to 24:00"},
    {"Event All 1:00 1:60", "misread: the end 1:60 is read as 2:00"},
    {"Event All 1:00 1:00", ""},
    {"Event All 0:00 24:00", ""},
    {"Event All 10: 30 11:00", "skipped: the end time must be hours:minutes"},
    // Comments and the packer's text.
    {kTimes + "; Q anything", ""},
    {kTimes + "% Q", ""},
    {kTimes + "\"-x Q y\" B", ""},
    // The average wait.
    {kTimes + "A=1800", ""},
    {kTimes + "a=0", ""},
    {kTimes + "A=1801", "skipped: the wait A= must be a number 0 to 1800"},
    {kTimes + "A=-1", "skipped: the wait A= must be a number 0 to 1800"},
    {kTimes + "A60", "skipped: the wait A= must be a number 0 to 1800"},
    // Flags: the rest of the field is ignored.
    {kTimes + "B C D F K M N R S X $", ""},
    {kTimes + "Bxyz c", ""},
    // Errorlevels.
    {kTimes + "E1=100 e3=5 E2=0", ""},
    {kTimes + "E0=5", "skipped: errorlevels are numbered E1 to E9 only"},
    {kTimes + "E10=5", "skipped: errorlevels are numbered E1 to E9 only"},
    {kTimes + "E2", "skipped: an errorlevel must be written E2=level"},
    {kTimes + "E2=-1", "skipped: E2= must be followed by a level 0 or more"},
    {kTimes + "E2=", "skipped: E2= must be followed by a level 0 or more"},
    // Extensions of E4 ... E9: three characters after the next comma.
    {kTimes + "E4=80,TIC", ""},
    {kTimes + "E4=80,TIC E9=1,PKT", ""},
    {kTimes + "E4=80,TI", ""},
    {kTimes + "E4=80,", ""},
    {kTimes + "E4=80,TICK", "misread: E4's extension is read as \"TIC\""},
    {kTimes + "E4=4,A E5=5,B", "misread: E4's extension is read as \"A E\""},
    {kTimes + "E4=4, E5=5,ABC", "misread: E4's extension is read as \" E5\""},
    {kTimes + "E4=4,T C", "misread: E4's extension is read as \"T C\""},
    {kTimes + "E4=4,T Q", "skipped: \"Q\" is not a field it knows"},
    {kTimes + "E4=80 E5=9,ABC", "misread: E4's extension is read as \"ABC\""},
    {kTimes + "E6=80", "misread: E6 has no extension: reads past line end"},
    // Cost limit.
    {kTimes + "L L=5 L>0 L<3", ""},
    // Tries.
    {kTimes + "T=2,10", ""},
    {kTimes + "T=8,1", ""},
    {kTimes + "T=0,0", "skipped: the first number of T= must be 1 to 8"},
    {kTimes + "T=9,1", "skipped: the first number of T= must be 1 to 8"},
    {kTimes + "T=2", "skipped: T= must be two numbers joined by a comma"},
    {kTimes + "T2,10", "skipped: T= must be two numbers joined by a comma"},
    {kTimes + "T=a,b", "skipped: T= must be two numbers joined by a comma"},
    // Poll slots.
    {kTimes + "P=1", ""},
    {kTimes + "P=", "skipped: P= must be followed by its poll slots"},
    {kTimes + "P", "skipped: P= must be followed by its poll slots"},
    // Anything else refuses the event.
    {kTimes + "Q", "skipped: \"Q\" is not a field it knows"},
    {kTimes + "-5", "skipped: \"-5\" is not a field it knows"},
    {kTimes + "\x1b[2J", "skipped: \"\\x1B[2J\" is not a field it knows"},
    // Only the first finding that refuses the event counts.
    {"Event All 22:60 23:30 T=0,0", "skipped: the first number of T= must be 1 to 8"},
    {"Event All 22:60 E4=4,A E5=5,B",
     "misread: the start 22:60 is read as 23:00 / misread: E4's extension is read as \"A E\" / "
     "misread: no end time: it lasts until midnight"},
};
// clang-format on

TEST(EventReader, EachRuleOfTheMailersReader) {
  for (const LineCase& row : kLineCases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Described(ReadEventLine(row.line)), row.expected);
  }
}

TEST(EventReader, WhatIsReadFromTheFields) {
  const LineReading reading =
      ReadEventLine("Event Week|Sun 22:60 23:30 c D A=60 T=2,10 L>0 E1=50 E4=80,TIC");
  ASSERT_FALSE(reading.skipped);
  const MailerEvent& event = reading.event;
  EXPECT_EQ(event.days, 0x3F);
  EXPECT_EQ(event.start, 23 * 60);
  EXPECT_EQ(event.length, 30);
  EXPECT_EQ(event.flags, "CD");
  EXPECT_TRUE(IsDynamic(event));
  EXPECT_FALSE(IsForced(event));
  EXPECT_EQ(event.wait, 60);
  EXPECT_EQ(event.connects, 2);
  EXPECT_EQ(event.attempts, 10);
  EXPECT_EQ(event.cost_limit, "L>0");
  ASSERT_EQ(event.errorlevels.size(), 2u);
  EXPECT_EQ(event.errorlevels[1].extension, "TIC");

  const MailerEvent defaults = ReadEventLine("Event All 10:00").event;
  EXPECT_EQ(defaults.length, 60);
  EXPECT_EQ(defaults.wait, 120);
  EXPECT_EQ(defaults.connects, 3);
  EXPECT_EQ(defaults.attempts, 10000);

  const MailerEvent dated = ReadEventLine("Event All 1:00,12,25 2:00").event;
  EXPECT_TRUE(dated.dated);
  EXPECT_EQ(dated.month, 12);
  EXPECT_EQ(dated.day, 25);
}

std::string Padded(std::string line, std::size_t length) {
  line.resize(length, 'B');
  return line;
}

TEST(EventReader, LinesOverTwoHundredFiftyFourCharacters) {
  const std::string head = "Event All 1:00 2:00 B";
  EXPECT_TRUE(FindingsOfLineText(Padded(head, 254)).empty());
  const std::vector<Finding> cut = FindingsOfLineText(Padded(head, 255) + "E5=1");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].kind, FindingKind::kMisread);
  EXPECT_EQ(cut[0].reason, "lost after 254 characters: \"BE5=1\"");
  // The rest of a long line is read as a line of its own, here an event.
  const std::string line = Padded(head, 254) + "Event Sunday 1:00 2:00";
  const std::vector<EventFileLine> lines = ReadEventFileText(line + "\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].number, 1);
  EXPECT_EQ(Described(lines[1].reading), "skipped: \"Sunday\" is not one of its day names");
}

struct FileCase {
  std::string name;
  std::string bytes;
  // Line number and description of each event line read.
  std::vector<std::pair<long, std::string>> expected;
};

TEST(EventReader, FilesAsTheMailerReadsThem) {
  const std::vector<FileCase> cases = {
      {"CR LF",
       "; schedule\r\nEvent All 1:00 2:00\r\nEvent All 10:00\r\n",
       {{2, ""}, {3, "misread: no end time: it lasts one hour, to 11:00"}}},
      {"LF",
       "Event All 1:00 2:00\nEvent All 10:00\n",
       {{1, ""}, {2, "misread: no end time: it lasts one hour, to 11:00"}}},
      {"no line end at the end", "Event All 1:00 2:00\r\nEvent All 3:00 4:00", {{1, ""}, {2, ""}}},
      {"a 0x1A ends the file",
       "Event All 1:00 2:00\r\n\x1a\r\nEvent All 3:00 4:00\r\n; x\r\nEvent Mon 1:00 2:00\r\n",
       {{1, ""},
        {3, "skipped: it follows a 0x1A byte, which ends the file"},
        {5, "skipped: it follows a 0x1A byte, which ends the file"}}},
      {"a 0x1A inside a line",
       "Event All 1:00 2:00 \x1a"
       "Event All 3:00\r\nEvent Sun 1:00 2:00\r\n",
       {{1, ""}, {2, "skipped: it follows a 0x1A byte, which ends the file"}}},
      {"a 0x1A at the very end", "Event All 1:00 2:00\r\n\x1a", {{1, ""}}},
      {"empty", "", {}},
  };
  for (const FileCase& file : cases) {
    SCOPED_TRACE(file.name);
    std::vector<std::pair<long, std::string>> got;
    for (const EventFileLine& line : ReadEventFileText(file.bytes))
      got.emplace_back(line.number, Described(line.reading));
    EXPECT_EQ(got, file.expected);
  }
}

TEST(EventReader, EveryNoteFitsEightyColumns) {
  std::vector<std::string> lines;
  for (const LineCase& row : kLineCases) lines.push_back(row.line);
  const std::string wide(200, '\x7f');
  lines.push_back("Event " + wide + " 1:00 2:00");
  lines.push_back("Event All " + wide);
  lines.push_back("Event All -0000000001:0000000090 2:00");
  lines.push_back("Event All 0:0000000000000000000000090 2:00");
  lines.push_back(kTimes + "E9=4,\x01\x02\x03");
  lines.push_back(Padded(kTimes, 254) + wide);
  lines.push_back(kTimes + "Q" + wide);
  for (const std::string& line : lines) {
    for (const std::string& note : MailerNotes(ReadNewLine(line), ExistingEvents{})) {
      SCOPED_TRACE(line);
      EXPECT_LE(note.size(), 80u) << note;
      EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
    }
  }
}

}  // namespace
}  // namespace skedwiz
