#include "mailer/event_reader.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace skedwiz {
namespace {

constexpr std::size_t kQuoteLimit = 12;
constexpr long long kSaturated = 1'000'000'000'000LL;
constexpr long long kSixteenBits = 0x10000;
constexpr std::size_t kXeNameLength = 31;
constexpr std::size_t kXeMostCosts = 32;
constexpr std::string_view kKeyword = "Event";
// How far a keyword may be from Event and still look like a misspelt one.
constexpr std::size_t kNearMissEdits = 2;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsKeywordChar(char c) {
  return IsDigit(c) || (UpperAscii(c) >= 'A' && UpperAscii(c) <= 'Z') || c == '_';
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view start) {
  return text.size() >= start.size() && EqualIgnoringCase(text.substr(0, start.size()), start);
}

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperAscii(c);
  return upper;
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

std::string_view Trimmed(std::string_view text) {
  text.remove_prefix(SkipBlanks(text, 0));
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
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

Scanned ScanDigits(std::string_view line, std::size_t pos) {
  const std::size_t digits = pos;
  long long value = 0;
  for (; pos < line.size() && IsDigit(line[pos]); ++pos)
    if (value < kSaturated) value = value * 10 + (line[pos] - '0');
  if (pos == digits) return {};
  return {true, value, pos};
}

Scanned ScanDecimal(std::string_view line, std::size_t pos) {
  pos = SkipBlanks(line, pos);
  bool negative = false;
  if (At(line, pos) == '+' || At(line, pos) == '-') negative = line[pos++] == '-';
  Scanned number = ScanDigits(line, pos);
  if (negative) number.value = -number.value;
  return number;
}

}  // namespace

Clock ScanClock(std::string_view line, std::size_t pos) {
  const Scanned hours = ScanDecimal(line, pos);
  if (!hours.ok || At(line, hours.end) != ':') return {};
  const Scanned minutes = ScanDecimal(line, hours.end + 1);
  if (!minutes.ok) return {};
  return {true, hours.value, minutes.value, minutes.end};
}

const DayName* MatchDayName(std::string_view text, std::size_t pos) {
  for (const DayName& day : kDayNames)
    if (EqualIgnoringCase(text.substr(pos, day.name.size()), day.name)) return &day;
  return nullptr;
}

std::string ExtensionRead(std::string_view after_comma) {
  return std::string(after_comma.substr(0, kExtensionLength));
}

namespace {

std::string Unquoted(std::string shown) {
  return shown.substr(1, shown.size() - 2);
}

// One event text on its way through the reader. The reader itself stops at the
// first refusal; this one reads on wherever the rest of the line can still be
// placed, so that every finding is reported at once.
struct Parse {
  std::string_view line;
  std::size_t pos = 0;
  const ReaderRules* rules = &kClassicReader;
  bool cut_at_semicolon = false;  // the line was ended at a " ;"
  LineReading reading;
  std::vector<Finding> refusals;
  std::vector<Finding> misreadings;
  bool start_known = false;
  bool has_end = false;
  bool done = false;  // a comment ends the fields
};

void Skip(Parse& parse, std::string reason) {
  parse.reading.skipped = true;
  parse.refusals.push_back({FindingKind::kSkipped, std::move(reason)});
}

void Misread(Parse& parse, std::string reason) {
  parse.misreadings.push_back({FindingKind::kMisread, std::move(reason)});
}

// Minutes of 60 or more (or below 0) move into the hours.
void NoteRollover(Parse& parse, const Clock& clock, std::size_t field, std::string_view what) {
  if (!clock.RollsOver()) return;
  const std::string_view written = parse.line.substr(field, clock.end - field);
  Misread(parse, std::string(what) + " " + Unquoted(Shown(written, kQuoteLimit)) + " is read as " +
                     ClockText(static_cast<int>(clock.Value())));
}

// False when nothing more of the line can be placed: without its days, the
// rest is read only when a time follows.
bool ReadDays(Parse& parse) {
  const std::string_view token = FieldAt(parse.line, parse.pos);
  if (token.empty()) {
    Skip(parse, "the line has no days");
    return false;
  }
  if (IsDigit(token[0])) {
    Skip(parse, "the line has no days");
    return true;  // and the token is its start time
  }
  for (std::size_t i = 0; i < token.size();) {
    const DayName* day = MatchDayName(token, i);
    if (day == nullptr) {
      Skip(parse, Shown(token, kQuoteLimit) + " is not one of its day names");
      parse.pos = NextField(parse.line, parse.pos);
      return ScanClock(parse.line, parse.pos).ok;
    }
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
  event.month = month.value;
  event.day = day.value;
}

// "2:00 PM": a word of the twelve-hour clock after a time, which the mailer
// takes for a field of its own (P= poll slots, or the A= wait). The finding
// speaks of the time the operator meant.
bool IsTwelveHourWord(std::string_view field) {
  return EqualIgnoringCase(field, "AM") || EqualIgnoringCase(field, "PM");
}

// The 24-hour time meant by a twelve-hour one, or nothing when it is none.
std::string TwentyFourHourTime(const Clock& clock, char word) {
  if (clock.hours < 1 || clock.hours > 12 || clock.RollsOver()) return {};
  const long long hours = clock.hours % 12 + (word == 'P' ? 12 : 0);
  return ClockText(static_cast<int>(hours * 60 + clock.minutes));
}

// The time at `time_pos`, read as `clock`, followed by AM or PM at `word_pos`.
void ReadTwelveHourWord(Parse& parse, const Clock& clock, std::size_t time_pos,
                        std::size_t word_pos) {
  const std::string_view word = FieldAt(parse.line, word_pos);
  const std::string shown =
      Shown(std::string(FieldAt(parse.line, time_pos)) + " " + std::string(word), kQuoteLimit);
  const char letter = UpperAscii(word[0]);
  if (parse.rules->p_is_flag && letter == 'P') {
    parse.reading.event.flags.push_back('P');
    return Misread(
        parse, shown + " is read as " + ClockText(static_cast<int>(clock.Value())) + " and flag P");
  }
  const std::string meant = TwentyFourHourTime(clock, letter);
  Skip(parse, shown + " is not a time" + (meant.empty() ? "" : ": write " + meant));
}

// After a time read at `time_pos`: a twelve-hour word in the next field is
// taken with it. The position of the word when there is one, else `time_pos`.
std::size_t TakeTwelveHourWord(Parse& parse, const Clock& clock, std::size_t time_pos) {
  const std::size_t next = NextField(parse.line, time_pos);
  if (!IsTwelveHourWord(FieldAt(parse.line, next))) return time_pos;
  ReadTwelveHourWord(parse, clock, time_pos, next);
  return next;
}

// False when the line ends before its start time.
bool ReadStart(Parse& parse) {
  if (parse.pos >= parse.line.size()) {
    Skip(parse, "it has no start time");
    return false;
  }
  const Clock clock = ScanClock(parse.line, parse.pos);
  if (!clock.ok) {
    Skip(parse, "the start time must be hours:minutes");
  } else if (!clock.InDay()) {
    Skip(parse, "the start time must lie in 0:00 to 24:00");
  } else {
    parse.reading.event.start = static_cast<int>(clock.Value());
    parse.start_known = true;
    NoteRollover(parse, clock, parse.pos, "the start");
    if (clock.Value() == kMinutesPerDay) Misread(parse, "a start of 24:00 probably never comes");
    ReadDate(parse, clock.end);
    parse.pos = TakeTwelveHourWord(parse, clock, parse.pos);
  }
  parse.pos = NextField(parse.line, parse.pos);
  return true;
}

// An end time is checked against the start only when the start was read.
void ReadEnd(Parse& parse) {
  parse.has_end = true;  // even a refused one: the line has no missing end to report
  const Clock clock = ScanClock(parse.line, parse.pos);
  if (!clock.ok) return Skip(parse, "the end time must be hours:minutes");
  if (!clock.InDay()) return Skip(parse, "the end time must lie in 0:00 to 24:00");
  MailerEvent& event = parse.reading.event;
  if (parse.start_known && clock.Value() < event.start)
    return Skip(parse, "the end time is before the start time");
  NoteRollover(parse, clock, parse.pos, "the end");
  if (parse.start_known) event.length = static_cast<int>(clock.Value()) - event.start;
  parse.pos = TakeTwelveHourWord(parse, clock, parse.pos);
}

void ReadWait(Parse& parse) {
  const std::size_t pos = parse.pos;
  const long long longest = parse.rules->longest_wait;
  const std::string reason = "the wait A= must be a number 0 to " + std::to_string(longest);
  if (At(parse.line, pos + 1) != '=' || !IsDigit(At(parse.line, pos + 2)))
    return Skip(parse, reason);
  const Scanned wait = ScanDecimal(parse.line, pos + 2);
  if (wait.value > longest) return Skip(parse, reason);
  parse.reading.event.wait = wait.value;
}

void ReadTries(Parse& parse) {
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
  MailerEvent& event = parse.reading.event;
  event.connects = connects.value;
  // Both readers keep the second number in 16 bits.
  event.attempts = attempts.value >= kSixteenBits ? attempts.value % kSixteenBits : attempts.value;
  if (event.attempts != attempts.value)
    Misread(parse, "the second number of T= is read as " + std::to_string(event.attempts));
}

void ReadPollSlots(Parse& parse) {
  const std::string_view field = FieldAt(parse.line, parse.pos);
  if (parse.rules->p_is_flag) {
    // No poll slots: P, whatever follows, is the flag for calls that deliver
    // mail and take none.
    parse.reading.event.flags.push_back('P');
    if (field.size() > 1) Misread(parse, Shown(field, kQuoteLimit) + " is flag P: takes no mail");
    return;
  }
  const char after = At(field, 2);
  if (At(field, 1) != '=' || after == '\0') Skip(parse, "P= must be followed by its poll slots");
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
  tag.extension = ExtensionRead(parse.line.substr(comma + 1));
  const std::size_t field_end = FieldEnd(parse.line, parse.pos);
  const bool written_here = comma < field_end;
  const std::string_view written =
      written_here ? parse.line.substr(comma + 1, field_end - comma - 1) : std::string_view();
  if (written_here && written == tag.extension) return;
  Misread(parse, name + "'s extension is read as " + Shown(tag.extension, kQuoteLimit));
}

// The classic reader keeps a level in 16 bits, XE in one byte; a level of 0 is
// no level at all.
long long KeptLevel(Parse& parse, std::size_t level_end) {
  const std::string_view written = parse.line.substr(parse.pos, level_end - parse.pos);
  const Scanned level = ScanDigits(written, written.find('=') + 1);
  const long long modulus = parse.rules->level_modulus;
  if (level.value < modulus) return level.value;
  if (level.value >= kSaturated) {
    Misread(parse, Shown(written, kQuoteLimit) + " is too large to be read");
    return 0;
  }
  const long long kept = level.value % modulus;
  Misread(parse, Shown(written, kQuoteLimit) + " is read as " + std::to_string(kept) +
                     (kept == 0 ? ": no exit" : ""));
  return kept;
}

// XE: EF=level, the errorlevel for a received fax.
void ReadFaxLevel(Parse& parse) {
  const std::size_t pos = parse.pos;
  if (At(parse.line, pos + 2) != '=' || !IsDigit(At(parse.line, pos + 3)))
    return Skip(parse, "EF= must be followed by a level 0 or more");
  const Scanned level = ScanDigits(parse.line, pos + 3);
  MailerEvent& event = parse.reading.event;
  event.has_fax_level = true;
  event.fax_level = KeptLevel(parse, level.end);
}

void ReadErrorlevel(Parse& parse) {
  const std::size_t pos = parse.pos;
  const char number = At(parse.line, pos + 1);
  if (parse.rules->reads_fax_level && UpperAscii(number) == 'F') return ReadFaxLevel(parse);
  if (number < '1' || number > '9' || IsDigit(At(parse.line, pos + 2)))
    return Skip(parse, "errorlevels are numbered E1 to E9 only");
  const std::string name = std::string("E") + number;
  if (At(parse.line, pos + 2) != '=')
    return Skip(parse, "an errorlevel must be written " + name + "=level");
  if (!IsDigit(At(parse.line, pos + 3)))
    return Skip(parse, name + "= must be followed by a level 0 or more");
  const Scanned level = ScanDigits(parse.line, pos + 3);
  Errorlevel tag;
  tag.number = number - '0';
  tag.level = KeptLevel(parse, level.end);
  if (tag.number >= kFirstTagWithExtension) ReadExtension(parse, tag, level.end);
  parse.reading.event.errorlevels.push_back(std::move(tag));
}

// The kind of cost in lower case, as XE's fields are usually written (Li>0).
std::string CostLimitText(const CostLimit& limit) {
  constexpr std::string_view kKinds = "ICT";
  const char kind = "ict"[std::min(kKinds.find(limit.cost), kKinds.size())];
  return std::string("L") + kind + limit.relation + std::to_string(limit.value);
}

// A classic L field refused by XE, with the XE field that means what the
// classic reader reads: L=n is cost <= n, L<n cost < n, L>n cost > n, anything
// else (L, L=, Local, Li>0 ...) cost 0 only.
std::string ClassicCostLimitReason(std::string_view field) {
  const std::string refused = Shown(field, 8) + " is refused";
  const char relation = At(field, 1);
  const Scanned number = ScanDecimal(field, 2);
  std::string same = "Li=0";
  if ((relation == '=' || relation == '<' || relation == '>') && number.ok) {
    if (number.value < 0 || number.value >= kSixteenBits - 1) return refused + ": use Li, Lc or Lt";
    if (relation == '=' && number.value > 0) same = "Li<" + std::to_string(number.value + 1);
    if (relation == '<') same = "Li<" + std::to_string(number.value);
    if (relation == '>') same = "Li>" + std::to_string(number.value);
  }
  return refused + ": use " + same;
}

int CostBits(char cost) {
  return cost == 'I' ? 1 : cost == 'C' ? 2 : 3;
}

int RelationBits(char relation) {
  return relation == '=' ? 0 : relation == '<' ? 1 : 3;
}

// XE's second L field is merged into the first bit by bit, which makes a third
// limit: Li>0 Lc<5 is read as Lt>5.
CostLimit Merged(const CostLimit& first, const CostLimit& second) {
  constexpr std::string_view kCosts = "?ICT";
  constexpr std::string_view kRelations = "=<?>";
  CostLimit merged = second;
  merged.cost = kCosts[static_cast<std::size_t>(CostBits(first.cost) | CostBits(second.cost))];
  merged.relation = kRelations[static_cast<std::size_t>(RelationBits(first.relation) |
                                                        RelationBits(second.relation))];
  return merged;
}

// XE: L, then I, C or T, then <, = or >, then a number when a digit follows.
void ReadXeCostLimit(Parse& parse) {
  const std::string_view field = FieldAt(parse.line, parse.pos);
  const char cost = UpperAscii(At(field, 1));
  const char relation = At(field, 2);
  const bool known_cost = cost == 'I' || cost == 'C' || cost == 'T';
  const bool known_relation = relation == '<' || relation == '=' || relation == '>';
  if (!known_cost || !known_relation) return Skip(parse, ClassicCostLimitReason(field));
  CostLimit limit{cost, relation, 0};
  const Scanned value = ScanDigits(field, 3);
  if (value.ok) limit.value = value.value % kSixteenBits;
  if (value.ok && limit.value != value.value)
    Misread(parse, Shown(field, 16) + " is read as " + CostLimitText(limit));
  MailerEvent& event = parse.reading.event;
  if (event.has_cost_limit) {
    limit = Merged(event.xe_cost_limit, limit);
    Misread(parse, "two L fields are read as one: " + CostLimitText(limit));
  }
  event.has_cost_limit = true;
  event.cost_limit = std::string(field);
  event.xe_cost_limit = limit;
}

void ReadCostLimit(Parse& parse) {
  if (parse.rules->reads_cost_kinds) return ReadXeCostLimit(parse);
  MailerEvent& event = parse.reading.event;
  event.has_cost_limit = true;
  event.cost_limit = std::string(FieldAt(parse.line, parse.pos));
}

// XE: Q=n, the least queued mail that makes a call.
void ReadQueueSize(Parse& parse) {
  if (At(parse.line, parse.pos + 1) != '=' || !IsDigit(At(parse.line, parse.pos + 2)))
    return Skip(parse, "Q= must be followed by a number");
  MailerEvent& event = parse.reading.event;
  event.has_queue_size = true;
  event.queue_size = ScanDigits(parse.line, parse.pos + 2).value;
}

// XE: != and numbers joined by commas, a table of costs. It clears the flags
// before it on the line.
void ReadCostTable(Parse& parse) {
  const std::string_view field = FieldAt(parse.line, parse.pos);
  if (At(field, 1) != '=' || !IsDigit(At(field, 2)))
    return Skip(parse, "!= must be numbers joined by commas");
  MailerEvent& event = parse.reading.event;
  event.costs.clear();
  for (std::size_t i = 2;;) {
    const Scanned cost = ScanDigits(field, i);
    if (!cost.ok) break;
    event.costs.push_back(cost.value);
    if (At(field, cost.end) != ',') break;
    i = cost.end + 1;
  }
  if (event.costs.size() > kXeMostCosts) {
    Misread(parse, "!= keeps only its first 32 numbers");
    event.costs.resize(kXeMostCosts);
  }
  if (!event.flags.empty())
    Misread(parse, "!= clears the flags " + Shown(event.flags, kQuoteLimit));
  event.flags.clear();
  event.cost_event = true;
}

void ReadUnknown(Parse& parse) {
  Skip(parse, Shown(FieldAt(parse.line, parse.pos), kQuoteLimit) + " is not a field it knows");
}

// The packer's text runs to the next double quote, blanks and all. Without one
// the reader goes on looking past the end of the line; XE, whose line was cut
// at a " ;" inside the quotes, crashes there.
void SkipPackerText(Parse& parse) {
  parse.reading.event.has_packer_text = true;
  const std::size_t close = parse.line.find('"', parse.pos + 1);
  parse.pos = close == std::string_view::npos ? parse.line.size() : close + 1;
  if (close != std::string_view::npos) return;
  if (parse.cut_at_semicolon) return Skip(parse, "\" ;\" in its quotes makes the mailer crash");
  Misread(parse, "its packer text reads past the line end");
}

// XE's own field letters; false for the others.
bool ReadXeField(Parse& parse, char first) {
  switch (first) {
    case 'Q':
      ReadQueueSize(parse);
      return true;
    case '!':
      ReadCostTable(parse);
      return true;
    default:
      return false;
  }
}

// One field after the start time, recognised by its first character.
void ReadField(Parse& parse) {
  const char first = UpperAscii(parse.line[parse.pos]);
  if (IsDigit(first)) return ReadEnd(parse);
  switch (first) {
    case ';':
    case '%':
      parse.done = true;
      return;
    case 'A':
      return ReadWait(parse);
    case 'E':
      return ReadErrorlevel(parse);
    case 'L':
      return ReadCostLimit(parse);
    case 'T':
      return ReadTries(parse);
    case 'P':
      return ReadPollSlots(parse);
    default:
      break;
  }
  if (parse.rules->reads_queue_and_costs && ReadXeField(parse, first)) return;
  const std::string_view flags = parse.rules->flag_letters;
  if (flags.find(first) == std::string_view::npos) return ReadUnknown(parse);
  parse.reading.event.flags.push_back(first);
}

void NoteMissingEnd(Parse& parse) {
  const int start = parse.reading.event.start;
  if (start >= kMinutesPerDay) return;
  if (start + kDefaultLength >= kMinutesPerDay) {
    Misread(parse, "no end time: it lasts until midnight");
    return;
  }
  Misread(parse, "no end time: it lasts one hour, to " + ClockText(start + kDefaultLength));
}

// XE: an optional "name" before the days. False when it is never closed.
bool ReadName(Parse& parse) {
  if (At(parse.line, parse.pos) != '"') return true;
  const std::size_t close = parse.line.find('"', parse.pos + 1);
  if (close == std::string_view::npos) {
    Skip(parse, "the event name has no closing \"");
    return false;
  }
  std::string& name = parse.reading.event.name;
  name = std::string(parse.line.substr(parse.pos + 1, close - parse.pos - 1));
  if (name.size() > kXeNameLength) {
    Misread(parse, "its name is kept to 31 characters");
    name.resize(kXeNameLength);
  }
  parse.pos = SkipBlanks(parse.line, close + 1);
  return true;
}

void ReadEventText(Parse& parse) {
  if (parse.rules->reads_event_name && !ReadName(parse)) return;
  if (!ReadDays(parse) || !ReadStart(parse)) return;
  while (!parse.done && parse.pos < parse.line.size()) {
    if (parse.line[parse.pos] == '"')
      SkipPackerText(parse);
    else
      ReadField(parse);
    parse.pos = NextField(parse.line, parse.pos);
  }
  if (!parse.has_end && parse.start_known) NoteMissingEnd(parse);
}

std::size_t KeywordEnd(std::string_view line) {
  std::size_t end = 0;
  while (end < line.size() && IsKeywordChar(line[end])) ++end;
  return end;
}

// Whether the text begins with the keyword Event, as `rules` end a keyword.
bool StartsWithKeyword(std::string_view text, const ReaderRules& rules) {
  if (!StartsWithIgnoringCase(text, kKeyword)) return false;
  const char after = At(text, kKeyword.size());
  if (rules.keyword_ends.empty()) return !IsKeywordChar(after);
  return after == '\0' || IsBlank(after) ||
         rules.keyword_ends.find(after) != std::string_view::npos;
}

// Whether `word` is at most `most` single-character edits from `target`, case ignored.
bool WithinEdits(std::string_view word, std::string_view target, std::size_t most) {
  if (word.size() > target.size() + most || target.size() > word.size() + most) return false;
  std::vector<std::size_t> row(target.size() + 1);
  for (std::size_t j = 0; j < row.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= word.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= target.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t cost = UpperAscii(word[i - 1]) == UpperAscii(target[j - 1]) ? 0 : 1;
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row.back() <= most;
}

// Why a line that is no event line to the mailer still looks like one: a
// misspelt keyword, a longer word that starts with Event, or (classic) blanks
// before Event. Empty for every other line.
std::string NearMissReason(std::string_view line, const ReaderRules& rules) {
  if (Trimmed(line).size() < 3) return {};
  const std::size_t lead = SkipBlanks(line, 0);
  const std::string_view rest = line.substr(lead);
  if (rest.empty() || rest[0] == ';' || rest[0] == '%') return {};
  const std::string_view keyword = rest.substr(0, KeywordEnd(rest));
  if (keyword.empty()) return {};
  if (EqualIgnoringCase(keyword, kKeyword))
    return lead > 0 && !rules.trims_blanks ? "it starts with blanks" : "";
  if (StartsWithIgnoringCase(keyword, kKeyword) || WithinEdits(keyword, kKeyword, kNearMissEdits))
    return Shown(keyword, kQuoteLimit) + " is not Event";
  return {};
}

LineReading IgnoredOrNothing(std::string_view line, const ReaderRules& rules) {
  LineReading reading;
  std::string reason = NearMissReason(line, rules);
  if (!reason.empty()) reading.findings.push_back({FindingKind::kIgnored, std::move(reason)});
  return reading;
}

// XE's line reader: a " ;" ends the line, a " ;;" stands for a ";".
std::string CutAtSemicolon(std::string_view line, bool& cut) {
  std::string kept;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const bool after_blank = i > 0 && IsBlank(line[i - 1]);
    if (line[i] != ';' || !after_blank) {
      kept.push_back(line[i]);
      continue;
    }
    if (At(line, i + 1) != ';') {
      cut = true;
      break;
    }
    kept.push_back(';');
    ++i;
  }
  return std::string(Trimmed(kept));
}

bool IsVariableName(std::string_view name) {
  return std::all_of(name.begin(), name.end(), IsKeywordChar);
}

// XE replaces each %NAME% pair by the variable's value before it parses the
// event. The value is the mailer's environment's, which a reader of the file
// cannot know: the text is read as XE reads it where there is no such variable
// (NAME in capitals and one %), and every replaced pair is reported.
std::string ReplaceVariables(std::string_view text, Parse& parse) {
  std::string replaced;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t close = text[i] == '%' ? text.find('%', i + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
      replaced.push_back(text[i++]);
      continue;
    }
    const std::string_view pair = text.substr(i, close - i + 1);
    const std::string_view name = pair.substr(1, pair.size() - 2);
    i = close + 1;
    if (name.empty()) {
      replaced.push_back('%');
      continue;
    }
    const std::string read = UpperText(name) + "%";
    replaced += read;
    Misread(parse, IsVariableName(name)
                       ? Shown(pair, kQuoteLimit) + " is replaced by a variable"
                       : Shown(pair, kQuoteLimit) + " is read as " + Shown(read, kQuoteLimit));
  }
  return replaced;
}

// What a file's earlier lines decide about a line: the part of it the reader
// never gets, XE's section and its count of events.
struct LineContext {
  std::string_view lost;
  std::size_t read_length = kClassicPieceLength;
  std::string_view section_task;
  std::string_view section;  // a section line whose condition is not understood
  long events_kept = 0;
};

// "read only by task 3", with the number whole: one too long for the reason
// is described instead, never cut to another number.
std::string TaskReason(std::string_view task) {
  const std::string reason = "read only by task " + std::string(task);
  if (reason.size() <= kMaxReasonLength) return reason;
  return "read only by a task of " + std::to_string(task.size()) + " digits";
}

std::string ConditionReason(std::string_view section) {
  return "read only when " + Shown(section, 16) + " holds";
}

// XE: which task reads the line, by its own number and by its section.
void AddRestriction(Parse& parse, std::string_view line_task, const LineContext& context) {
  const std::string_view section_task = context.section_task;
  if (!line_task.empty() && !section_task.empty() && line_task != section_task)
    return Skip(parse, "its task number and its section's differ");
  const std::string_view task = line_task.empty() ? section_task : line_task;
  if (!task.empty()) {
    parse.reading.task = std::string(task);
    parse.reading.findings.push_back({FindingKind::kRestricted, TaskReason(task)});
    return;
  }
  if (!context.section.empty())
    parse.reading.findings.push_back({FindingKind::kRestricted, ConditionReason(context.section)});
}

void AddLost(Parse& parse, const LineContext& context) {
  if (context.lost.empty()) return;
  // One column less for the longer count, so the note still fits.
  const std::size_t limit =
      context.read_length > kClassicPieceLength ? kQuoteLimit - 1 : kQuoteLimit;
  Misread(parse, "lost after " + std::to_string(context.read_length) +
                     " characters: " + Shown(context.lost, limit));
}

// Two fields that go wrong the same way (2:00 PM 3:00 PM) make one finding.
void AddOnce(std::vector<Finding>& findings, Finding& finding) {
  for (const Finding& known : findings)
    if (known.kind == finding.kind && known.reason == finding.reason) return;
  findings.push_back(std::move(finding));
}

LineReading Finished(Parse& parse) {
  std::vector<Finding>& findings = parse.reading.findings;
  std::vector<Finding> restriction = std::move(findings);
  findings.clear();
  for (Finding& finding : parse.refusals) AddOnce(findings, finding);
  for (Finding& finding : parse.misreadings) AddOnce(findings, finding);
  for (Finding& finding : restriction) AddOnce(findings, finding);
  return std::move(parse.reading);
}

std::size_t DigitsEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  return pos;
}

// A task number of any length, as the digits of the number: leading zeros go.
std::string TaskNumber(std::string_view digits) {
  const std::size_t first = std::min(digits.find_first_not_of('0'), digits.size() - 1);
  return std::string(digits.substr(first));
}

// A leading number: the one task of XE that keeps the line.
std::string TakeTaskNumber(std::string_view& line) {
  if (!IsDigit(At(line, 0))) return {};
  const std::size_t end = DigitsEnd(line, 0);
  std::string task = TaskNumber(line.substr(0, end));
  line.remove_prefix(SkipBlanks(line, end));
  return task;
}

// A line as `rules` read it: whether it is an event line, and the event.
LineReading ReadLine(std::string_view raw, const ReaderRules& rules, const LineContext& context) {
  const std::string_view taken = rules.trims_blanks ? Trimmed(raw) : raw;
  if (taken.size() < 3 || rules.comment_starts.find(taken[0]) != std::string_view::npos) return {};
  bool cut = false;
  std::string kept;
  std::string_view line = taken;
  if (rules.cuts_at_blank_semicolon) {
    kept = CutAtSemicolon(taken, cut);
    line = kept;
  }
  const std::string task = rules.reads_tasks_and_sections ? TakeTaskNumber(line) : std::string();
  if (!StartsWithKeyword(line, rules)) return IgnoredOrNothing(line, rules);
  Parse parse;
  parse.rules = &rules;
  parse.cut_at_semicolon = cut;
  parse.reading.is_event = true;
  std::string replaced;
  std::string_view text = line.substr(kKeyword.size());
  if (rules.replaces_variables) {
    replaced = ReplaceVariables(text, parse);
    text = replaced;
  }
  parse.line = text;
  parse.pos = SkipBlanks(text, 0);
  ReadEventText(parse);
  AddLost(parse, context);
  if (rules.most_events > 0 && !parse.reading.skipped && context.events_kept >= rules.most_events)
    Skip(parse, "the mailer keeps only its first " + std::to_string(rules.most_events) + " events");
  AddRestriction(parse, task, context);
  return Finished(parse);
}

LineContext ContextOf(const EventFileCursor& cursor, std::string_view line) {
  LineContext context;
  context.read_length = ReaderRulesOf(cursor.mailer).line_length;
  if (line.size() > context.read_length) context.lost = line.substr(context.read_length);
  context.section_task = cursor.section_task;
  context.section = cursor.section;
  context.events_kept = cursor.events_kept;
  return context;
}

// What the mailer reads as the line itself: its first piece (classic) or its
// first 3071 characters (XE).
LineReading ReadFirstPiece(const EventFileCursor& cursor, std::string_view line) {
  const LineContext context = ContextOf(cursor, line);
  return ReadLine(line.substr(0, context.read_length), ReaderRulesOf(cursor.mailer), context);
}

// The classic reader reads every further piece of 254 characters as a line of
// its own; the event lines among them are reported.
void ReadRests(std::string_view line, long number, std::vector<EventFileLine>& out) {
  for (std::size_t i = kClassicPieceLength; i < line.size(); i += kClassicPieceLength) {
    EventFileLine rest{number, ReadLine(line.substr(i, kClassicPieceLength), kClassicReader, {})};
    if (rest.reading.is_event) out.push_back(std::move(rest));
  }
}

// XE's [condition] lines: the lines below one read only where it holds.
// [%TASK%==N] limits them to task N; [Common] and [True] to no task.
bool IsSectionLine(std::string_view trimmed) {
  return At(trimmed, 0) == '[';
}

std::string SectionTask(std::string_view condition) {
  constexpr std::string_view kTask = "%TASK%";
  if (!StartsWithIgnoringCase(condition, kTask)) return {};
  const std::size_t pos = SkipBlanks(condition, kTask.size());
  if (condition.substr(pos, 2) != "==") return {};
  const std::size_t digits = SkipBlanks(condition, pos + 2);
  const std::size_t end = DigitsEnd(condition, digits);
  if (end == digits || SkipBlanks(condition, end) != condition.size()) return {};
  return TaskNumber(condition.substr(digits, end - digits));
}

void TakeSection(EventFileCursor& cursor, std::string_view trimmed) {
  std::string_view condition = trimmed.substr(1);
  condition = Trimmed(condition.substr(0, condition.find(']')));
  cursor.section_task = SectionTask(condition);
  cursor.section.clear();
  if (!cursor.section_task.empty()) return;
  if (EqualIgnoringCase(condition, "Common") || EqualIgnoringCase(condition, "True")) return;
  cursor.section = std::string(Trimmed(trimmed.substr(0, trimmed.find(']') + 1)));
}

void ReadPhysicalLine(EventFileCursor& cursor, std::string_view line,
                      std::vector<EventFileLine>& out) {
  const ReaderRules& rules = ReaderRulesOf(cursor.mailer);
  // XE sees only the part of the line it keeps.
  const std::string_view kept = Trimmed(line.substr(0, kXeLineLength));
  if (rules.reads_tasks_and_sections && IsSectionLine(kept)) return TakeSection(cursor, kept);
  EventFileLine first{cursor.number, ReadFirstPiece(cursor, line)};
  if (first.reading.is_event && !first.reading.skipped) ++cursor.events_kept;
  if (first.reading.is_event || !first.reading.findings.empty()) out.push_back(std::move(first));
  if (rules.reads_rest_as_line) ReadRests(line, cursor.number, out);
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
  if (counts) ReadLineAfterMarker(cursor, line, out);
}

std::string Escaped(std::string_view text) {
  return Visible(text, "\"\\");
}

// The event text of a line by XE's rules (task number, blanks, keyword), or
// nothing when it is no event line to XE.
std::string_view XeEventText(std::string_view line) {
  line = Trimmed(line);
  TakeTaskNumber(line);
  if (!StartsWithKeyword(line, kXeReader)) return {};
  return line.substr(SkipBlanks(line, kKeyword.size()));
}

bool IsXeOnlyField(std::string_view field) {
  const char first = UpperAscii(At(field, 0));
  const char second = UpperAscii(At(field, 1));
  const char third = At(field, 2);
  if (first == 'L')
    return (second == 'I' || second == 'C' || second == 'T') &&
           (third == '<' || third == '=' || third == '>');
  if (first == 'E') return second == 'F' && third == '=';
  return first == '!' && At(field, 1) == '=';
}

}  // namespace

