// The reader of event lines, against the mailer's rules: one row per rule, the
// line and what the mailer makes of it.
#include "mailer/event_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "driver/existing_events.h"
#include "mailer/reports.h"
#include "mailer/schedule.h"

namespace skedwiz {
namespace {

// Feeds lines and whole file texts to the reader of event lines, as the classic mailer and as XE,
// and compares what it finds with text in tables. Described turns a reading into one string, so a
// row can state each finding in its order. ReadEventLine judges a line alone; ReadEventFileText
// adds what depends on the lines before: sections, the 0x1A, the limit of 255 events and line
// numbers. The table of lines also feeds the test of note lengths, so a row added for a rule is
// measured as well. The last test looks through a large file in pieces for its 0x1A.
constexpr const char* kNoEvent = "no event";
// XE reads the line as the classic reader does.
constexpr const char* kSame = "same";

// "no event" for a line that is none and looks like none, "" for a line read
// as written, else "kind: reason" joined by " / ".
std::string Described(const LineReading& reading) {
  // A line that is no event but resembles one has a finding of kind "ignored", so both conditions
  // are needed to tell it from a plain comment.
  if (!reading.is_event && reading.findings.empty()) return kNoEvent;
  std::string text;
  // The findings are joined in the order the reader gives them. The tables thereby also pin that
  // order: refusals before misreadings.
  for (const Finding& finding : reading.findings) {
    if (!text.empty()) text += " / ";
    text.append(KindWord(finding.kind)).append(": ").append(finding.reason);
  }
  return text;
}

// A row with two values says that both readers agree. A third value is XE's complete result and
// not an addition to the classic one; an empty third value means that XE reads the line as
// written.
struct LineCase {
  std::string line;
  std::string classic;     // as the classic reader reads it
  std::string xe = kSame;  // as XE reads it
};

// Ends in a blank, so that a row can add its field directly. It has to stay above the table: both
// are built at start-up in the order they are defined, and the table's rows are made from this
// string.
const std::string kTimes = "Event All 1:00 2:00 ";

// clang-format off
const std::vector<LineCase> kLineCases = {
    // Lines the wizard builds on its main paths.
    {"Event Tue|Thu 22:00 23:30 C M L>0   B  D A=60  T=2,10 X  E1=50 E2=60 E3=70 E4=80,TIC", "",
     "skipped: \"L>0\" is refused: use Li>0"},
    {"Event Tue|Thu 22:00 23:30 C M Li>0 N  B F D A=60  T=2,10 X  E1=1 E2=2 E3=3", ""},
    {"Event Week 08:00 18:00 C  Li=0        T=2,10  ", ""},
    {"Event All 0:00 06:00" + std::string(13, ' '), ""},
    // What is an event line at all.
    {"; Event All 0:00 1:00", kNoEvent},
    {"% Event All 0:00 1:00", kNoEvent},
    {"Ev", kNoEvent},
    {" Event All 0:00 1:00", "ignored: it starts with blanks", ""},
    {"\t Event All 0:00 1:00 B", "ignored: it starts with blanks", ""},
    {"  ;Event All 0:00 1:00", kNoEvent},
    {"#Event All 0:00 1:00", kNoEvent},
    {"Events All 0:00 1:00", "ignored: \"Events\" is not Event"},
    {"EventAll 0:00 1:00", "ignored: \"EventAll\" is not Event"},
    {"Evnet All 5:00 6:00", "ignored: \"Evnet\" is not Event"},
    {"Even All 5:00 6:00", "ignored: \"Even\" is not Event"},
    {"  evnt All 5:00 6:00", "ignored: \"evnt\" is not Event"},
    {"Event_2 All 0:00 1:00", "ignored: \"Event_2\" is not Event",
     "skipped: \"_2\" is not one of its day names"},
    {"Event_All 0:00", "ignored: \"Event_All\" is not Event",
     "skipped: \"_All\" is not one of its day names / "
     "misread: no end time: it lasts one hour, to 1:00"},
    {"Bink All 0:00 1:00", kNoEvent},
    {"Evening All 0:00 1:00", kNoEvent},
    {"[Common]", kNoEvent},
    {"EVENT all 0:00 1:00", ""},
    {"Event\tWkEnd\t0:00\t1:00", ""},
    // A task number before the keyword (XE keeps the line for that task only).
    {"0 Event All 00:00 01:00 B", kNoEvent, "restricted: read only by task 0"},
    {"1 Event All 00:00 01:00 B", kNoEvent, "restricted: read only by task 1"},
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
    // Without its days the rest is read only when a time follows.
    {"Event Tue, Thu 1:00 2:00 Q", "skipped: \"Tue,\" is not one of its day names"},
    // The event's name (XE).
    {"Event \"Night mail\" All 00:00 01:00 B", "skipped: \"\\x22Night\" is not one of its day names",
     ""},
    {"Event \"Night\"All 00:00 01:00 B", "skipped: \"\\x22Night...\" is not one of its day names",
     ""},
    {"Event \"unterminated All 00:00 01:00 B",
     "skipped: \"\\x22unter...\" is not one of its day names",
     "skipped: the event name has no closing \""},
    {"Event \"" + std::string(48, 'n') + "\" All 00:00 01:00",
     "skipped: \"\\x22nnnnn...\" is not one of its day names",
     "misread: its name is kept to 31 characters"},
    // The start time.
    {"Event All", "skipped: it has no start time"},
    {"Event All 2200 2300",
     "skipped: the start time must be hours:minutes / skipped: the end time must be hours:minutes"},
    {"Event All 25:00 26:00",
     "skipped: the start time must lie in 0:00 to 24:00 / "
     "skipped: the end time must lie in 0:00 to 24:00"},
    {"Event All -1:00 2:00", "skipped: the start time must lie in 0:00 to 24:00"},
    {"Event All 22:60 23:30", "misread: the start 22:60 is read as 23:00"},
    {"Event All 0:90 2:00", "misread: the start 0:90 is read as 1:30"},
    {"Event All 0:1440", "misread: the start 0:1440 is read as 24:00 / "
                         "misread: a start of 24:00 probably never comes"},
    {"Event All 24:00 24:00", "misread: a start of 24:00 probably never comes"},
    {"Event All +10:30 11:00", ""},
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
    // Comments, the packer's text and XE's cut at " ;".
    {kTimes + "; Q anything", ""},
    {kTimes + "% Q", ""},
    {kTimes + "B ;; C", ""},
    {kTimes + "\"-x Q y\" B", ""},
    {kTimes + "B \"x ;y\" C", "", "skipped: \" ;\" in its quotes makes the mailer crash"},
    {kTimes + "B \"-x Q", "misread: its packer text reads past the line end"},
    // XE replaces %NAME% pairs (read as where no such variable is set).
    {kTimes + "B % note % C", "",
     "misread: \"% note %\" is read as \" NOTE %\""},
    {kTimes + "B %note% C", "", "misread: \"%note%\" is replaced by a variable"},
    {kTimes + "B %% C", ""},
    {kTimes + "B % C", ""},
    {kTimes + "E4=80,%AB E5=90,%CD", "",
     "misread: \"%AB E5=90,%\" is read as \"AB E5=90,%\" / misread: E4's extension is read as \"AB \""},
    // The average wait.
    {kTimes + "A=1800", "", "skipped: the wait A= must be a number 0 to 655"},
    {kTimes + "A=655", ""},
    {kTimes + "A=656", "", "skipped: the wait A= must be a number 0 to 655"},
    {kTimes + "a=0", ""},
    {kTimes + "A=1801", "skipped: the wait A= must be a number 0 to 1800",
     "skipped: the wait A= must be a number 0 to 655"},
    {kTimes + "A=-1", "skipped: the wait A= must be a number 0 to 1800",
     "skipped: the wait A= must be a number 0 to 655"},
    {kTimes + "A60", "skipped: the wait A= must be a number 0 to 1800",
     "skipped: the wait A= must be a number 0 to 655"},
    // Flags: the rest of the field is ignored. XE knows three more.
    {kTimes + "B C D F K M N R S X $", ""},
    {kTimes + "Bxyz c", ""},
    {kTimes + "H", "skipped: \"H\" is not a field it knows", ""},
    {kTimes + "Y", "skipped: \"Y\" is not a field it knows", ""},
    {kTimes + "G", "skipped: \"G\" is not a field it knows"},
    // Errorlevels: 16 bits to the classic reader, one byte to XE.
    {kTimes + "E1=100 e3=5 E2=0", ""},
    {kTimes + "E1=255", ""},
    {kTimes + "E1=300", "", "misread: \"E1=300\" is read as 44"},
    {kTimes + "E1=256", "", "misread: \"E1=256\" is read as 0: no exit"},
    {kTimes + "E2=1000", "", "misread: \"E2=1000\" is read as 232"},
    {kTimes + "E1=70000", "misread: \"E1=70000\" is read as 4464",
     "misread: \"E1=70000\" is read as 112"},
    {kTimes + "E4=300,PKT", "", "misread: \"E4=300\" is read as 44"},
    {kTimes + "E1=99999999999999999", "misread: \"E1=999999...\" is too large to be read"},
    {kTimes + "E0=5", "skipped: errorlevels are numbered E1 to E9 only"},
    {kTimes + "E10=5", "skipped: errorlevels are numbered E1 to E9 only"},
    {kTimes + "E2", "skipped: an errorlevel must be written E2=level"},
    {kTimes + "E2=-1", "skipped: E2= must be followed by a level 0 or more"},
    {kTimes + "E2=", "skipped: E2= must be followed by a level 0 or more"},
    {kTimes + "EF=5", "skipped: errorlevels are numbered E1 to E9 only", ""},
    {kTimes + "EF=300", "skipped: errorlevels are numbered E1 to E9 only",
     "misread: \"EF=300\" is read as 44"},
    {kTimes + "EF=", "skipped: errorlevels are numbered E1 to E9 only",
     "skipped: EF= must be followed by a level 0 or more"},
    // Extensions of E4 ... E9: three characters after the next comma.
    {kTimes + "E4=80,TIC", ""},
    {kTimes + "E4=80,TIC E9=1,PKT", ""},
    {kTimes + "E4=80,TI", ""},
    {kTimes + "E4=80,", ""},
    {kTimes + "E4=80,A;B", ""},
    {kTimes + "E4=80,TICK", "misread: E4's extension is read as \"TIC\""},
    {kTimes + "E4=4,A E5=5,B", "misread: E4's extension is read as \"A E\""},
    {kTimes + "E4=4, E5=5,ABC", "misread: E4's extension is read as \" E5\""},
    {kTimes + "E4=4,T C", "misread: E4's extension is read as \"T C\""},
    {kTimes + "E4=4,T Q", "skipped: \"Q\" is not a field it knows / "
                          "misread: E4's extension is read as \"T Q\"",
     "skipped: Q= must be followed by a number / misread: E4's extension is read as \"T Q\""},
    {kTimes + "E4=80 E5=9,ABC", "misread: E4's extension is read as \"ABC\""},
    {kTimes + "E6=80", "misread: E6 has no extension: reads past line end"},
    // Cost limit: anything to the classic reader; XE reads only Li, Lc and Lt.
    {kTimes + "L L=5 L>0 L<3", "",
     "skipped: \"L\" is refused: use Li=0 / skipped: \"L=5\" is refused: use Li<6 / "
     "skipped: \"L>0\" is refused: use Li>0 / skipped: \"L<3\" is refused: use Li<3"},
    {kTimes + "L=0", "", "skipped: \"L=0\" is refused: use Li=0"},
    {kTimes + "Local", "", "skipped: \"Local\" is refused: use Li=0"},
    {kTimes + "L=99999", "", "skipped: \"L=99999\" is refused: use Li, Lc or Lt"},
    {kTimes + "Li>0", ""},
    {kTimes + "Lc<13 LT>7", "", "misread: two L fields are read as one: Lt>7"},
    {kTimes + "Li= Li=x Li=-1 Li<", "", "misread: two L fields are read as one: Li=0 / "
                                        "misread: two L fields are read as one: Li<0"},
    {kTimes + "Li=70000", "", "misread: \"Li=70000\" is read as Li=4464"},
    {kTimes + "Li>0 Lc<5", "", "misread: two L fields are read as one: Lt>5"},
    {kTimes + "Li>0 Li=0", "", "misread: two L fields are read as one: Li>0"},
    {kTimes + "C L>0 Li>0", "", "skipped: \"L>0\" is refused: use Li>0"},
    // Tries: the second number is kept in 16 bits by both.
    {kTimes + "T=2,10", ""},
    {kTimes + "T=8,1", ""},
    {kTimes + "T=3,70000", "misread: the second number of T= is read as 4464"},
    {kTimes + "T=0,0", "skipped: the first number of T= must be 1 to 8"},
    {kTimes + "T=9,1", "skipped: the first number of T= must be 1 to 8"},
    {kTimes + "T=2", "skipped: T= must be two numbers joined by a comma"},
    {kTimes + "T2,10", "skipped: T= must be two numbers joined by a comma"},
    {kTimes + "T=a,b", "skipped: T= must be two numbers joined by a comma"},
    // Poll slots to the classic reader; to XE, P is a flag whatever follows.
    {kTimes + "P=1", "", "misread: \"P=1\" is flag P: takes no mail"},
    {kTimes + "P=", "skipped: P= must be followed by its poll slots",
     "misread: \"P=\" is flag P: takes no mail"},
    {kTimes + "P", "skipped: P= must be followed by its poll slots", ""},
    // A twelve-hour word after a time is taken for a field: the finding
    // speaks of the time.
    {"Event All 2:00 PM 3:00 PM",
     "skipped: \"2:00 PM\" is not a time: write 14:00 / skipped: \"3:00 PM\" is not a time: "
     "write 15:00",
     "misread: \"2:00 PM\" is read as 2:00 and flag P / misread: \"3:00 PM\" is read as 3:00 "
     "and flag P"},
    {"Event All 9:00 AM 10:00", "skipped: \"9:00 AM\" is not a time: write 9:00"},
    {"Event All 12:30 am 13:00", "skipped: \"12:30 am\" is not a time: write 0:30"},
    {"Event All 1:00 13:00 pm", "skipped: \"13:00 pm\" is not a time",
     "misread: \"13:00 pm\" is read as 13:00 and flag P"},
    {kTimes + "PMX", "skipped: P= must be followed by its poll slots",
     "misread: \"PMX\" is flag P: takes no mail"},
    // XE's queue size and cost events.
    {kTimes + "Q=5000", "skipped: \"Q=5000\" is not a field it knows", ""},
    {kTimes + "Q", "skipped: \"Q\" is not a field it knows",
     "skipped: Q= must be followed by a number"},
    {kTimes + "!=10,20", "skipped: \"!=10,20\" is not a field it knows", ""},
    {kTimes + "B C !=10,20", "skipped: \"!=10,20\" is not a field it knows",
     "misread: != clears the flags \"BC\""},
    {kTimes + "!", "skipped: \"!\" is not a field it knows",
     "skipped: != must be numbers joined by commas"},
    {kTimes + "!=x", "skipped: \"!=x\" is not a field it knows",
     "skipped: != must be numbers joined by commas"},
    // Anything else refuses the event.
    {kTimes + "-5", "skipped: \"-5\" is not a field it knows"},
    {kTimes + "\x1b[2J", "skipped: \"\\x1B[2J\" is not a field it knows"},
    // Every finding of a line: the refusals first, then the misreadings.
    {"Event Fri 22:60 23:30 T=0,0",
     "skipped: the first number of T= must be 1 to 8 / misread: the start 22:60 is read as 23:00"},
    {"Event Weekdays 25:00 T=9,1 E2=-1 A=2000",
     "skipped: \"Weekdays\" is not one of its day names / "
     "skipped: the start time must lie in 0:00 to 24:00 / "
     "skipped: the first number of T= must be 1 to 8 / "
     "skipped: E2= must be followed by a level 0 or more / "
     "skipped: the wait A= must be a number 0 to 1800",
     "skipped: \"Weekdays\" is not one of its day names / "
     "skipped: the start time must lie in 0:00 to 24:00 / "
     "skipped: the first number of T= must be 1 to 8 / "
     "skipped: E2= must be followed by a level 0 or more / "
     "skipped: the wait A= must be a number 0 to 655"},
    {"Event All 22:60 E4=4,A E5=5,B",
     "misread: the start 22:60 is read as 23:00 / misread: E4's extension is read as \"A E\" / "
     "misread: no end time: it lasts until midnight"},
};
// clang-format on

TEST(EventReader, EachRuleOfEachReader) {
  // The numbers in the table follow from the width a value is kept in. The classic reader keeps an
  // errorlevel in 16 bits, so 70000 becomes 70000 - 65536 = 4464; XE keeps one byte, so it becomes
  // 112, the remainder after division by 256. In the same way XE turns 1000 into 232 and 256 into
  // 0, which means no exit.
  for (const LineCase& row : kLineCases) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Described(ReadEventLine(row.line)), row.classic) << "classic";
    // The marker is replaced by the classic text before the comparison, so a failure shows the
    // findings expected and not the word "same".
    const std::string xe = row.xe == kSame ? row.classic : row.xe;
    EXPECT_EQ(Described(ReadEventLine(row.line, MailerKind::kXe)), xe) << "XE";
  }
}

