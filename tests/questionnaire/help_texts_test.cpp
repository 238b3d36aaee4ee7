// The F1 help: a text for every question, for both mailers, that fits the
// prompt window's width and holds nothing a terminal would act on; and the
// event line read in plain words.
#include "questionnaire/help_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace skedwiz {
namespace {

constexpr std::size_t kScreenWidth = 80;

// A topic with the levels it is asked for.
struct Asked {
  // Topics without a tag number use level 0 for both ends, which still gives them one pass through
  // the loop over levels.
  HelpTopic topic;
  int first_level;
  int last_level;
};

// The list is kept by hand and nothing ties it to the enum: a topic that is not entered here is
// left out of the check on length and plain text. Extensions start at 4 because tags 1 to 3 have
// none.
const std::vector<Asked> kEveryQuestion = {
    {HelpTopic::kFolder, 0, 0},          {HelpTopic::kDays, 0, 0},
    {HelpTopic::kStartTime, 0, 0},       {HelpTopic::kEndTime, 0, 0},
    {HelpTopic::kCrashMail, 0, 0},       {HelpTopic::kIgnoreCmFlag, 0, 0},
    {HelpTopic::kLongDistance, 0, 0},    {HelpTopic::kWait, 0, 0},
    {HelpTopic::kAttempts, 0, 0},        {HelpTopic::kDynamic, 0, 0},
    {HelpTopic::kForceCall, 0, 0},       {HelpTopic::kReceiveOnly, 0, 0},
    {HelpTopic::kInboundRequests, 0, 0}, {HelpTopic::kHumanCallers, 0, 0},
    {HelpTopic::kForced, 0, 0},          {HelpTopic::kLevelCount, 0, 0},
    {HelpTopic::kLevel, 1, 9},           {HelpTopic::kExtension, 4, 9},
    {HelpTopic::kWrite, 0, 0},           {HelpTopic::kAddAnother, 0, 0},
};

// Printable ASCII only: no control byte, no escape, no stray byte.
bool IsPlainText(const std::string& line) {
  // Bytes from 0x80 up are caught whether char is signed or not: 0xC3 is -61 as a signed char and
  // fails the first comparison, and 195 as an unsigned one and fails the second. An empty line
  // passes.
  for (const char c : line)
    if (c < 0x20 || c > 0x7E) return false;
  return true;
}

// Uses EXPECT and not ASSERT, so that one run reports each line that breaks a rule. A line of
// exactly 80 characters still fits. An empty list passes without a check, so a test that needs at
// least one line has to ask for that itself.
void ExpectFitsTheScreen(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    EXPECT_LE(line.size(), kScreenWidth) << line;
    EXPECT_TRUE(IsPlainText(line)) << line;
    EXPECT_FALSE(line.empty()) << "an empty help line";
    EXPECT_NE(line.back(), ' ') << line;
  }
}

// The line break stays in the text, so a phrase that is wrapped over two help lines will not be
// found in it. Rewrapping a help text can therefore fail a fact whose words are all still there.
std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(HelpLines, EveryQuestionHasAShortPlainTextForBothMailers) {
  for (const MailerKind mailer : {MailerKind::kClassic, MailerKind::kXe}) {
    for (const Asked& asked : kEveryQuestion) {
      for (int level = asked.first_level; level <= asked.last_level; ++level) {
        // Names the pass in any failure below, including those reported inside
        // ExpectFitsTheScreen, which knows only the line. The topic shows as its enum number, and
        // the trace ends with each pass of the loop.
        SCOPED_TRACE("topic " + std::to_string(static_cast<int>(asked.topic)) + " level " +
                     std::to_string(level) + (mailer == MailerKind::kXe ? " xe" : " classic"));
        const std::vector<std::string> lines = HelpLines(asked.topic, level, mailer);
        EXPECT_FALSE(lines.empty());
        // Room for the question under it in the sixteen rows of the prompt window.
        EXPECT_LE(lines.size(), 6u);
        ExpectFitsTheScreen(lines);
      }
    }
  }
}

// The facts an operator most needs at each question, told where it is asked.
struct HelpCase {
  // Shown through PrintTo only. The tests themselves are numbered, because this suite is
  // instantiated without a name function, so the text may hold spaces and signs such as "#CM".
  const char* what;
  HelpTopic topic;
  int level;
  MailerKind mailer;
  // Pieces of text that must each stand somewhere in the help, matched with case and in any order.
  // The rest of the wording is free to change.
  std::vector<std::string> facts;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
  *os << c.what;
}

