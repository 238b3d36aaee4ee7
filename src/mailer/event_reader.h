// How the mailer reads its event file: which lines are events, and what each
// event line means to it, field by field, by the rules of the classic reader or
// of the later one (XE).
//
// Pure: text in, readings out. A finding says where the mailer departs from what
// a line says: it skips the whole event (with the reason), it reads the line
// differently from what is written (with what it reads), it does not take a line
// that looks like an event line for one, or (XE) only one task of it reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skedwiz {

// Which mailer reads the file: the classic one, or the later one (XE) that
// reads the same format by partly different rules.
enum class MailerKind : std::uint8_t { kClassic, kXe };

enum class FindingKind {
  kSkipped,     // the mailer refuses the whole event
  kMisread,     // accepted, but read otherwise than written
  kShadowed,    // accepted, but events above it hold every one of its minutes
  kIgnored,     // looks like an event line, but the mailer does not read it as one
  kRestricted,  // XE: read only by one task of the mailer
};

struct Finding {
  FindingKind kind = FindingKind::kSkipped;
  std::string reason;  // in the operator's words, at most kMaxReasonLength columns
};

// Reasons are kept this short so that a note built from one fits 80 columns
// (a misreading's three columns shorter, for its longer note).
inline constexpr std::size_t kMaxReasonLength = 44;
// The widest a note may be: the screen's width.
inline constexpr std::size_t kNoteWidth = 80;
// The byte where the mailer stops reading a file.
inline constexpr char kEndOfFileMarker = 0x1A;
// The file the mailer reads its events from, its name in any letter case.
inline constexpr std::string_view kEventFileName = "binkley.evt";
inline constexpr std::size_t kMaxMisreadLength = 41;
inline constexpr int kMinutesPerDay = 1440;
inline constexpr int kDaysPerWeek = 7;

// Days as the mailer counts them: bit 0 is Sunday, bit 6 Saturday.
using DaySet = std::uint8_t;
inline constexpr DaySet kAllDays = 0x7F;
inline constexpr DaySet kWeekDays = 0x3E;  // Monday to Friday
inline constexpr DaySet kWeekEnd = 0x41;   // Saturday and Sunday

struct DayName {
  std::string_view name;
  DaySet days;
};
// The names the mailer knows, matched by their length, case ignored: the seven
// days from Sunday on (kDayNames[d] is day d), then the three sets.
inline constexpr std::array<DayName, 10> kDayNames = {{
    {"Sun", 0x01},
    {"Mon", 0x02},
    {"Tue", 0x04},
    {"Wed", 0x08},
    {"Thu", 0x10},
    {"Fri", 0x20},
    {"Sat", 0x40},
    {"Week", kWeekDays},
    {"WkEnd", kWeekEnd},
    {"All", kAllDays},
}};

// What an event is when a field is absent.
inline constexpr int kDefaultLength = 60;
inline constexpr long long kDefaultWait = 120;
inline constexpr long long kDefaultConnects = 3;
inline constexpr long long kDefaultAttempts = 10000;

// The limits of the fields.
inline constexpr long long kLongestWait = 1800;
inline constexpr long long kXeLongestWait = 655;
inline constexpr long long kMostConnects = 8;

// The classic reader takes a line in pieces of this many characters; XE keeps
// this many characters of a line and drops the rest.
inline constexpr std::size_t kClassicPieceLength = 254;
inline constexpr std::size_t kXeLineLength = 3071;
// XE keeps at most this many events of a file.
inline constexpr long kXeMostEvents = 255;

// How one version of the mailer reads a file, where the two versions differ:
// the one reader reads by these values, so that a difference between the
// versions is a value here and not a branch through the reader.
struct ReaderRules {
  MailerKind mailer = MailerKind::kClassic;
  // How much of a line is read at once, and whether what follows is read as
  // a line of its own (or dropped).
  std::size_t line_length = 0;
  bool reads_rest_as_line = false;
  // Blanks before and after a line are taken away (else a line that begins
  // with a blank is no event line), and which first characters make a line a
  // comment.
  bool trims_blanks = false;
  std::string_view comment_starts;
  // A " ;" ends the line (" ;;" stands for ";").
  bool cuts_at_blank_semicolon = false;
  // A number before the keyword names the one task that reads the line, and
  // [condition] lines limit the lines below them.
  bool reads_tasks_and_sections = false;
  // What may follow the keyword Event: any character that cannot be part of
  // a word (letters, digits, '_'), when empty; else a blank or one of these.
  std::string_view keyword_ends;
  bool replaces_variables = false;  // %NAME% pairs, before the event is read
  long most_events = 0;             // the events kept; 0 for no limit
  // The fields.
  bool reads_event_name = false;  // "name" before the days
  std::string_view flag_letters;
  bool p_is_flag = false;  // P whatever follows, rather than P= poll slots
  long long longest_wait = 0;
  long long level_modulus = 0;         // a level is kept modulo this
  bool reads_fax_level = false;        // EF=
  bool reads_cost_kinds = false;       // L only as Li, Lc or Lt, then <, = or >
  bool reads_queue_and_costs = false;  // Q= and !=
};

