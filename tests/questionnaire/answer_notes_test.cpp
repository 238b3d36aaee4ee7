// The notes right after an answer, answer by answer: what each answer the
// mailer would skip or misread, or that counts otherwise than it reads, is
// told, and the answers read as meant get none.
#include "questionnaire/answer_notes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace skedwiz {
namespace {

// One answer and what the notes function makes of it. The call stands in the case list itself, so
// it has already run when a test body starts, and the body only compares two finished lists.
struct NotesCase {
  const char* what;
  Notes notes;     // what the answer gets
  Notes expected;  // what it should get
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NotesCase. Without it a failure would not show the case by its name.
void PrintTo(const NotesCase& c, std::ostream* os) {
  *os << c.what;
}

class AnswerNotes : public ::testing::TestWithParam<NotesCase> {};

TEST_P(AnswerNotes, AreTheOnesTheMailerGivesReasonFor) {
  // Whole lists are compared, so a missing, extra or reordered note fails, and {} demands that
  // there be none.
  EXPECT_EQ(GetParam().notes, GetParam().expected);
  for (const std::string& note : GetParam().notes) {
    // With a start position of 0, rfind can match only at the front, so this is a starts-with
    // test: the words further in would give npos.
    EXPECT_EQ(note.rfind("Note: ", 0), 0u) << note;
    // size() counts bytes, so a character of two bytes uses up two of the 80. kDayNames takes
    // exactly 80 and leaves no room for another word.
    EXPECT_LE(note.size(), 80u) << note;
  }
}

// Closes the notes about a misnamed, misjoined or missing day, and comes once however many names
// were wrong.
const std::string kDayNames =
    "Note: the day names are Sun Mon Tue Wed Thu Fri Sat Week WkEnd All, joined by |.";
// Follows a time that cannot be read at all. A time that is read but lies outside the range gets a
// single note that names the range itself, as 25:00 shows.
const std::string kTimeForm = "Note: a time is hours:minutes, 0:00 to 24:00.";

// The kind of question decides how an odd answer counts. At most questions here only y is yes, so
// yes and nope count as no and are told so, while a plain no needs no note. kForceCall turns this
// round: only n is no, so there the word no gets the note. The write and add-another questions add
// a second note with the consequence. The long answer shows 32 of its 100 characters and three
// dots, which brings the note to exactly 80 bytes.
INSTANTIATE_TEST_SUITE_P(
    YesNo, AnswerNotes,
    ::testing::Values(
        NotesCase{"y", YesNoNotes(YesNoQuestion::kFlag, "y"), {}},
        NotesCase{"Y", YesNoNotes(YesNoQuestion::kFlag, "Y"), {}},
        NotesCase{"n", YesNoNotes(YesNoQuestion::kFlag, "n"), {}},
        NotesCase{"nothing", YesNoNotes(YesNoQuestion::kFlag, ""), {}},
        NotesCase{"yes",
                  YesNoNotes(YesNoQuestion::kFlag, "yes"),
                  {"Note: \"yes\" counts as no here; only y means yes."}},
        NotesCase{"no, where it counts as no", YesNoNotes(YesNoQuestion::kFlag, "no"), {}},
        NotesCase{"No", YesNoNotes(YesNoQuestion::kFlag, "No"), {}},
        NotesCase{"NO at the write question", YesNoNotes(YesNoQuestion::kWrite, "NO"), {}},
        NotesCase{
            "no at the add-another question", YesNoNotes(YesNoQuestion::kAddAnother, "no"), {}},
        NotesCase{"nope",
                  YesNoNotes(YesNoQuestion::kFlag, "nope"),
                  {"Note: \"nope\" counts as no here; only y means yes."}},
        NotesCase{"quoted y with a blank",
                  YesNoNotes(YesNoQuestion::kFlag, " y"),
                  {"Note: \" y\" counts as no here; only y means yes."}},
        NotesCase{"no at the force-call question",
                  YesNoNotes(YesNoQuestion::kForceCall, "no"),
                  {"Note: \"no\" counts as yes here; only n means no."}},
        NotesCase{"N at the force-call question", YesNoNotes(YesNoQuestion::kForceCall, "N"), {}},
        NotesCase{
            "yes at the write question",
            YesNoNotes(YesNoQuestion::kWrite, "yes"),
            {"Note: \"yes\" counts as no here; only y means yes.", "Note: nothing was written."}},
        NotesCase{"yes at the add-another question",
                  YesNoNotes(YesNoQuestion::kAddAnother, "yes"),
                  {"Note: \"yes\" counts as no here; only y means yes.",
                   "Note: no other event follows."}},
        NotesCase{
            "a long answer is cut to fit",
            YesNoNotes(YesNoQuestion::kFlag, std::string(100, 'x')),
            {"Note: \"" + std::string(32, 'x') + "...\" counts as no here; only y means yes."}}));

// Lower case, a bar at the end and names with no bar between them pass, but a leading or doubled
// bar does not. Each unknown name has a note of its own, in the order typed, and the list of valid
// names comes once after them. Weekdays is quoted whole although it begins with the valid name
// Week. Tue Thu gets no list, since both names are good and the trouble is only that Thu lands in
// the next field.
INSTANTIATE_TEST_SUITE_P(
    Days, AnswerNotes,
    ::testing::Values(
        NotesCase{"one name", DaysNotes("Tue|Thu"), {}},
        NotesCase{"lower case and a trailing bar", DaysNotes("mon|wed|fri|"), {}},
        NotesCase{"names run together", DaysNotes("SunMon"), {}},
        NotesCase{
            "a long name",
            DaysNotes("Weekdays"),
            {"Note: the mailer skips this event: \"Weekdays\" is not a day name.", kDayNames}},
        NotesCase{"every unknown name",
                  DaysNotes("Sunday|Tue|Weekend"),
                  {"Note: the mailer skips this event: \"Sunday\" is not a day name.",
                   "Note: the mailer skips this event: \"Weekend\" is not a day name.", kDayNames}},
        NotesCase{"two bars",
                  DaysNotes("Mon||Tue"),
                  {"Note: the mailer skips this event: a | must stand between two day names.",
                   kDayNames}},
        NotesCase{"a leading bar",
                  DaysNotes("|Mon"),
                  {"Note: the mailer skips this event: a | must stand between two day names.",
                   kDayNames}},
        NotesCase{
            "none", DaysNotes(""), {"Note: the mailer skips an event with no days.", kDayNames}},
        NotesCase{"a blank between names",
                  DaysNotes("Tue Thu"),
                  {"Note: a blank ends the days: the mailer reads \"Thu\" as the start time."}}));

// 8am, 17.00 and 1400 cannot be read; 25:00 is read but refused; 22:60 carries its minutes over to
// 23:00. EndTimeNotes takes the start because its notes depend on it: with no end, 22:00 runs one
// hour to 23:00, but an hour from 23:30 would pass midnight, so that event stops there. An end
// before the start brings a split in two, written with the times as read, so 21:90 appears as
// 22:30. An end of 0:00 gets other advice, as the second event would have no length.
INSTANTIATE_TEST_SUITE_P(
    Times, AnswerNotes,
    ::testing::Values(
        NotesCase{"start", StartTimeNotes("22:00"), {}},
        NotesCase{"start at midnight", StartTimeNotes("0:00"), {}},
        NotesCase{"end", EndTimeNotes("22:00", "23:30"), {}},
        NotesCase{"end of the day", EndTimeNotes("0:00", "24:00"), {}},
        NotesCase{"am",
                  StartTimeNotes("8am"),
                  {"Note: the mailer cannot read \"8am\" as a time.", kTimeForm}},
        NotesCase{"a dot",
                  StartTimeNotes("17.00"),
                  {"Note: the mailer cannot read \"17.00\" as a time.", kTimeForm}},
        NotesCase{"no colon",
                  StartTimeNotes("1400"),
                  {"Note: the mailer cannot read \"1400\" as a time.", kTimeForm}},
        NotesCase{"past midnight",
                  StartTimeNotes("25:00"),
                  {"Note: the mailer skips this event: \"25:00\" is not in 0:00 to 24:00."}},
        NotesCase{"minutes rolling over",
                  StartTimeNotes("22:60"),
                  {"Note: the mailer reads \"22:60\" as 23:00."}},
        NotesCase{"a start that never comes",
                  StartTimeNotes("24:00"),
                  {"Note: a start of 24:00 never comes: the mailer never runs this event."}},
        NotesCase{"pm after a blank",
                  StartTimeNotes("2:00 PM"),
                  {"Note: a blank ends the time: the mailer reads \"PM\" as a field of its own."}},
        NotesCase{"pm stuck to the time",
                  StartTimeNotes("2:00pm"),
                  {"Note: the mailer passes over \"pm\" and reads 2:00."}},
        NotesCase{"no start",
                  StartTimeNotes(""),
                  {"Note: the mailer needs a start time: hours:minutes, 0:00 to 24:00."}},
        NotesCase{"no end",
                  EndTimeNotes("22:00", ""),
                  {"Note: with no end time the mailer runs this event one hour, to 23:00."}},
        NotesCase{"no end late in the day",
                  EndTimeNotes("23:30", ""),
                  {"Note: with no end time the mailer runs this event until midnight."}},
        NotesCase{"an end before the start",
                  EndTimeNotes("23:00", "6:00"),
                  {"Note: the mailer skips this event: no event runs past midnight.",
                   "Note: write two events instead: 23:00 to 24:00 and 0:00 to 6:00."}},
        NotesCase{"an end before the start, both as the mailer reads them",
                  EndTimeNotes("21:90", "0:30"),
                  {"Note: the mailer skips this event: no event runs past midnight.",
                   "Note: write two events instead: 22:30 to 24:00 and 0:00 to 0:30."}},
        NotesCase{"an end at midnight written 0:00",
                  EndTimeNotes("22:00", "0:00"),
                  {"Note: the mailer skips this event: no event runs past midnight.",
                   "Note: to run from 22:00 to midnight, write the end as 24:00."}},
        NotesCase{"an end with a sign",
                  EndTimeNotes("1:00", "+2:00"),
                  {"Note: the mailer cannot read \"+2:00\" as a time.", kTimeForm}},
        NotesCase{"an end past midnight",
                  EndTimeNotes("22:00", "25:00"),
                  {"Note: the mailer skips this event: \"25:00\" is not in 0:00 to 24:00."}}));

// Limits are tried on both sides, such as 1800 and 1801 for the wait. The first argument of
// LevelNotes is the tag's number, shown as E1 to E9. A level above 255 is reported as its
// remainder on division by 256: 300 gives 44, 256 gives 0, and 32767, which is 127 * 256 + 255,
// gives 255. Without kXeRules the note puts this down to the batch file; with it, to the mailer
// itself, where a remainder of 0, as from 512, means no exit.
INSTANTIATE_TEST_SUITE_P(
    Numbers, AnswerNotes,
    ::testing::Values(
        NotesCase{"the default wait", WaitNotes(0), {}},
        NotesCase{"the longest wait", WaitNotes(1800), {}},
        NotesCase{"too long a wait",
                  WaitNotes(1801),
                  {"Note: the mailer skips this event: the wait must be 0 to 1800 seconds."}},
        NotesCase{"tries", AttemptsNotes(2), {}}, NotesCase{"the most tries", AttemptsNotes(8), {}},
        NotesCase{"no tries",
                  AttemptsNotes(0),
                  {"Note: the mailer skips this event: the first number must be 1 to 8."}},
        NotesCase{"too many tries",
                  AttemptsNotes(9),
                  {"Note: the mailer skips this event: the first number must be 1 to 8."}},
        NotesCase{"nine tags", TagCountNotes(9), {}},
        NotesCase{"ten tags",
                  TagCountNotes(10),
                  {"Note: the mailer skips an event with more than 9 errorlevels (E1 to E9 "
                   "only)."}},
        NotesCase{"a level", LevelNotes(1, 0), {}},
        NotesCase{"a negative level",
                  LevelNotes(2, -1),
                  {"Note: the mailer skips this event: an errorlevel must be 0 or more."}},
        NotesCase{"the largest level a batch file sees", LevelNotes(1, 255), {}},
        NotesCase{"a level past what a batch file sees",
                  LevelNotes(1, 300),
                  {"Note: a DOS or Unix batch file sees E1=300 as 44."}},
        NotesCase{"the largest level",
                  LevelNotes(9, 32767),
                  {"Note: a DOS or Unix batch file sees E9=32767 as 255."}},
        NotesCase{"a level a batch file sees as no exit",
                  LevelNotes(2, 256),
                  {"Note: a DOS or Unix batch file sees E2=256 as 0."}},
        // The later mailer waits at most 655 seconds and keeps a level in one byte.
        NotesCase{"the longest wait of XE", WaitNotes(655, kXeRules), {}},
        NotesCase{"too long a wait for XE",
                  WaitNotes(700, kXeRules),
                  {"Note: the mailer skips this event: the wait must be 0 to 655 seconds."}},
        NotesCase{"the largest level of XE", LevelNotes(1, 255, kXeRules), {}},
        NotesCase{"a level past one byte",
                  LevelNotes(1, 300, kXeRules),
                  {"Note: the mailer misreads this event: E1=300 is read as 44."}},
        NotesCase{"a level that becomes no level",
                  LevelNotes(3, 512, kXeRules),
                  {"Note: the mailer misreads this event: E3=512 is read as 0: no exit."}},
        NotesCase{"a negative level to XE",
                  LevelNotes(2, -1, kXeRules),
                  {"Note: the mailer skips this event: an errorlevel must be 0 or more."}}));

// The arguments are the tag's number, the extension typed and whether the tag is the last on the
// line. The mailer takes three bytes, so a short extension draws in what follows: with a tag after
// it, A becomes A, a blank and E, and an empty fifth one becomes a blank and E6. At the end of the
// line nothing follows, so short is fine. Two characters of two bytes make four, and the cut falls
// inside the second. For abc the longer ending, "of its own", would make 81 bytes, one over the
// limit.
INSTANTIATE_TEST_SUITE_P(
    Extensions, AnswerNotes,
    ::testing::Values(
        NotesCase{"three characters", ExtensionNotes(4, "TIC", false), {}},
        NotesCase{"short, last on the line", ExtensionNotes(4, "A", true), {}},
        NotesCase{"empty, last on the line", ExtensionNotes(5, "", true), {}},
        NotesCase{"too long",
                  ExtensionNotes(4, "TICK", true),
                  {"Note: the mailer reads the extension as \"TIC\": it takes 3 characters."}},
        NotesCase{"short, another tag after it",
                  ExtensionNotes(4, "A", false),
                  {"Note: the mailer reads the extension as \"A E\": it takes 3 characters."}},
        NotesCase{"empty, another tag after it",
                  ExtensionNotes(5, "", false),
                  {"Note: the mailer reads the extension as \" E6\": it takes 3 characters."}},
        NotesCase{"a blank inside",
                  ExtensionNotes(4, "A B", true),
                  {"Note: a blank splits the extension: the mailer reads \"B\" as a field of its "
                   "own."}},
        NotesCase{"blanks before a field too long for the longer note",
                  ExtensionNotes(4, "  abc", true),
                  {"Note: a blank splits the extension: the mailer reads \"abc\" as a field.",
                   "Note: the mailer reads the extension as \"  a\": it takes 3 characters."}},
        NotesCase{"two characters of two bytes, cut inside the second",
                  ExtensionNotes(4, "\u0416\u0416", true),
                  {"Note: the mailer reads the extension as \"\u0416\\xD0\": it takes 3 bytes."}},
        NotesCase{"one character of two bytes and a letter, whole",
                  ExtensionNotes(4, "\u0416A", true),
                  {}},
        NotesCase{"one character of two bytes, the blank after it taken",
                  ExtensionNotes(4, "\u0416", false),
                  {"Note: the mailer reads the extension as \"\u0416 \": it takes 3 bytes."}},
        NotesCase{"past the ninth tag", ExtensionNotes(10, "TICK", true), {}}));

}  // namespace
}  // namespace skedwiz