TEST(EventReader, WhatXeReadsFromItsOwnFields) {
  // The closing quote of the name is followed at once by the days, without a blank, and the fields
  // are ones the classic reader refuses or reads otherwise.
  const MailerEvent event =
      ReadEventLine("Event \"Night mail\"All 1:00 2:00 B H Y P=AB EF=300 Q=5000 Li>0 Lc<5",
                    MailerKind::kXe)
          .event;
  EXPECT_EQ(event.name, "Night mail");
  // P is a plain flag to XE, so the "=AB" after it is dropped and P=AB adds one letter. The flags
  // keep the order of the line.
  EXPECT_EQ(event.flags, "BHYP");
  EXPECT_TRUE(event.has_fax_level);
  // One byte is kept: 300 - 256 = 44, as with the numbered errorlevels.
  EXPECT_EQ(event.fax_level, 44);
  EXPECT_EQ(event.queue_size, 5000);
  // Li>0 and Lc<5 end up as one limit: the two cost letters together give T, the relation stays
  // that of the first field and the value is that of the second. The result, Lt>5, is what the
  // misreading in the table above reports.
  EXPECT_EQ(event.xe_cost_limit.cost, 'T');
  EXPECT_EQ(event.xe_cost_limit.relation, '>');
  EXPECT_EQ(event.xe_cost_limit.value, 5);
  EXPECT_TRUE(CanRun(event));

  const MailerEvent costs =
      ReadEventLine("Event All 0:00 24:00 B C !=10,20 D", MailerKind::kXe).event;
  EXPECT_TRUE(costs.cost_event);
  EXPECT_FALSE(CanRun(costs));
  EXPECT_EQ(costs.costs, (std::vector<long long>{10, 20}));
  // != clears the flags collected before it, here B and C, while D comes after it and stays. Where
  // it stands in the line therefore matters.
  EXPECT_EQ(costs.flags, "D");

  std::string numbers;
  // Writes 0 to 39, each with a comma after it, so the list is eight numbers too long and also
  // ends in a comma. The reader must keep 32 and say so once, without refusing the line.
  for (int i = 0; i < 40; ++i) numbers += std::to_string(i) + ",";
  const LineReading table = ReadEventLine(kTimes + "!=" + numbers, MailerKind::kXe);
  EXPECT_EQ(table.event.costs.size(), 32u);
  EXPECT_EQ(Described(table), "misread: != keeps only its first 32 numbers");

  const MailerEvent levels = ReadEventLine(kTimes + "E1=300 E4=256,PKT", MailerKind::kXe).event;
  ASSERT_EQ(levels.errorlevels.size(), 2u);
  EXPECT_EQ(levels.errorlevels[0].level, 44);
  // 256 leaves 0 in one byte. The errorlevel stays in the list with its extension all the same, so
  // code that uses the list has to expect a level of 0.
  EXPECT_EQ(levels.errorlevels[1].level, 0);
  EXPECT_EQ(levels.errorlevels[1].extension, "PKT");
}