const ReaderRules& ReaderRulesOf(MailerKind mailer) {
  return mailer == MailerKind::kXe ? kXeReader : kClassicReader;
}

bool IsDynamic(const MailerEvent& event) {
  return event.flags.find('D') != std::string::npos;
}

bool IsForced(const MailerEvent& event) {
  return event.flags.find('F') != std::string::npos;
}

bool CanRun(const MailerEvent& event) {
  return !event.cost_event;
}

LineReading ReadEventLine(std::string_view line, MailerKind mailer) {
  return ReadLine(line, ReaderRulesOf(mailer), {});
}

EventFileCursor StartEventFile(std::string_view bytes, MailerKind mailer) {
  EventFileCursor cursor;
  cursor.bytes = bytes;
  cursor.marker = std::min(bytes.find(kEndOfFileMarker), bytes.size());
  cursor.mailer = mailer;
  return cursor;
}

void ReadLineAfterMarker(EventFileCursor& cursor, std::string_view line,
                         std::vector<EventFileLine>& out) {
  ++cursor.number;
  if (ReadLine(line.substr(0, kXeLineLength), ReaderRulesOf(cursor.mailer), {}).is_event)
    out.push_back(AfterMarker(cursor.number));
}

std::optional<Finding> AppendedLineRestriction(const EventFileCursor& cursor) {
  if (!cursor.section_task.empty())
    return Finding{FindingKind::kRestricted, TaskReason(cursor.section_task)};
  if (!cursor.section.empty())
    return Finding{FindingKind::kRestricted, ConditionReason(cursor.section)};
  return std::nullopt;
}