namespace skedwiz {
namespace {

// What a note shows of a text: whole characters as they are, any other byte as
// a code, cut between characters.
TEST(ShownInANote, WholeCharactersStayAndEveryOtherByteIsACode) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // The text with \x1b holds a sequence that clears the screen of an ANSI terminal, so it must
  // come out as plain text. A lone \xD0 is only the first half of a character and becomes a code
  // too. The overlong pair is not valid UTF-8, so each of its bytes gets a code.
  const std::vector<Case> cases = {
      {"TIC", "TIC"},
      {"\u0416\u0416", "\u0416\u0416"},
      {"\u0416\xD0", "\u0416\\xD0"},  // the mailer's three bytes of two characters
      {"a\tb\x1b[2J", "a\\x09b\\x1B[2J"},
      {"\x7F\xC0\x80", "\\x7F\\xC0\\x80"},  // DEL, an overlong form
  };
  for (const Case& c : cases) EXPECT_EQ(ShownCharacters(c.text), c.shown) << c.text;
}

TEST(ShownInANote, CutsFallBetweenCharacters) {
  // With two bytes to a character, a cut that counted bytes instead of characters would fail here.
  const std::string word = "\u0416\u0416\u0416\u0416\u0416";  // five characters, ten bytes
  EXPECT_EQ(CutAtEnd(word, 5), word);
  // The three dots count towards the limit, so a limit of 4 leaves room for one character.
  EXPECT_EQ(CutAtEnd(word, 4), "\u0416...");
  EXPECT_EQ(CutAtFront(word, 4), "...\u0416");
  // 14 less the three dots leaves 11, exactly the length of binkley.evt, so the slash before it
  // goes too.
  EXPECT_EQ(CutAtFront("/bbs/mailer/binkley.evt", 14), "...binkley.evt");
}

}  // namespace
}  // namespace skedwiz