TEST(EventReader, WhatIsReadFromTheFields) {
  const LineReading reading =
      ReadEventLine("Event Week|Sun 22:60 23:30 c D A=60 T=2,10 L>0 E1=50 E4=80,TIC");
  ASSERT_FALSE(reading.skipped);
  const MailerEvent& event = reading.event;
  // Week stands for Monday to Friday, and Sun adds a sixth day: six bits set, 0x3F. Saturday's bit
  // is not among them.
  EXPECT_EQ(event.days, 0x3F);
  // 22:60 is carried over to 23:00. The length below is counted from the time so read, 23:30 -
  // 23:00 = 30 minutes, and not from 22:00.
  EXPECT_EQ(event.start, 23 * 60);
  EXPECT_EQ(event.length, 30);
  // The line has a small c: flags are stored as capitals, whatever the case in the file.
  EXPECT_EQ(event.flags, "CD");
  EXPECT_TRUE(IsDynamic(event));
  EXPECT_FALSE(IsForced(event));
  EXPECT_EQ(event.wait, 60);
  EXPECT_EQ(event.connects, 2);
  EXPECT_EQ(event.attempts, 10);
  // The classic reader keeps its cost limit as the text of the field; the limit split into letter,
  // relation and value is asked for only where XE reads.
  EXPECT_EQ(event.cost_limit, "L>0");
  ASSERT_EQ(event.errorlevels.size(), 2u);
  // The list follows the line, and its index is not the errorlevel's number: entry 1 is E4, the
  // second one written.
  EXPECT_EQ(event.errorlevels[1].extension, "TIC");

  // With no end time and no fields, the defaults show: one hour, a wait of 120, 3 connects and
  // 10000 attempts. A change to one of them alters how each line that leaves the field out is
  // read.
  const MailerEvent defaults = ReadEventLine("Event All 10:00").event;
  EXPECT_EQ(defaults.length, 60);
  EXPECT_EQ(defaults.wait, 120);
  EXPECT_EQ(defaults.connects, 3);
  EXPECT_EQ(defaults.attempts, 10000);

  // The date follows the start time as month and then day, so 12,25 is the 25th of the twelfth
  // month.
  const MailerEvent dated = ReadEventLine("Event All 1:00,12,25 2:00").event;
  EXPECT_TRUE(dated.dated);
  EXPECT_EQ(dated.month, 12);
  EXPECT_EQ(dated.day, 25);
}