inline constexpr ReaderRules kClassicReader{
    .mailer = MailerKind::kClassic,
    .line_length = kClassicPieceLength,
    .reads_rest_as_line = true,
    .trims_blanks = false,
    .comment_starts = ";%",
    .cuts_at_blank_semicolon = false,
    .reads_tasks_and_sections = false,
    .keyword_ends = "",
    .replaces_variables = false,
    .most_events = 0,
    .reads_event_name = false,
    .flag_letters = "BCDFKMNRSX$",
    .p_is_flag = false,
    .longest_wait = kLongestWait,
    .level_modulus = 0x10000,
    .reads_fax_level = false,
    .reads_cost_kinds = false,
    .reads_queue_and_costs = false,
};
inline constexpr ReaderRules kXeReader{
    .mailer = MailerKind::kXe,
    .line_length = kXeLineLength,
    .reads_rest_as_line = false,
    .trims_blanks = true,
    .comment_starts = ";%#",
    .cuts_at_blank_semicolon = true,
    .reads_tasks_and_sections = true,
    .keyword_ends = "!\"$%&/()=?'+*~#-_.:,;<>|",
    .replaces_variables = true,
    .most_events = kXeMostEvents,
    .reads_event_name = true,
    .flag_letters = "BCDFKMNRSX$HY",
    .p_is_flag = true,
    .longest_wait = kXeLongestWait,
    .level_modulus = 0x100,
    .reads_fax_level = true,
    .reads_cost_kinds = true,
    .reads_queue_and_costs = true,
};
const ReaderRules& ReaderRulesOf(MailerKind mailer);

// Errorlevels are numbered E1 to E9; from E4 on each has an extension, the
// three characters after the next comma, whatever they are.
inline constexpr int kHighestErrorlevel = 9;
inline constexpr int kFirstTagWithExtension = 4;
inline constexpr std::size_t kExtensionLength = 3;
// The extension the mailer reads from the text after an errorlevel's comma.
std::string ExtensionRead(std::string_view after_comma);

struct Errorlevel {
  int number = 0;         // 1 ... 9
  long long level = 0;    // as the mailer keeps it
  std::string extension;  // E4 ... E9: the three characters the mailer keeps
};

// XE's cost limit: which cost (I the node's cost value, C a minute's cost,
// T the whole session's), compared by '<', '=' or '>' with `value`.
struct CostLimit {
  char cost = 'I';
  char relation = '=';
  long long value = 0;
};

// An event as the mailer reads it (defaults where a field is absent).
struct MailerEvent {
  DaySet days = 0;
  int start = 0;  // minutes after midnight, 0 ... 1440
  int length = kDefaultLength;
  bool dated = false;  // a ,month,day after the start: it holds on that date only
  long long month = 0;
  long long day = 0;
  std::string flags;  // the flag letters read, upper case, in the order of the line
  bool has_cost_limit = false;
  std::string cost_limit;   // the (last) L field as written
  CostLimit xe_cost_limit;  // XE: what the L fields are read as, when has_cost_limit
  long long wait = kDefaultWait;
  long long connects = kDefaultConnects;
  long long attempts = kDefaultAttempts;
  bool has_packer_text = false;
  std::vector<Errorlevel> errorlevels;
  // Fields only XE reads.
  std::string name;  // the "name" before the days
  bool has_fax_level = false;
  long long fax_level = 0;  // EF=
  bool has_queue_size = false;
  long long queue_size = 0;  // Q=
  bool cost_event = false;   // != : a table of costs, never run as an event
  std::vector<long long> costs;
};

bool IsDynamic(const MailerEvent& event);
bool IsForced(const MailerEvent& event);
// Whether the scheduler can ever make it the current event (XE never runs a cost event).
bool CanRun(const MailerEvent& event);

struct LineReading {
  bool is_event = false;  // the mailer reads it as an event line
  bool skipped = false;   // the mailer refuses the event
  MailerEvent event;      // what was read (complete when not skipped)
  // Every finding, in order: the refusals, then the misreadings, then (XE) the
  // restriction to one task. A line that is no event line may carry one kIgnored.
  std::vector<Finding> findings;
  // XE: the number of the one task that reads it, its digits as written but
  // for leading zeros (it may be longer than any integer); empty when every
  // task reads it.
  std::string task;
};

// One line as the reader gets it, without its line end: for the classic reader
// at most 254 characters, for XE at most 3071.
LineReading ReadEventLine(std::string_view line, MailerKind mailer = MailerKind::kClassic);

