#include "questionnaire/answer_notes.h"

#include <algorithm>
#include <cstdio>

#include "console/characters.h"
#include "mailer/event_reader.h"

namespace skedwiz {
namespace {

constexpr int kBatchLevels = 256;

constexpr std::string_view kTimeForm = "Note: a time is hours:minutes, 0:00 to 24:00.";
constexpr std::string_view kDayNamesNote =
    "Note: the day names are Sun Mon Tue Wed Thu Fri Sat Week WkEnd All, joined by |.";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
  while (pos < text.size() && IsBlank(text[pos])) ++pos;
  return pos;
}

std::size_t FieldEnd(std::string_view text, std::size_t pos) {
  while (pos < text.size() && !IsBlank(text[pos])) ++pos;
  return pos;
}

// A note naming a text: `before`, the text in double quotes, `after`; the text
// is cut so that the note fits the row.
std::string NoteNaming(std::string_view before, std::string_view text, std::string_view after) {
  const std::size_t fixed = CharacterCount(before) + CharacterCount(after);
  const std::size_t room = fixed < kNoteWidth ? kNoteWidth - fixed : 0;
  const std::size_t inside = room > 2 ? room - 2 : 0;
  return std::string(before) + "\"" + CutAtEnd(ShownCharacters(text), inside) + "\"" +
         std::string(after);
}

// A note naming what the mailer reads as a field of its own; said shorter
// when the field would not fit whole.
std::string NoteNamingField(std::string_view before, std::string_view field) {
  constexpr std::string_view kLong = " as a field of its own.";
  const bool fits = CharacterCount(before) + CharacterCount(field) + 2 + kLong.size() <= kNoteWidth;
  return NoteNaming(before, field, fits ? kLong : " as a field.");
}

// A time answer as the mailer reads it: the field up to the first blank, and
// whatever follows the blank read as fields of their own.
struct TimeReading {
  bool empty = false;
  Clock clock;  // ok when the field is a time the mailer takes, 0:00 to 24:00
  Notes notes;
};

void NoteFieldsAfterBlank(std::string_view answer, std::size_t field_end, Notes& notes) {
  const std::size_t next = SkipBlanks(answer, field_end);
  if (next >= answer.size()) return;
  notes.push_back(NoteNamingField("Note: a blank ends the time: the mailer reads ",
                                  answer.substr(next, FieldEnd(answer, next) - next)));
}

TimeReading ReadTime(std::string_view answer, bool digit_first) {
  TimeReading reading;
  const std::size_t first = SkipBlanks(answer, 0);
  if (first >= answer.size()) {
    reading.empty = true;
    return reading;
  }
  const std::size_t field_end = FieldEnd(answer, first);
  const std::string_view field = answer.substr(first, field_end - first);
  const Clock clock = digit_first && !IsDigit(field[0]) ? Clock{} : ScanClock(answer, first);
  if (!clock.ok) {
    reading.notes.push_back(NoteNaming("Note: the mailer cannot read ", field, " as a time."));
    reading.notes.emplace_back(kTimeForm);
  } else if (!clock.InDay()) {
    reading.notes.push_back(
        NoteNaming("Note: the mailer skips this event: ", field, " is not in 0:00 to 24:00."));
  } else {
    reading.clock = clock;
    const std::size_t read_end = std::min(clock.end, field_end);
    if (clock.RollsOver())
      reading.notes.push_back(
          NoteNaming("Note: the mailer reads ", answer.substr(first, read_end - first),
                     " as " + ClockText(static_cast<int>(clock.Value())) + "."));
    // What follows the minutes in the same field is passed over (a date after a
    // comma apart).
    if (clock.end < field_end && answer[clock.end] != ',')
      reading.notes.push_back(NoteNaming(
          "Note: the mailer passes over ", answer.substr(clock.end, field_end - clock.end),
          " and reads " + ClockText(static_cast<int>(clock.Value())) + "."));
  }
  NoteFieldsAfterBlank(answer, field_end, reading.notes);
  return reading;
}

// One piece of the days between '|': day names one after the other, as the
// mailer matches them.
bool IsDayNames(std::string_view piece) {
  std::size_t i = 0;
  while (i < piece.size()) {
    const DayName* day = MatchDayName(piece, i);
    if (day == nullptr) return false;
    i += day->name.size();
  }
  return !piece.empty();
}

// The days up to the first blank: every piece that is no day name is named.
Notes DayPieceNotes(std::string_view days) {
  Notes notes;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = days.find('|', start);
    const bool last = bar == std::string_view::npos;
    const std::string_view piece = days.substr(start, last ? std::string_view::npos : bar - start);
    // One '|' may end the days; anywhere else it must stand between two names.
    if (piece.empty() && !(last && start > 0)) {
      notes.emplace_back(
          "Note: the mailer skips this event: a | must stand between two day names.");
    } else if (!piece.empty() && !IsDayNames(piece)) {
      notes.push_back(
          NoteNaming("Note: the mailer skips this event: ", piece, " is not a day name."));
    }
    if (last) break;
    start = bar + 1;
  }
  return notes;
}