// Makes a line exactly as long as asked: a shorter one is filled up, a longer one is cut. The
// filler is B because it is a known flag and the rest of a flag's field is ignored, so the padding
// adds no finding of its own.
std::string Padded(std::string line, std::size_t length) {
  line.resize(length, 'B');
  return line;
}

TEST(EventReader, LinesOverTwoHundredFiftyFourCharacters) {
  const std::string head = "Event All 1:00 2:00 B";
  // 254 characters is the most the classic reader takes in one piece, so this length must raise
  // nothing and the next one must.
  EXPECT_TRUE(FindingsOfLineText(Padded(head, 254)).empty());
  // The line has 255 characters before E5=1 is added. The first 254 are kept, so the last B of the
  // padding is lost together with the field, which gives the quoted "BE5=1".
  const std::vector<Finding> cut = FindingsOfLineText(Padded(head, 255) + "E5=1");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].kind, FindingKind::kMisread);
  EXPECT_EQ(cut[0].reason, "lost after 254 characters: \"BE5=1\"");
  // The rest of a long line is read as a line of its own, here an event.
  const std::string line = Padded(head, 254) + "Event Sunday 1:00 2:00";
  const std::vector<EventFileLine> lines = ReadEventFileText(line + "\r\n");
  // One line of the file gives two readings, as the rest starts with Event just past the limit.
  // Both carry line number 1, so a number does not identify a single reading.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].number, 1);
  EXPECT_EQ(Described(lines[1].reading), "skipped: \"Sunday\" is not one of its day names");
}