// A line of an event file, as the mailer reads the file.
struct EventFileLine {
  long number = 0;  // 1 for the first line of the file
  LineReading reading;
};

// Reading an event file a line at a time (linear in its size, whatever it holds).
// The caller may refill `bytes`, `pos` and `marker` with the next window of
// whole lines: what the file's earlier lines decide (the line count, XE's
// section and its count of events) is kept here.
struct EventFileCursor {
  std::string_view bytes;
  std::size_t marker = 0;  // the first 0x1A, where the mailer stops; the size without one
  std::size_t pos = 0;
  long number = 0;  // of the last line taken
  MailerKind mailer = MailerKind::kClassic;
  std::string section_task;  // XE: the task the last section line limits to, as LineReading's
  std::string section;       // XE: the last section line whose condition is not understood
  long events_kept = 0;      // XE: events read so far
};
// The cursor keeps the mailer it was started for: each line is read by its rules.
EventFileCursor StartEventFile(std::string_view bytes, MailerKind mailer = MailerKind::kClassic);
// XE: what the file's last section line makes of a line appended to the file:
// read only by one task, or only when a condition holds (a kRestricted
// finding, as the line would get); nothing when every task reads it.
std::optional<Finding> AppendedLineRestriction(const EventFileCursor& cursor);
// The readings of the next line of the file: its event lines (two when the rest
// of a long line reads as an event) and lines that only look like one (is_event
// false, one kIgnored finding); none for a comment or any other line. False at
// the end.
bool ReadNextLine(EventFileCursor& cursor, std::vector<EventFileLine>& out);
// For a reader that splits the file into lines itself: a line that follows the
// 0x1A (its line end left out) as the next line of the file. Added to `out`
// when it is an event line, reported skipped.
void ReadLineAfterMarker(EventFileCursor& cursor, std::string_view line,
                         std::vector<EventFileLine>& out);

// Reads the bytes of an event file: LF or CR LF line ends, a 0x1A ends what the
// mailer reads (event lines after it are reported skipped); the classic reader
// cuts lines over 254 characters and reads their rest as a line of its own, XE
// reads 3071 characters of a line and drops the rest.
std::vector<EventFileLine> ReadEventFileText(std::string_view bytes,
                                             MailerKind mailer = MailerKind::kClassic);

// The findings of a line's text (no line end in it), as the mailer reads it
// from the file: of its event and of any rest of it read as an event of its own.
std::vector<Finding> FindingsOfLineText(std::string_view text,
                                        MailerKind mailer = MailerKind::kClassic);

// Whether a line of a file is one that only XE reads or only XE writes: an
// L field of XE's (Li, Lc, Lt), a "name" before the days, EF=, != or a section
// line. A file holding one was probably written for XE.
bool IsWrittenForXe(std::string_view line);
// Whether any line the mailer reads of these file bytes is one (IsWrittenForXe).
bool LooksWrittenForXe(std::string_view bytes);

// A text from a file or from outside (a file name, a field of a line) as it may
// be shown on a terminal: every byte but printable ASCII, and each byte of
// `also_escaped`, as \xHH, so no control byte, escape sequence or stray byte
// of a broken character reaches it.
std::string Visible(std::string_view text, std::string_view also_escaped = {});

// A text shown to the operator: bytes that are not printable ASCII as \xHH, cut
// with "..." to at most `limit` characters, in double quotes.
std::string Shown(std::string_view text, std::size_t limit);

// The letters of the mailer are ASCII, their case ignored: the one folding of
// case for everything that is read the mailer's way.
char UpperAscii(char c);
bool EqualIgnoringCase(std::string_view a, std::string_view b);
// The blanks that part the fields of a line: C's white space (space, tab, line
// feed, vertical tab, form feed, carriage return). An answer holds only the
// first two; a line of a file, without its line end, all but line feed.
bool IsBlank(char c);

// "HH:MM" for minutes after midnight.
std::string ClockText(int minutes);

// A time as the mailer reads it: C's "%d:%d" from `pos` (blanks before each
// number and a sign are taken, values too large saturate, the minutes are not
// checked on their own).
struct Clock {
  bool ok = false;
  long long hours = 0;
  long long minutes = 0;
  std::size_t end = 0;  // just past the minutes
  long long Value() const { return hours * 60 + minutes; }
  // The mailer takes a time of 0:00 to 24:00, the minutes not checked on
  // their own: those of 60 or more (or below 0) roll over into the hours.
  bool InDay() const { return Value() >= 0 && Value() <= kMinutesPerDay; }
  bool RollsOver() const { return minutes < 0 || minutes > 59; }
};
Clock ScanClock(std::string_view text, std::size_t pos);

// The day name at `pos` of a days field, matched by as many characters as it
// has, case ignored; nothing when none is there.
const DayName* MatchDayName(std::string_view text, std::size_t pos);

}  // namespace skedwiz