class HelpFacts : public ::testing::TestWithParam<HelpCase> {};

// Checks each fact on its own and prints the whole help text beside the missing one, so several
// lost facts show in one run.
TEST_P(HelpFacts, AreSaidInTheHelpOfTheirQuestion) {
  const std::string text = Joined(HelpLines(GetParam().topic, GetParam().level, GetParam().mailer));
  for (const std::string& fact : GetParam().facts)
    EXPECT_NE(text.find(fact), std::string::npos) << fact << " not in\n" << text;
}

constexpr MailerKind kClassic = MailerKind::kClassic;
constexpr MailerKind kXe = MailerKind::kXe;

// Most topics are checked for the classic mailer; XE gets cases of its own where its help differs:
// Li in place of L for long distance, 655 in place of 1800 for the wait, and a level kept in one
// byte, where 300 becomes 300 - 256 = 44. E12 lies outside the levels 1 to 9 of the list above, so
// the text for a tag that is never read is checked only here.
INSTANTIATE_TEST_SUITE_P(
    Questions, HelpFacts,
    ::testing::Values(
        HelpCase{"days",
                 HelpTopic::kDays,
                 0,
                 kClassic,
                 {"All", "Week (Monday to Friday)", "WkEnd", "(Saturday and Sunday)",
                  "Sun Mon Tue Wed Thu Fri Sat", "Tue|Thu", "goes last"}},
        HelpCase{"start",
                 HelpTopic::kStartTime,
                 0,
                 kClassic,
                 {"H:MM", "24-hour", "0:00 to 24:00", "No event runs past midnight"}},
        HelpCase{"end",
                 HelpTopic::kEndTime,
                 0,
                 kClassic,
                 {"at most 24:00", "23:00 to 24:00 and 0:00", "one hour"}},
        HelpCase{"crash mail", HelpTopic::kCrashMail, 0, kClassic, {"writes C", "crash"}},
        HelpCase{"#CM", HelpTopic::kIgnoreCmFlag, 0, kClassic, {"writes M", "#CM"}},
        HelpCase{"long distance",
                 HelpTopic::kLongDistance,
                 0,
                 kClassic,
                 {"writes L>0", "writes L=0", "at least 1", "cost 0"}},
        HelpCase{"long distance for XE",
                 HelpTopic::kLongDistance,
                 0,
                 kXe,
                 {"writes Li>0", "writes Li=0"}},
        HelpCase{"wait", HelpTopic::kWait, 0, kClassic, {"120", "1800"}},
        HelpCase{"wait for XE", HelpTopic::kWait, 0, kXe, {"120", "655"}},
        HelpCase{"tries",
                 HelpTopic::kAttempts,
                 0,
                 kClassic,
                 {"T=2,10", "connected but failed", "1 to 8"}},
        HelpCase{"dynamic",
                 HelpTopic::kDynamic,
                 0,
                 kClassic,
                 {"writes D", "no more mail", "never ends early"}},
        HelpCase{"force call",
                 HelpTopic::kForceCall,
                 0,
                 kClassic,
                 {"Only n means no", "n writes X", "file", "requests of its own"}},
        HelpCase{"receive only",
                 HelpTopic::kReceiveOnly,
                 0,
                 kClassic,
                 {"writes R", "no outgoing calls"}},
        HelpCase{
            "inbound requests", HelpTopic::kInboundRequests, 0, kClassic, {"writes N", "refuses"}},
        HelpCase{
            "human callers", HelpTopic::kHumanCallers, 0, kClassic, {"writes B", "turned away"}},
        HelpCase{"forced",
                 HelpTopic::kForced,
                 0,
                 kClassic,
                 {"writes F", "late, once that day", "no event above it holds"}},
        HelpCase{"count", HelpTopic::kLevelCount, 0, kClassic, {"E1 to E9", "exit status"}},
        HelpCase{"E1",
                 HelpTopic::kLevel,
                 1,
                 kClassic,
                 {"when the event starts", "0 means no exit", "batch file", "low 8 bits"}},
        HelpCase{"E1 for XE", HelpTopic::kLevel, 1, kXe, {"one byte", "300 is 44"}},
        HelpCase{"E2", HelpTopic::kLevel, 2, kClassic, {"mail", "received"}},
        HelpCase{"E3", HelpTopic::kLevel, 3, kClassic, {"compressed mail"}},
        HelpCase{"E7", HelpTopic::kLevel, 7, kClassic, {"E7:", "extension"}},
        HelpCase{"E12, which the mailer never reads",
                 HelpTopic::kLevel,
                 12,
                 kClassic,
                 {"E1 to E9 only", "skips"}},
        HelpCase{"E7's extension",
                 HelpTopic::kExtension,
                 7,
                 kClassic,
                 {"E7's level", "E7=80,TIC", "3 characters"}},
        HelpCase{"write", HelpTopic::kWrite, 0, kClassic, {"binkley.evt"}},
        HelpCase{"add another", HelpTopic::kAddAnother, 0, kClassic, {"another event"}}));