TEST(EventReader, XeReadsALineWholeUpTo3071Characters) {
  const std::string head = "Event All 1:00 2:00 B";
  // The classic reader loses the C at column 255 and reads E1=99 as a line of its own.
  const std::string long_line = Padded(head, 254) + " C" + std::string(50, ' ') + "E1=99";
  EXPECT_TRUE(FindingsOfLineText(long_line, MailerKind::kXe).empty());
  // at(0) throws if no line was read, so the test fails with an error where [0] would read past an
  // empty list.
  const LineReading whole = ReadEventFileText(long_line, MailerKind::kXe).at(0).reading;
  EXPECT_EQ(whole.event.flags, "BC");
  EXPECT_EQ(whole.event.errorlevels.size(), 1u);
  // What lies beyond 3071 characters is dropped, not read as a line.
  const std::string longest = Padded(head, 3071) + "C Event All 2:00 3:00 D";
  const std::vector<EventFileLine> lines = ReadEventFileText(longest, MailerKind::kXe);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Described(lines[0].reading), "misread: lost after 3071 characters: \"C Event ...\"");
}

// A line of the file that is not listed in expected must give no reading at all, because the
// complete lists are compared. This is how the comments, the section lines and "Bink" are covered.
struct FileCase {
  std::string name;
  std::string bytes;
  // Line number and description of each line read: event lines, and lines that
  // only look like one.
  std::vector<std::pair<long, std::string>> expected;
  // Stands last and has a default, so that the rows for the classic reader can leave it out.
  MailerKind mailer = MailerKind::kClassic;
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
      {"lines that only look like event lines",
       "Evnet All 5:00 6:00\n Event All 1:00 2:00\nEvents All 1:00\nBink All 1:00\n\x1a"
       "Evnet All 5:00 6:00\n",
       {{1, "ignored: \"Evnet\" is not Event"},
        {2, "ignored: it starts with blanks"},
        {3, "ignored: \"Events\" is not Event"}}},
      {"XE: indented lines, comments, task numbers",
       "  Event All 1:00 2:00\r\n\t# Event All 1:00 2:00\r\n2 Event All 3:00 4:00\r\n"
       "[Common]\r\nEvnet All 5:00 6:00\r\n",
       {{1, ""}, {3, "restricted: read only by task 2"}, {5, "ignored: \"Evnet\" is not Event"}},
       MailerKind::kXe},
      {"XE: sections limit the lines below them",
       "Event All 0:00 1:00\n[%TASK%==3]\nEvent All 1:00 2:00\n; note\nEvent Sunday 2:00 3:00\n"
       "[Common]\nEvent All 3:00 4:00\n[ %task% == 4 ]\nEvent All 4:00 5:00\n"
       "1 Event All 5:00 6:00\n[True]\nEvent All 6:00 7:00\n[%DAY%==1]\nEvent All 7:00 8:00\n",
       {{1, ""},
        {3, "restricted: read only by task 3"},
        {5, "skipped: \"Sunday\" is not one of its day names / restricted: read only by task 3"},
        {7, ""},
        {9, "restricted: read only by task 4"},
        {10, "skipped: its task number and its section's differ"},
        {12, ""},
        {14, "restricted: read only when \"[%DAY%==1]\" holds"}},
       MailerKind::kXe},
      {"XE: task numbers of any length, as written",
       "[%TASK%==99999999999999999999999]\nEvent All 1:00 2:00\n"
       "099999999999999999999999 Event All 2:00 3:00\n"
       "99999999999999999999998 Event All 3:00 4:00\n[%TASK%==007]\n7 Event All 4:00 5:00\n"
       "[%TASK%==1" +
           std::string(40, '0') + "]\nEvent All 5:00 6:00\n",
       {{2, "restricted: read only by task 99999999999999999999999"},
        {3, "restricted: read only by task 99999999999999999999999"},
        {4, "skipped: its task number and its section's differ"},
        {6, "restricted: read only by task 7"},
        {8, "restricted: read only by a task of 41 digits"}},
       MailerKind::kXe},
      {"XE: a section line is nothing to the classic reader",
       "[%TASK%==3]\nEvent All 1:00 2:00\n",
       {{2, ""}}},
      {"XE: the 0x1A ends the file",
       "Event All 1:00 2:00\n\x1a\n  Event All 3:00 4:00\n",
       {{1, ""}, {3, "skipped: it follows a 0x1A byte, which ends the file"}},
       MailerKind::kXe},
  };
  for (const FileCase& file : cases) {
    SCOPED_TRACE(file.name);
    std::vector<std::pair<long, std::string>> got;
    for (const EventFileLine& line : ReadEventFileText(file.bytes, file.mailer))
      got.emplace_back(line.number, Described(line.reading));
    // Numbers and descriptions are compared together, so a line that is left out, given twice or
    // numbered wrongly fails the case.
    EXPECT_EQ(got, file.expected);
  }
}