bool ReadNextLine(EventFileCursor& cursor, std::vector<EventFileLine>& out) {
  out.clear();
  if (cursor.pos < cursor.marker) {
    const bool ends_with_newline =
        cursor.bytes.substr(0, cursor.marker).find('\n', cursor.pos) != std::string_view::npos;
    std::string_view line = TakeLine(cursor, cursor.marker);
    if (ends_with_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    ++cursor.number;
    ReadPhysicalLine(cursor, line, out);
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

std::vector<Finding> FindingsOfLineText(std::string_view text, MailerKind mailer) {
  std::vector<Finding> findings;
  for (const EventFileLine& line : ReadEventFileText(text, mailer))
    findings.insert(findings.end(), line.reading.findings.begin(), line.reading.findings.end());
  return findings;
}

bool IsWrittenForXe(std::string_view line) {
  if (IsSectionLine(Trimmed(line))) return true;
  const std::string_view text = XeEventText(line);
  if (At(text, 0) == '"') return true;
  for (std::size_t pos = 0; pos < text.size(); pos = NextField(text, pos)) {
    if (text[pos] == ';' || text[pos] == '%') return false;
    if (text[pos] == '"') {
      const std::size_t close = text.find('"', pos + 1);
      if (close == std::string_view::npos) return false;
      pos = close;
      continue;
    }
    if (IsXeOnlyField(FieldAt(text, pos))) return true;
  }
  return false;
}

bool LooksWrittenForXe(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find(kEndOfFileMarker));
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    if (IsWrittenForXe(bytes.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

std::string Visible(std::string_view text, std::string_view also_escaped) {
  std::string shown;
  shown.reserve(text.size());
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c < 0x7F && also_escaped.find(byte) == std::string_view::npos) {
      shown.push_back(byte);
      continue;
    }
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", c);
    shown += code;
  }
  return shown;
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

char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string ClockText(int minutes) {
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", minutes / 60, minutes % 60);
  return text;
}

}  // namespace skedwiz
