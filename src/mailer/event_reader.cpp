#include "mailer/event_reader.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace skedwiz {
namespace {

// The reader takes a line in pieces of at most this many characters.
constexpr std::size_t kReadPieceLength = 254;
constexpr char kEndOfFileMarker = 0x1A;
constexpr std::size_t kQuoteLimit = 12;
constexpr long long kSaturated = 1'000'000'000'000LL;
constexpr long kLongestWait = 1800;
constexpr long kMostConnects = 8;
constexpr int kFirstTagWithExtension = 4;
constexpr std::size_t kExtensionLength = 3;

constexpr DaySet kAllDays = 0x7F;
constexpr DaySet kWeekDays = 0x3E;  // Monday to Friday
constexpr DaySet kWeekEnd = 0x41;   // Saturday and Sunday

struct DayName {
  std::string_view name;
  DaySet days;
};

constexpr std::array<DayName, 10> kDayNames = {{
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

constexpr std::string_view kFlagLetters = "BCDFKMNRSX$";

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsKeywordChar(char c) {
  return IsDigit(c) || (Upper(c) >= 'A' && Upper(c) <= 'Z') || c == '_';
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Upper(a[i]) != Upper(b[i])) return false;
  return true;
}

char At(std::string_view text, std::size_t pos) {
  return pos < text.size() ? text[pos] : '\0';
}

std::size_t FieldEnd(std::string_view line, std::size_t pos) {
  while (pos < line.size() && !IsBlank(line[pos])) ++pos;
  return pos;
}

std::size_t SkipBlanks(std::string_view line, std::size_t pos) {
  while (pos < line.size() && IsBlank(line[pos])) ++pos;
  return pos;
}

// The start of the field after the one at `pos`: fields end at the next blank.
std::size_t NextField(std::string_view line, std::size_t pos) {
  return SkipBlanks(line, FieldEnd(line, pos));
}

std::string_view FieldAt(std::string_view line, std::size_t pos) {
  return line.substr(pos, FieldEnd(line, pos) - pos);
}

// C's %d: blanks skipped, an optional sign, at least one digit. Values too big
// for the reader saturate, so they fall outside every accepted range.
struct Scanned {
  bool ok = false;
  long long value = 0;
  std::size_t end = 0;
};

Scanned ScanDecimal(std::string_view line, std::size_t pos) {
  pos = SkipBlanks(line, pos);
  bool negative = false;
  if (At(line, pos) == '+' || At(line, pos) == '-') negative = line[pos++] == '-';
  const std::size_t digits = pos;
  long long value = 0;
  for (; pos < line.size() && IsDigit(line[pos]); ++pos)
    if (value < kSaturated) value = value * 10 + (line[pos] - '0');
  if (pos == digits) return {};
  return {true, negative ? -value : value, pos};
}

// %d:%d, as the reader takes a time.
struct Clock {
  bool ok = false;
  long long hours = 0;
  long long minutes = 0;
  std::size_t end = 0;
  long long Value() const { return hours * 60 + minutes; }
};

Clock ScanClock(std::string_view line, std::size_t pos) {
  const Scanned hours = ScanDecimal(line, pos);
  if (!hours.ok || At(line, hours.end) != ':') return {};
  const Scanned minutes = ScanDecimal(line, hours.end + 1);
  if (!minutes.ok) return {};
  return {true, hours.value, minutes.value, minutes.end};
}

bool InDay(long long value) {
  return value >= 0 && value <= kMinutesPerDay;
}

struct Parse {
  std::string_view line;
  std::size_t pos = 0;
  LineReading reading;
};

bool Skip(Parse& parse, std::string reason) {
  parse.reading.skipped = true;
  parse.reading.findings = {{FindingKind::kSkipped, std::move(reason)}};
  return false;
}

void Misread(Parse& parse, std::string reason) {
  parse.reading.findings.push_back({FindingKind::kMisread, std::move(reason)});
}

// Minutes of 60 or more (or below 0) move into the hours.
void NoteRollover(Parse& parse, const Clock& clock, std::size_t field, std::string_view what) {
  if (clock.minutes >= 0 && clock.minutes <= 59) return;
  const std::string_view written = parse.line.substr(field, clock.end - field);
  std::string shown = Shown(written, kQuoteLimit);
  shown = shown.substr(1, shown.size() - 2);
  Misread(parse, std::string(what) + " " + shown + " is read as " +
                     ClockText(static_cast<int>(clock.Value())));
}

const DayName* MatchDay(std::string_view token, std::size_t i) {
  for (const DayName& day : kDayNames)
    if (EqualIgnoringCase(token.substr(i, day.name.size()), day.name)) return &day;
  return nullptr;
}

bool ReadDays(Parse& parse) {
  const std::string_view token = FieldAt(parse.line, parse.pos);
  if (token.empty() || IsDigit(token[0])) return Skip(parse, "the line has no days");
  std::size_t i = 0;
  while (i < token.size()) {
    const DayName* day = MatchDay(token, i);
    if (day == nullptr)
      return Skip(parse, Shown(token, kQuoteLimit) + " is not one of its day names");
    parse.reading.event.days |= day->days;
    i += day->name.size();
    if (At(token, i) == '|') ++i;
  }
  parse.pos = NextField(parse.line, parse.pos);
  return true;
}

void ReadDate(Parse& parse, std::size_t pos) {
  if (At(parse.line, pos) != ',') return;
  const Scanned month = ScanDecimal(parse.line, pos + 1);
  if (!month.ok || At(parse.line, month.end) != ',') return;
  const Scanned day = ScanDecimal(parse.line, month.end + 1);
  if (!day.ok) return;
  MailerEvent& event = parse.reading.event;
  event.dated = true;
  event.month = static_cast<long>(month.value);
  event.day = static_cast<long>(day.value);
}

bool ReadStart(Parse& parse) {
  if (parse.pos >= parse.line.size()) return Skip(parse, "it has no start time");
  const Clock clock = ScanClock(parse.line, parse.pos);
  if (!clock.ok) return Skip(parse, "the start time must be hours:minutes");
  if (!InDay(clock.Value())) return Skip(parse, "the start time must lie in 0:00 to 24:00");
  parse.reading.event.start = static_cast<int>(clock.Value());
  NoteRollover(parse, clock, parse.pos, "the start");
  if (clock.Value() == kMinutesPerDay) Misread(parse, "a start of 24:00 probably never comes");
  ReadDate(parse, clock.end);
  parse.pos = NextField(parse.line, parse.pos);
  return true;
}

bool ReadEnd(Parse& parse, bool& has_end) {
  const Clock clock = ScanClock(parse.line, parse.pos);
  if (!clock.ok) return Skip(parse, "the end time must be hours:minutes");
  if (!InDay(clock.Value())) return Skip(parse, "the end time must lie in 0:00 to 24:00");
  MailerEvent& event = parse.reading.event;
  if (clock.Value() < event.start) return Skip(parse, "the end time is before the start time");
  NoteRollover(parse, clock, parse.pos, "the end");
  event.length = static_cast<int>(clock.Value()) - event.start;
  has_end = true;
  return true;
}

bool ReadWait(Parse& parse) {
  const std::size_t pos = parse.pos;
  if (At(parse.line, pos + 1) != '=' || !IsDigit(At(parse.line, pos + 2)))
    return Skip(parse, "the wait A= must be a number 0 to 1800");
  const Scanned wait = ScanDecimal(parse.line, pos + 2);
  if (wait.value > kLongestWait) return Skip(parse, "the wait A= must be a number 0 to 1800");
  parse.reading.event.wait = static_cast<long>(wait.value);
  return true;
}

bool ReadTries(Parse& parse) {
  const std::size_t pos = parse.pos;
  const std::string_view malformed = "T= must be two numbers joined by a comma";
  if (At(parse.line, pos + 1) != '=') return Skip(parse, std::string(malformed));
  const Scanned connects = ScanDecimal(parse.line, pos + 2);
  if (!connects.ok || At(parse.line, connects.end) != ',')
    return Skip(parse, std::string(malformed));
  const Scanned attempts = ScanDecimal(parse.line, connects.end + 1);
  if (!attempts.ok) return Skip(parse, std::string(malformed));
  if (connects.value < 1 || connects.value > kMostConnects)
    return Skip(parse, "the first number of T= must be 1 to 8");
  parse.reading.event.connects = static_cast<long>(connects.value);
  parse.reading.event.attempts = static_cast<long>(attempts.value);
  return true;
}

bool ReadPollSlots(Parse& parse) {
  const char after = At(parse.line, parse.pos + 2);
  if (At(parse.line, parse.pos + 1) != '=' || after == '\0' || IsBlank(after))
    return Skip(parse, "P= must be followed by its poll slots");
  return true;
}

// E4 ... E9: after the level the reader takes the three characters after the
// next comma anywhere further on the line, whatever they are.
void ReadExtension(Parse& parse, Errorlevel& tag, std::size_t level_end) {
  const std::string name = "E" + std::to_string(tag.number);
  const std::size_t comma = parse.line.find(',', level_end);
  if (comma == std::string_view::npos) {
    Misread(parse, name + " has no extension: reads past line end");
    return;
  }
  tag.extension = std::string(parse.line.substr(comma + 1, kExtensionLength));
  const std::size_t field_end = FieldEnd(parse.line, parse.pos);
  const bool written_here = comma < field_end;
  const std::string_view written =
      written_here ? parse.line.substr(comma + 1, field_end - comma - 1) : std::string_view();
  if (written_here && written == tag.extension) return;
  Misread(parse, name + "'s extension is read as " + Shown(tag.extension, kQuoteLimit));
}

bool ReadErrorlevel(Parse& parse) {
  const std::size_t pos = parse.pos;
  const char number = At(parse.line, pos + 1);
  if (number < '1' || number > '9' || IsDigit(At(parse.line, pos + 2)))
    return Skip(parse, "errorlevels are numbered E1 to E9 only");
  const std::string name = std::string("E") + number;
  if (At(parse.line, pos + 2) != '=')
    return Skip(parse, "an errorlevel must be written " + name + "=level");
  if (!IsDigit(At(parse.line, pos + 3)))
    return Skip(parse, name + "= must be followed by a level 0 or more");
  const Scanned level = ScanDecimal(parse.line, pos + 3);
  Errorlevel tag;
  tag.number = number - '0';
  tag.level = static_cast<long>(level.value);
  if (tag.number >= kFirstTagWithExtension) ReadExtension(parse, tag, level.end);
  parse.reading.event.errorlevels.push_back(std::move(tag));
  return true;
}

bool ReadUnknown(Parse& parse) {
  return Skip(parse,
              Shown(FieldAt(parse.line, parse.pos), kQuoteLimit) + " is not a field it knows");
}

// The packer's text runs to the next double quote, blanks and all.
void SkipPackerText(Parse& parse) {
  parse.reading.event.has_packer_text = true;
  const std::size_t close = parse.line.find('"', parse.pos + 1);
  parse.pos = close == std::string_view::npos ? parse.line.size() : close + 1;
}

// One field after the start time, recognised by its first character. Returns
// false when the event is refused; `done` is set at a comment.
bool ReadField(Parse& parse, bool& has_end, bool& done) {
  const char first = Upper(parse.line[parse.pos]);
  MailerEvent& event = parse.reading.event;
  if (IsDigit(first)) return ReadEnd(parse, has_end);
  switch (first) {
    case ';':
    case '%':
      done = true;
      return true;
    case 'A':
      return ReadWait(parse);
    case 'E':
      return ReadErrorlevel(parse);
    case 'L':
      event.has_cost_limit = true;
      event.cost_limit = std::string(FieldAt(parse.line, parse.pos));
      return true;
    case 'T':
      return ReadTries(parse);
    case 'P':
      return ReadPollSlots(parse);
    default:
      break;
  }
  if (kFlagLetters.find(first) == std::string_view::npos) return ReadUnknown(parse);
  event.flags.push_back(first);
  return true;
}

void NoteMissingEnd(Parse& parse) {
  const int start = parse.reading.event.start;
  if (start >= kMinutesPerDay) return;
  if (start + 60 >= kMinutesPerDay) {
    Misread(parse, "no end time: it lasts until midnight");
    return;
  }
  Misread(parse, "no end time: it lasts one hour, to " + ClockText(start + 60));
}

void ReadEventText(Parse& parse) {
  if (!ReadDays(parse) || !ReadStart(parse)) return;
  bool has_end = false;
  bool done = false;
  while (!done && parse.pos < parse.line.size()) {
    if (parse.line[parse.pos] == '"') {
      SkipPackerText(parse);
      parse.pos = NextField(parse.line, parse.pos);
      continue;
    }
    if (!ReadField(parse, has_end, done)) return;
    parse.pos = NextField(parse.line, parse.pos);
  }
  if (!has_end) NoteMissingEnd(parse);
}

std::size_t KeywordEnd(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && IsKeywordChar(line[end])) ++end;
  return end;
}

bool IsEventLine(std::string_view line) {
  if (line.size() < 3 || line[0] == ';' || line[0] == '%') return false;
  return EqualIgnoringCase(line.substr(0, KeywordEnd(line)), "Event");
}

// One line of the file as the reader takes it: its first piece, and every
// further piece of 254 characters read as a line of its own.
void ReadPhysicalLine(std::string_view line, long number, std::vector<EventFileLine>& out) {
  EventFileLine first{number, ReadEventLine(line.substr(0, kReadPieceLength))};
  if (first.reading.is_event) {
    if (line.size() > kReadPieceLength && !first.reading.skipped)
      first.reading.findings.push_back(
          {FindingKind::kMisread,
           "lost after 254 characters: " + Shown(line.substr(kReadPieceLength), kQuoteLimit)});
    out.push_back(std::move(first));
  }
  for (std::size_t i = kReadPieceLength; i < line.size(); i += kReadPieceLength) {
    EventFileLine rest{number, ReadEventLine(line.substr(i, kReadPieceLength))};
    if (rest.reading.is_event) out.push_back(std::move(rest));
  }
}

EventFileLine AfterMarker(long number) {
  EventFileLine line{number, {}};
  line.reading.is_event = true;
  line.reading.skipped = true;
  line.reading.findings = {{FindingKind::kSkipped, "it follows a 0x1A byte, which ends the file"}};
  return line;
}

// The line at the cursor, its line end left out; the cursor moves past it.
std::string_view TakeLine(EventFileCursor& cursor, std::size_t limit) {
  const std::size_t newline = cursor.bytes.substr(0, limit).find('\n', cursor.pos);
  const std::size_t end = newline == std::string_view::npos ? limit : newline;
  const std::string_view line = cursor.bytes.substr(cursor.pos, end - cursor.pos);
  cursor.pos = newline == std::string_view::npos ? limit : newline + 1;
  return line;
}

// Lines after the marker are never read: the event lines among them are
// reported. The rest of the marker's own line counts only when the marker
// begins it.
void ReadPastMarker(EventFileCursor& cursor, std::vector<EventFileLine>& out) {
  const bool at_marker = cursor.pos == cursor.marker;
  const bool counts = !at_marker || cursor.marker == 0 || cursor.bytes[cursor.marker - 1] == '\n';
  if (at_marker) ++cursor.pos;
  const std::string_view line = TakeLine(cursor, cursor.bytes.size());
  if (!counts) return;
  ++cursor.number;
  if (IsEventLine(line)) out.push_back(AfterMarker(cursor.number));
}

std::string Escaped(std::string_view text) {
  std::string escaped;
  for (const char byte : text) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      escaped.push_back(byte);
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    escaped += code;
  }
  return escaped;
}

}  // namespace