TEST(EventReader, XeKeepsOnly255Events) {
  std::string file;
  for (int i = 0; i < 250; ++i) file += "Event All 1:00 2:00\n";
  // Together the file has 250 + 1 + 6 = 257 lines, of which 256 are good events. The refused one
  // takes up no place, so the limit is reached one line later than the line count suggests.
  file += "Event Sunday 1:00 2:00\n";  // refused: not kept
  for (int i = 0; i < 6; ++i) file += "Event All 1:00 2:00\n";
  const std::vector<EventFileLine> lines = ReadEventFileText(file, MailerKind::kXe);
  ASSERT_EQ(lines.size(), 257u);
  // Index 255 is the 256th line but the 255th good event, the last to be kept; the next one is the
  // first to be turned away.
  EXPECT_EQ(Described(lines[255].reading), "");
  EXPECT_EQ(Described(lines[256].reading), "skipped: the mailer keeps only its first 255 events");
  // The classic reader has no such limit: the same file's last line is read as written.
  EXPECT_EQ(Described(ReadEventFileText(file).back().reading), "");
}

// A caller that reads a large file in windows of whole lines gets what one
// reading of the whole file gives: the section above carries over.
TEST(EventReader, ACursorRefilledWindowByWindowReadsAsTheWholeFile) {
  // Seven lines, cut into windows of two. [Common] ends the second window and [%TASK%==5] the
  // third, so each takes effect only on a line of the following window. The file ends in a single
  // event, which makes a last window shorter than the others.
  const std::string file =
      "[%TASK%==2]\nEvent All 1:00 2:00\nEvnet All\n[Common]\nEvent Mon 1:00\n[%TASK%==5]\n"
      "Event All 1:00 2:00\n";
  for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
    std::vector<std::pair<long, std::string>> whole;
    for (const EventFileLine& line : ReadEventFileText(file, mailer))
      whole.emplace_back(line.number, Described(line.reading));
    std::vector<std::pair<long, std::string>> windowed;
    // Started on empty text and kept for all the windows: the section in force and the line number
    // live in the cursor. Starting a new one for each window would lose both.
    EventFileCursor cursor = StartEventFile({}, mailer);
    std::vector<EventFileLine> out;
    for (std::size_t start = 0; start < file.size();) {
      // Two lines a window.
      const auto after_line = [&file](std::size_t from) {
        // Gives the position just after the next line end. When there is none, find returns npos,
        // and taking the smaller value before adding 1 gives the file's size; adding 1 to npos
        // itself would wrap to 0, and the loop would start over.
        return std::min(file.find('\n', from), file.size() - 1) + 1;
      };
      const std::size_t end = after_line(after_line(start));
      // A refill sets the three members that belong to the window: its bytes, the position in them
      // and the place of the 0x1A, put at the window's end since this file has none. Everything
      // else must be left as the last window left it. The view points into the file's text, which
      // outlives the cursor.
      cursor.bytes = std::string_view(file).substr(start, end - start);
      cursor.pos = 0;
      cursor.marker = cursor.bytes.size();
      // One call can give several readings, as a long line does, so they arrive in a list. The
      // list must hold those of this call only: if older ones stayed in it, they would be added
      // again and the comparison would fail.
      while (ReadNextLine(cursor, out))
        for (const EventFileLine& line : out)
          windowed.emplace_back(line.number, Described(line.reading));
      start = end;
    }
    EXPECT_EQ(windowed, whole);
  }
}