// The line at the write question, read in plain words.
struct ReadingCase {
  const char* what;
  // The letters in the line choose the sentences. In "C M L=0 N F A=60 T=3,10 X", C gives crash
  // mail only, M "#CM or not", L=0 cost 0, A=60 the 60 seconds and T=3,10 the 3 failed connects
  // and 10 unanswered calls. N refuses the callers' requests, X sends none of its own and F makes
  // the event forced. Where A and T are missing, the readings tell 120 seconds, 3 connects and
  // 10000 calls.
  std::string line;
  // The same text can mean different things to the two readers. "L>0" is cost 1 or more for the
  // classic mailer, while XE refuses the line; "Li>0" is cost 1 or more for XE but cost 0 for the
  // classic one. E1=300 is told as 44 for XE, and as 300 with a note on the 44 a batch file sees
  // for the classic mailer.
  MailerKind mailer;
  // The whole reading, one element for each screen line. A sentence too long for one line goes on
  // in the next element, which starts with two spaces. A line that the mailer refuses or does not
  // take for an event has a single sentence and nothing else.
  std::vector<std::string> expected;
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
  *os << c.what;
}

// Instantiated twice below, so the two prefixes AWeek and ByMailer have to differ; they keep the
// names of the tests apart.
class PlainReadings : public ::testing::TestWithParam<ReadingCase> {};

// Compares the full list, so the order of the sentences, the places where they wrap and the indent
// are all fixed. A changed word early in a sentence can move the breaks after it, and then the
// table has to follow. The width check also holds the expected lines of the table to the limit
// once the two lists agree.
TEST_P(PlainReadings, TellTheEventAsTheMailerRunsIt) {
  const std::vector<std::string> lines = PlainReading(GetParam().line, GetParam().mailer);
  EXPECT_EQ(lines, GetParam().expected);
  ExpectFitsTheScreen(lines);
}