bool IsDynamic(const MailerEvent& event) {
  return event.flags.find('D') != std::string::npos;
}

bool IsForced(const MailerEvent& event) {
  return event.flags.find('F') != std::string::npos;
}

LineReading ReadEventLine(std::string_view line, MailerKind /*mailer*/) {
  if (!IsEventLine(line)) return {};
  Parse parse;
  parse.line = line;
  parse.reading.is_event = true;
  parse.pos = SkipBlanks(line, KeywordEnd(line));
  ReadEventText(parse);
  return std::move(parse.reading);
}

EventFileCursor StartEventFile(std::string_view bytes, MailerKind mailer) {
  EventFileCursor cursor;
  cursor.mailer = mailer;
  cursor.bytes = bytes;
  cursor.marker = std::min(bytes.find(kEndOfFileMarker), bytes.size());
  return cursor;
}

bool ReadNextLine(EventFileCursor& cursor, std::vector<EventFileLine>& out) {
  out.clear();
  if (cursor.pos < cursor.marker) {
    const bool ends_with_newline =
        cursor.bytes.substr(0, cursor.marker).find('\n', cursor.pos) != std::string_view::npos;
    std::string_view line = TakeLine(cursor, cursor.marker);
    if (ends_with_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ReadPhysicalLine(line, ++cursor.number, out);
    return true;
  }
  if (cursor.pos >= cursor.bytes.size()) return false;
  ReadPastMarker(cursor, out);
  return true;
}

std::vector<EventFileLine> ReadEventFileText(std::string_view bytes, MailerKind mailer) {
  std::vector<EventFileLine> all;
  std::vector<EventFileLine> line;
  EventFileCursor cursor = StartEventFile(bytes, mailer);
  while (ReadNextLine(cursor, line))
    for (EventFileLine& event : line) all.push_back(std::move(event));
  return all;
}

std::vector<Finding> FindingsOfLineText(std::string_view text, MailerKind /*mailer*/) {
  std::vector<EventFileLine> lines;
  ReadPhysicalLine(text, 1, lines);
  std::vector<Finding> findings;
  for (EventFileLine& line : lines)
    for (Finding& finding : line.reading.findings) findings.push_back(std::move(finding));
  return findings;
}

std::string Shown(std::string_view text, std::size_t limit) {
  const std::string escaped = Escaped(text);
  if (escaped.size() <= limit) return "\"" + escaped + "\"";
  // Cut by whole characters of the text, so no escape is split.
  std::string cut;
  for (const char byte : text) {
    const std::string piece = Escaped(std::string_view(&byte, 1));
    if (cut.size() + piece.size() + 3 > limit) break;
    cut += piece;
  }
  return "\"" + cut + "...\"";
}

std::string ClockText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

}  // namespace skedwiz