// A cost event is a table of costs to XE: it never runs, so it neither keeps
// the events below it from running nor is kept from running itself.
TEST(EventReader, XeNeverRunsACostEvent) {
  const std::string file =
      "Event All 0:00 24:00 !=10,20\nEvent All 1:00 2:00 B\nEvent All 0:00 24:00\n"
      "Event All 3:00 4:00 !=5\n";
  const std::vector<EventFileLine> lines = ReadEventFileText(file, MailerKind::kXe);
  const std::vector<ReadEvent> events = EventsRead(lines);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].line_number, 2);
  EXPECT_EQ(events[1].line_number, 3);
  Coverage coverage;
  std::vector<std::vector<long>> shadowing;
  for (const EventFileLine& line : lines) {
    // The line is asked about before it is added itself; the other way round it would be found to
    // be covered by its own times.
    shadowing.push_back(ShadowingLines(coverage, line.reading.event));
    AddToCoverage(coverage, {line.number, line.reading.event});
  }
  EXPECT_EQ(shadowing, (std::vector<std::vector<long>>{{}, {}, {}, {}}));
}

TEST(EventReader, LinesOnlyXeReadsOrWrites) {
  // The rows with false hold the same characters where they are no field: Li> as the three
  // characters of an E4 extension, Li>0 in quotes, after a semicolon or on a line that is no event
  // line. EFX has no = and so is not the fax level.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"Event All 1:00 2:00 C Li>0 N", true},
      {"Event All 1:00 2:00 lt<13", true},
      {"Event All 1:00 2:00 Lc=0", true},
      {"Event \"Night\" All 1:00 2:00", true},
      {"  Event All 1:00 2:00 EF=5", true},
      {"2 Event All 1:00 2:00 !=10,20", true},
      {"[%TASK%==3]", true},
      {"  [Common]", true},
      {"Event All 1:00 2:00 C L>0 N Local", false},
      {"Event All 1:00 2:00 E1=5 E4=4,Li> EFX", false},
      {"Event All 1:00 2:00 \"Li>0\" B", false},
      {"Event All 1:00 2:00 ; Li>0", false},
      {"; Event All 1:00 2:00 Li>0", false},
      {"Bink All 1:00 2:00 Li>0", false},
      {"", false},
  };
  for (const auto& [line, xe] : cases) {
    SCOPED_TRACE(line);
    EXPECT_EQ(IsWrittenForXe(line), xe);
  }
  // One such line is enough, wherever it stands before a 0x1A. The next check has the same line
  // behind that byte, where it no longer counts.
  EXPECT_TRUE(LooksWrittenForXe("; schedule\r\nEvent All 1:00 2:00\r\nEvent Week 8:00 Li=0\r\n"));
  EXPECT_FALSE(LooksWrittenForXe("Event All 1:00 2:00\r\n\x1a\r\nEvent Week 8:00 Li=0\r\n"));
  EXPECT_FALSE(LooksWrittenForXe("Event All 1:00 2:00 L>0\n"));
}