// A week of five events: a daily mail hour, a night run for a tosser, weekend
// callers, a maintenance exit and a catch-all.
INSTANTIATE_TEST_SUITE_P(
    AWeek, PlainReadings,
    ::testing::Values(
        ReadingCase{
            "mail hour",
            "Event All 9:00 10:00 C M L=0 N   F  A=60  T=3,10 X  E1=0 E2=60 E3=70",
            kClassic,
            {"Every day, from 9:00 to 10:00.",
             "Calls out with crash mail only, to nodes of cost 0 (local), #CM or not, about",
             "  every 60 seconds; it gives a node up after 3 failed connects or 10 calls with",
             "  no answer.",
             "Forced: started late, once that day, if events above it held its window.",
             "File requests: it sends none of its own, and refuses those of callers.",
             "Human callers: turned away; the event is for mail only.", "E1=0: no exit.",
             "E2=60: after a session that received mail, it exits with 60.",
             "E3=70: after a session that received compressed mail, it exits with 70.",
             "After a session E3 is looked at first, then E4 ... E9, then E2."}},
        ReadingCase{
            "night run",
            "Event Week 2:00 4:00 C  L>0 N    D   T=2,10 X  E1=0 E2=60 E3=70 E4=80,TIC",
            kClassic,
            {"Monday to Friday, from 2:00 to 4:00.",
             "Calls out with crash mail only, to nodes of cost 1 or more (long distance) that",
             "  are marked #CM, about every 120 seconds; it gives a node up after 2 failed",
             "  connects or 10 calls with no answer.",
             "Dynamic: it ends when no mail is left to send; events below take the rest.",
             "File requests: it sends none of its own, and refuses those of callers.",
             "Human callers: turned away; the event is for mail only.", "E1=0: no exit.",
             "E2=60: after a session that received mail, it exits with 60.",
             "E3=70: after a session that received compressed mail, it exits with 70.",
             "E4=80,TIC: after a session that received a .TIC file, it exits with 80.",
             "After a session E3 is looked at first, then E4 ... E9, then E2."}},
        ReadingCase{
            "weekend callers",
            "Event Sat|Sun 12:00 18:00     R B        E1=0 E2=60 E3=70",
            kClassic,
            {"Saturday and Sunday, from 12:00 to 18:00.",
             "Calls: none. It answers calls, and a node that calls gets the mail waiting for",
             "  it.", "File requests: it sends its own, and answers those of callers.",
             "Human callers: let through to the bulletin board.", "E1=0: no exit.",
             "E2=60: after a session that received mail, it exits with 60.",
             "E3=70: after a session that received compressed mail, it exits with 70.",
             "After a session E3 is looked at first, then E4 ... E9, then E2."}},
        ReadingCase{
            "maintenance",
            "Event All 4:30 4:30    N   F       E1=99",
            kClassic,
            {"Every day, at 4:30, for that one minute (start and end the same).",
             "Calls out with all its mail, to nodes of any cost that are marked #CM, about",
             "  every 120 seconds; it gives a node up after 3 failed connects or 10000 calls",
             "  with no answer.",
             "Forced: started late, once that day, if events above it held its window.",
             "File requests: it sends its own, and refuses those of callers.",
             "Human callers: turned away; the event is for mail only.",
             "E1=99: when the event starts, it exits with 99 (once that day)."}},
        ReadingCase{
            "catch-all",
            "Event All 0:00 24:00      B        E1=0 E2=60 E3=70",
            kClassic,
            {"Every day, the whole day, from 0:00 to 24:00.",
             "Calls out with all its mail, to nodes of any cost that are marked #CM, about",
             "  every 120 seconds; it gives a node up after 3 failed connects or 10000 calls",
             "  with no answer.", "File requests: it sends its own, and answers those of callers.",
             "Human callers: let through to the bulletin board.", "E1=0: no exit.",
             "E2=60: after a session that received mail, it exits with 60.",
             "E3=70: after a session that received compressed mail, it exits with 70.",
             "After a session E3 is looked at first, then E4 ... E9, then E2."}}));

// Where the readers differ, the reading follows the mailer the run writes for.
INSTANTIATE_TEST_SUITE_P(
    ByMailer, PlainReadings,
    ::testing::Values(
        ReadingCase{"the classic L>0 refused by XE",
                    "Event Week 2:00 4:00 C  L>0 N    D   T=2,10 X  E1=0",
                    kXe,
                    {"The mailer refuses this line: it never runs this event."}},
        ReadingCase{
            "XE's Li>0 read as cost 0 by the classic reader",
            "Event Week 2:00 4:00 C  Li>0 N    D   T=2,10 X",
            kClassic,
            {"Monday to Friday, from 2:00 to 4:00.",
             "Calls out with crash mail only, to nodes of cost 0 (local) that are marked #CM,",
             "  about every 120 seconds; it gives a node up after 2 failed connects or 10",
             "  calls with no answer.",
             "Dynamic: it ends when no mail is left to send; events below take the rest.",
             "File requests: it sends none of its own, and refuses those of callers.",
             "Human callers: turned away; the event is for mail only.",
             "No errorlevel: the mailer does not exit for this event."}},
        ReadingCase{
            "XE's Li>0 and a level kept in one byte",
            "Event Tue|Thu 22:00 23:30 C M Li>0 N  B F D A=60  T=2,10 X  E1=300",
            kXe,
            {"Tuesday and Thursday, from 22:00 to 23:30.",
             "Calls out with crash mail only, to nodes of cost 1 or more (long distance), #CM",
             "  or not, about every 60 seconds; it gives a node up after 2 failed connects or",
             "  10 calls with no answer.",
             "Dynamic: it ends when no mail is left to send; events below take the rest.",
             "Forced: started late, once that day, if events above it held its window.",
             "File requests: it sends none of its own, and refuses those of callers.",
             "Human callers: let through to the bulletin board.",
             "E1=44: when the event starts, it exits with 44 (once that day)."}},
        ReadingCase{
            "a level above 255 for the classic reader",
            "Event All 4:30 4:30    N           E1=300",
            kClassic,
            {"Every day, at 4:30, for that one minute (start and end the same).",
             "Calls out with all its mail, to nodes of any cost that are marked #CM, about",
             "  every 120 seconds; it gives a node up after 3 failed connects or 10000 calls",
             "  with no answer.", "File requests: it sends its own, and refuses those of callers.",
             "Human callers: turned away; the event is for mail only.",
             "E1=300: when the event starts, it exits with 300 (once that day); a DOS or Unix",
             "  batch file sees 44."}},
        ReadingCase{
            "a dynamic receive-only event",
            "Event WkEnd 1:00 5:00     R B D",
            kClassic,
            {"Saturday and Sunday, from 1:00 to 5:00.",
             "Calls: none. It answers calls, and a node that calls gets the mail waiting for",
             "  it.", "Dynamic, but receive only: it never ends early.",
             "File requests: it sends its own, and answers those of callers.",
             "Human callers: let through to the bulletin board.",
             "No errorlevel: the mailer does not exit for this event."}},
        ReadingCase{"a day name the mailer does not know",
                    "Event Sunday 9:00 10:00     R B",
                    kClassic,
                    {"The mailer refuses this line: it never runs this event."}},
        ReadingCase{"an indented line only XE reads",
                    "  Event All 9:00 10:00     R B",
                    kClassic,
                    {"The mailer does not take this line for an event line."}}));