// An end before the start: the window would run past midnight, which no
// event does. The fix is two events, one to midnight and one from it (or,
// for an end at 0:00, the end written 24:00).
Notes PastMidnightNotes(const Clock& start, const Clock& end) {
  Notes notes = {"Note: the mailer skips this event: no event runs past midnight."};
  const std::string from = ClockText(static_cast<int>(start.Value()));
  const std::string to = ClockText(static_cast<int>(end.Value()));
  if (end.Value() == 0)
    notes.push_back("Note: to run from " + from + " to midnight, write the end as 24:00.");
  else
    notes.push_back("Note: write two events instead: " + from + " to 24:00 and 0:00 to " + to +
                    ".");
  return notes;
}

}  // namespace

Notes YesNoNotes(YesNoQuestion question, std::string_view answer) {
  std::string upper(answer);
  for (char& c : upper) c = UpperAscii(c);
  if (upper.empty() || upper == "Y" || upper == "N") return {};
  // A no where anything but y counts as no means what it counts as.
  if (upper == "NO" && question != YesNoQuestion::kForceCall) return {};
  switch (question) {
    case YesNoQuestion::kFlag:
      return {NoteNaming("Note: ", answer, " counts as no here; only y means yes.")};
    case YesNoQuestion::kForceCall:
      return {NoteNaming("Note: ", answer, " counts as yes here; only n means no.")};
    case YesNoQuestion::kWrite:
      return {NoteNaming("Note: ", answer, " counts as no here; only y means yes."),
              "Note: nothing was written."};
    case YesNoQuestion::kAddAnother:
      return {NoteNaming("Note: ", answer, " counts as no here; only y means yes."),
              "Note: no other event follows."};
  }
  return {};
}

Notes DaysNotes(std::string_view days) {
  const std::size_t first = SkipBlanks(days, 0);
  if (first >= days.size())
    return {"Note: the mailer skips an event with no days.", std::string(kDayNamesNote)};
  const std::size_t field_end = FieldEnd(days, first);
  Notes notes = DayPieceNotes(days.substr(first, field_end - first));
  if (!notes.empty()) notes.emplace_back(kDayNamesNote);
  const std::size_t next = SkipBlanks(days, field_end);
  if (next < days.size())
    notes.push_back(NoteNaming("Note: a blank ends the days: the mailer reads ",
                               days.substr(next, FieldEnd(days, next) - next),
                               " as the start time."));
  return notes;
}

Notes StartTimeNotes(std::string_view start) {
  TimeReading reading = ReadTime(start, false);
  if (reading.empty) return {"Note: the mailer needs a start time: hours:minutes, 0:00 to 24:00."};
  if (reading.clock.ok && reading.clock.Value() == kMinutesPerDay)
    reading.notes.emplace_back(
        "Note: a start of 24:00 never comes: the mailer never runs this event.");
  return reading.notes;
}

Notes EndTimeNotes(std::string_view start, std::string_view end) {
  const TimeReading start_reading = ReadTime(start, false);
  // The mailer takes the end's field for the end time only when it begins with
  // a digit; anything else is read as another kind of field.
  TimeReading reading = ReadTime(end, true);
  const bool start_known = start_reading.clock.ok;
  if (reading.empty) {
    if (!start_known) return {"Note: with no end time the mailer runs an event for one hour."};
    const long long from = start_reading.clock.Value();
    if (from >= kMinutesPerDay) return {};
    if (from + kDefaultLength >= kMinutesPerDay)
      return {"Note: with no end time the mailer runs this event until midnight."};
    return {"Note: with no end time the mailer runs this event one hour, to " +
            ClockText(static_cast<int>(from + kDefaultLength)) + "."};
  }
  if (reading.clock.ok && start_known && reading.clock.Value() < start_reading.clock.Value()) {
    const Notes past_midnight = PastMidnightNotes(start_reading.clock, reading.clock);
    reading.notes.insert(reading.notes.begin(), past_midnight.begin(), past_midnight.end());
  }
  return reading.notes;
}