TEST(EventReader, EveryNoteFitsEightyColumns) {
  std::vector<std::string> lines;
  for (const LineCase& row : kLineCases) lines.push_back(row.line);
  // Each of these bytes is shown as \x7F, four columns for one byte. Quoted text has to be
  // shortened by the width it is shown in; a limit on the bytes read would let the note grow far
  // too long.
  const std::string wide(200, '\x7f');
  lines.push_back("Event " + wide + " 1:00 2:00");
  lines.push_back("Event All " + wide);
  // Long numbers with leading zeros are quoted too, so a time as it was written can be much wider
  // than the time it stands for.
  lines.push_back("Event All -0000000001:0000000090 2:00");
  lines.push_back("Event All 0:0000000000000000000000090 2:00");
  lines.push_back(kTimes + "E9=4,\x01\x02\x03");
  lines.push_back(Padded(kTimes, 254) + wide);
  lines.push_back(kTimes + "Q" + wide);
  lines.push_back(Padded(kTimes, 3071) + wide);
  lines.push_back(kTimes + "E1=" + std::string(30, '9') + " Li=" + std::string(30, '9'));
  lines.push_back(kTimes + "%" + wide + "% %" + std::string(20, 'a') + "% P" + wide);
  lines.push_back(kTimes + "B !=" + std::string(300, '1') + " EF=99999 " + wide);
  lines.push_back(std::string(30, '9') + " Event All 1:00 2:00");
  for (const std::string& line : lines) {
    for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
      for (const Finding& finding : FindingsOfLineText(line, mailer)) {
        SCOPED_TRACE(line);
        // Misreadings have a limit of their own, so a new finding is measured against the one for
        // its kind.
        const std::size_t most =
            finding.kind == FindingKind::kMisread ? kMaxMisreadLength : kMaxReasonLength;
        EXPECT_LE(finding.reason.size(), most) << finding.reason;
      }
    }
    // The same lines also go through the notes given for a new line, with no existing events.
    // Those notes begin with "Note: ", which counts towards the 80 columns and leaves 74 for the
    // text.
    for (const std::string& note : MailerNotes(ReadNewLine(line), ExistingEvents{})) {
      SCOPED_TRACE(line);
      EXPECT_LE(note.size(), 80u) << note;
      EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
    }
  }
}

}  // namespace
}  // namespace skedwiz

namespace skedwiz {
namespace {

// A file too large to be read for its events is looked through a piece at a
// time for its 0x1A: the line it is on, counted over the pieces' seams, and
// whether one stands among the last 128 bytes, as in the whole bytes.
TEST(ExistingEvents, AFarEndOfFileByteIsFoundAcrossThePiecesOfALargeFile) {
  // 1,572,864 bytes: more than one read may return and no more than two can, which is what the
  // count of reads at the end relies on.
  const std::size_t size = (std::size_t{3} << 20) / 2;  // one and a half MiB
  const std::size_t seam = kLargestFileRead;            // where the second piece begins
  struct Case {
    const char* what;
    std::vector<std::size_t> markers;  // where 0x1A bytes stand
    std::optional<long> marker_line;
    bool marker_in_tail;
  };
  // A line end every 64 bytes: byte n is on line n / 64 + 1.
  const std::vector<Case> cases = {
      {"none", {}, std::nullopt, false},
      {"the last byte of the first piece",
       {seam - 1},
       static_cast<long>((seam - 1) / 64 + 1),
       false},
      {"the first byte of the second piece", {seam}, static_cast<long>(seam / 64 + 1), false},
      {"one far and one in the tail", {1000, size - 10}, 1000 / 64 + 1, true},
      {"only in the tail", {size - 100}, std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes(size, ';');
    for (std::size_t at = 63; at < size; at += 64) bytes[at] = '\n';
    // The marker may replace a line end. That does not change its own line number, which depends
    // only on the line ends before it.
    for (const std::size_t at : c.markers) bytes[at] = kEndOfFileMarker;
    int reads = 0;
    // Plays the part of the file: substr returns fewer bytes than asked for at the end, as a read
    // does. The calls are counted, and each request is held to the largest size allowed.
    const ReadFilePiece read = [&](std::uint64_t offset, std::size_t most) {
      ++reads;
      EXPECT_LE(most, kLargestFileRead);
      return std::optional<std::string>(bytes.substr(static_cast<std::size_t>(offset), most));
    };
    const ExistingEvents existing = ReadExistingEvents(read, bytes.size());
    // The events of so large a file are not read, so known stays false and only the two answers
    // about the 0x1A can be used.
    EXPECT_FALSE(existing.known);
    EXPECT_EQ(existing.marker_line, c.marker_line);
    EXPECT_EQ(existing.marker_in_tail, c.marker_in_tail);
    // Two pieces cover the file, so the tail has to be judged from the bytes already read; a
    // separate read for the last 128 bytes would make three.
    EXPECT_EQ(reads, 2);
  }
}

}  // namespace
}  // namespace skedwiz