// The first sentence of a reading: the days and times in words.
std::string FirstSentence(const std::vector<std::string>& lines) {
  // A reading without lines gives an empty sentence, which fails the comparison in the test,
  // whereas front() on an empty list would be undefined.
  std::string sentence = lines.empty() ? "" : lines.front();
  // Calling rfind with position 0 looks only at the start of the line, so this asks whether the
  // line begins with two spaces, the mark of a continued sentence. The first line without them
  // ends the loop. The indent is cut off and one space stands in for the line break. The sentence
  // for "24:00 24:00" has 81 characters, one more than a row holds, yet the table can give it in
  // one piece.
  for (std::size_t i = 1; i < lines.size() && lines[i].rfind("  ", 0) == 0; ++i)
    sentence += " " + lines[i].substr(2);
  return sentence;
}

// The expected text is the sentence joined back together, so these cases do not depend on where
// the reading wraps.
struct WhenCase {
  const char* line;
  const char* expected;
};

// In the rows the prompt window leaves it, a reading that a line for each
// level would make too long tells the levels together, in the order the
// mailer looks at them; what comes before them stays as it is.
TEST(PlainReadingInRows, TellsTheLevelsTogetherWhereALineEachWouldNotFit) {
  // All nine levels are set, so that a line for each takes more rows than there are. E3 is 0 and
  // E9 is above 255 to bring both special wordings into the shortened text.
  const std::string line =
      "Event Tue|Thu 22:00 23:30 C M L>0   B F D A=60  T=2,10 X  E1=1 E2=2 E3=0 E4=4,TIC "
      "E5=5,PKT E6=6,ARC E7=7,MO1 E8=8,ZIP E9=300,FAX";
  constexpr std::size_t kRows = 15;
  const std::vector<std::string> roomy = PlainReading(line, kClassic);
  // Guards the sense of the test: if the full reading already fitted in the rows, nothing would
  // have to be shortened and the checks below would show nothing.
  ASSERT_GT(roomy.size(), kRows);
  // The limit counts as still fitting, so a reading given exactly as many rows as it needs comes
  // back unchanged.
  EXPECT_EQ(PlainReading(line, kClassic, roomy.size()), roomy);
  const std::vector<std::string> fitted = PlainReading(line, kClassic, kRows);
  ExpectFitsTheScreen(fitted);
  ASSERT_LE(fitted.size(), kRows);
  // Counts screen lines, not sentences: one for days and times, three for the wrapped sentence on
  // calls, and one each for dynamic, forced, file requests and human callers. A change in wording
  // that adds or removes a break there has to change this number. It is signed because it is added
  // to iterators.
  constexpr std::ptrdiff_t kBeforeTheLevels = 8;
  EXPECT_EQ(std::vector<std::string>(fitted.begin(), fitted.begin() + kBeforeTheLevels),
            std::vector<std::string>(roomy.begin(), roomy.begin() + kBeforeTheLevels));
  // E1 keeps its own line because it acts at the start of the event and not after a session. The
  // others follow the order in which the mailer looks at them, E3, then E4 to E9, then E2, which
  // is why E2 comes last as "else with 2". E3=0 causes no exit, so it drops out of that sentence
  // and is told on its own at the end. The 44 is 300 - 256.
  EXPECT_EQ(
      std::vector<std::string>(fitted.begin() + kBeforeTheLevels, fitted.end()),
      (std::vector<std::string>{
          "E1=1: when the event starts, it exits with 1 (once that day).",
          "After a session it exits with 4 for a .TIC file, 5 for a .PKT file, 6 for a .ARC",
          "  file, 7 for a .MO1 file, 8 for a .ZIP file or 300 (a DOS or Unix batch file",
          "  sees 44) for a .FAX file, else with 2 if mail was received.", "E3=0: no exit."}));
}