Notes WaitNotes(std::int16_t wait, const MailerRules& rules) {
  const long long longest = rules.reader->longest_wait;
  if (wait <= longest) return {};
  return {"Note: the mailer skips this event: the wait must be 0 to " + std::to_string(longest) +
          " seconds."};
}

Notes AttemptsNotes(std::int16_t connects) {
  if (connects >= 1 && connects <= kMostConnects) return {};
  return {"Note: the mailer skips this event: the first number must be 1 to 8."};
}

Notes TagCountNotes(std::int16_t count) {
  if (count <= kHighestErrorlevel) return {};
  return {"Note: the mailer skips an event with more than 9 errorlevels (E1 to E9 only)."};
}

Notes LevelNotes(int tag_number, std::int16_t level, const MailerRules& rules) {
  if (level < 0) return {"Note: the mailer skips this event: an errorlevel must be 0 or more."};
  // DOS and Unix-like systems hand a batch file only the low 8 bits of an exit
  // status, even where the mailer keeps more.
  const long long modulus = rules.reader->level_modulus;
  if (level < modulus && level >= kBatchLevels)
    return {"Note: a DOS or Unix batch file sees E" + std::to_string(tag_number) + "=" +
            std::to_string(level) + " as " + std::to_string(level % kBatchLevels) + "."};
  if (level < modulus) return {};
  // A level of 0 is no level at all: no exit.
  const long long kept = level % modulus;
  return {"Note: the mailer misreads this event: E" + std::to_string(tag_number) + "=" +
          std::to_string(level) + " is read as " + std::to_string(kept) +
          (kept == 0 ? ": no exit." : ".")};
}

Notes ExtensionNotes(int tag_number, std::string_view extension, bool last) {
  Notes notes;
  if (tag_number > kHighestErrorlevel) return notes;
  const std::size_t blank = extension.find_first_of(" \t");
  if (blank != std::string_view::npos) {
    const std::size_t next = SkipBlanks(extension, blank);
    if (next < extension.size())
      notes.push_back(NoteNamingField("Note: a blank splits the extension: the mailer reads ",
                                      extension.substr(next, FieldEnd(extension, next) - next)));
  }
  // The mailer keeps the three bytes after the comma, whatever they are: a
  // shorter extension takes the blank and the next tag with it, and a longer
  // one may lose half a character.
  const std::string read =
      ExtensionRead(last ? std::string(extension)
                         : std::string(extension) + " E" + std::to_string(tag_number + 1) + "=");
  if (read == extension) return notes;
  const bool ascii = std::all_of(read.begin(), read.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  notes.push_back(NoteNaming("Note: the mailer reads the extension as ", read,
                             ascii ? ": it takes 3 characters." : ": it takes 3 bytes."));
  return notes;
}

std::string ShownCharacters(std::string_view text) {
  std::string shown;
  while (!text.empty()) {
    const Utf8Character first = FirstCharacter(text);
    if (first.valid && (first.length > 1 || IsPrintableAscii(first.character))) {
      shown.append(text.substr(0, first.length));
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[0]));
      shown += code;
    }
    text.remove_prefix(first.length);
  }
  return shown;
}

namespace {

// Where each character of the text begins.
std::vector<std::size_t> CharacterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < text.size(); i += FirstCharacter(text.substr(i)).length)
    starts.push_back(i);
  return starts;
}

constexpr std::string_view kCutMark = "...";

}  // namespace

std::string CutAtEnd(std::string_view text, std::size_t room) {
  const std::vector<std::size_t> starts = CharacterStarts(text);
  if (starts.size() <= room) return std::string(text);
  const std::size_t kept = room > kCutMark.size() ? room - kCutMark.size() : 0;
  return std::string(text.substr(0, starts[kept])) + std::string(kCutMark);
}

std::string CutAtFront(std::string_view text, std::size_t room) {
  const std::vector<std::size_t> starts = CharacterStarts(text);
  if (starts.size() <= room) return std::string(text);
  const std::size_t kept = room > kCutMark.size() ? room - kCutMark.size() : 0;
  return std::string(kCutMark) + std::string(text.substr(starts[starts.size() - kept]));
}

}  // namespace skedwiz