TEST(PlainReading, TellsTheDaysAndTimesInWords) {
  // Neighbouring days are told as a range from three days on, even across the end of the week:
  // Fri|Sat|Sun|Mon is "Friday to Monday". Two days are joined with "and" in an order that starts
  // on Monday, so Sun|Mon gives "Monday and Sunday". A missing end is the start plus one hour, cut
  // at midnight: 22:00 ends at 23:00, but 23:30 ends at 24:00. Minutes carry over, so 22:60 is 22
  // * 60 + 60 = 1380 minutes, or 23:00. In "10:30,12,24" the month comes before the day.
  const std::vector<WhenCase> cases = {
      {"Event Tue|Thu 22:00 23:30", "Tuesday and Thursday, from 22:00 to 23:30."},
      {"Event Mon|Wed|Fri 8:00 9:15", "Monday, Wednesday and Friday, from 8:00 to 9:15."},
      {"Event Week|Sat 8:00 9:00", "Monday to Saturday, from 8:00 to 9:00."},
      {"Event Fri|Sat|Sun|Mon 8:00 9:00", "Friday to Monday, from 8:00 to 9:00."},
      {"Event Sun|Mon 8:00 9:00", "Monday and Sunday, from 8:00 to 9:00."},
      {"Event sat|sun 8:00 9:00", "Saturday and Sunday, from 8:00 to 9:00."},
      {"Event Tue 22:00", "Tuesday, from 22:00 to 23:00: with no end time, one hour."},
      {"Event All 23:30",
       "Every day, from 23:30: with no end time up to midnight, where every event stops."},
      {"Event Tue 10:30,12,24 11:00", "Tuesday, only on day 24 of month 12, from 10:30 to 11:00."},
      {"Event All 22:60 24:00", "Every day, from 23:00 to 24:00."},
      {"Event All 24:00 24:00",
       "Every day, at 24:00, a minute that never comes: the mailer never runs this event."},
  };
  // Printing the input line tells the cases apart, since they all run inside one test.
  for (const WhenCase& c : cases)
    EXPECT_EQ(FirstSentence(PlainReading(c.line, kClassic)), c.expected) << c.line;
}

// Whatever a line holds, its reading fits the screen and shows no raw byte.
TEST(PlainReading, FitsTheScreenWhateverTheLineHolds) {
  // Each line strains the reading in its own way: extensions that hold an escape sequence, bytes
  // outside ASCII, four letters or nothing at all, a long quoted name, unusual cost conditions,
  // and a run of 300 letters without a space to wrap at.
  const std::vector<std::string> lines = {
      "Event All 1:00 2:00 R B E1=1 E2=2 E3=3 E4=4,A E5=5,B E6=6,\x1b[2J E7=7,TICK E8=8,"
      "\xc3\xa9t E9=9,",
      "Event \"A name of forty-eight characters, kept to 31 of them\" All 1:00 H P Y Q=5 K S "
      "$ EF=3",
      "Event All 1:00 2:00 C Lc<13",
      "Event All 1:00 2:00 C Lt>70000",
      "Event All 1:00 2:00 B !=10,20",
      std::string("Event All 1:00 2:00 ") + std::string(300, 'B'),
  };
  // The wording is left open here. For both mailers the test asks only that there is a reading and
  // that it keeps to the width and to printable characters, so a new odd line can be added without
  // working out its text.
  for (const std::string& line : lines)
    for (const MailerKind mailer : {kClassic, kXe}) {
      // ExpectFitsTheScreen reports only the line of the reading that failed, so the trace adds
      // the input it came from.
      SCOPED_TRACE(line);
      const std::vector<std::string> reading = PlainReading(line, mailer);
      EXPECT_FALSE(reading.empty());
      ExpectFitsTheScreen(reading);
    }
}

}  // namespace
}  // namespace skedwiz
