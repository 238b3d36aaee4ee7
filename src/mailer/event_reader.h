// How the mailer reads its event file: which lines are events, and what each
// event line means to it, field by field, with its classic reader's rules.
//
// Pure: text in, readings out. A finding says where the mailer departs from what
// a line says: it skips the whole event (with the reason), or it reads the line
// differently from what is written (with what it reads).
#pragma once

#include <cstdint>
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

// Reasons are kept this short so that a note built from one fits 80 columns.
inline constexpr std::size_t kMaxReasonLength = 44;
inline constexpr int kMinutesPerDay = 1440;
inline constexpr int kDaysPerWeek = 7;

// Days as the mailer counts them: bit 0 is Sunday, bit 6 Saturday.
using DaySet = std::uint8_t;

struct Errorlevel {
  int number = 0;  // 1 ... 9
  long level = 0;
  std::string extension;  // E4 ... E9: the three characters the mailer keeps
};

// An event as the mailer reads it (defaults where a field is absent).
struct MailerEvent {
  DaySet days = 0;
  int start = 0;  // minutes after midnight, 0 ... 1440
  int length = 60;
  bool dated = false;  // a ,month,day after the start: it holds on that date only
  long month = 0;
  long day = 0;
  std::string flags;  // the flag letters read, upper case, in the order of the line
  bool has_cost_limit = false;
  std::string cost_limit;  // the L field as written
  long wait = 120;
  long connects = 3;
  long attempts = 10000;
  bool has_packer_text = false;
  std::vector<Errorlevel> errorlevels;
};

bool IsDynamic(const MailerEvent& event);
bool IsForced(const MailerEvent& event);

struct LineReading {
  bool is_event = false;  // the keyword is Event: the mailer reads it as one
  bool skipped = false;
  MailerEvent event;  // what was read, when not skipped
  std::vector<Finding> findings;
};

// One line as the reader gets it: at most 254 characters, no line end.
LineReading ReadEventLine(std::string_view line, MailerKind mailer = MailerKind::kClassic);

// Every event line of an event file, as the mailer reads the file.
struct EventFileLine {
  long number = 0;  // 1 for the first line of the file
  LineReading reading;
};

// Reading an event file a line at a time (linear in its size, whatever it holds).
struct EventFileCursor {
  std::string_view bytes;
  std::size_t marker = 0;  // the first 0x1A, where the mailer stops; the size without one
  std::size_t pos = 0;
  long number = 0;  // of the last line taken
  MailerKind mailer = MailerKind::kClassic;
};
// The cursor keeps the mailer it was started for: each line is read by its rules.
EventFileCursor StartEventFile(std::string_view bytes, MailerKind mailer = MailerKind::kClassic);
// The event lines of the next line of the file (none for a comment or any other
// line, two when the rest of a long line reads as an event); false at the end.
bool ReadNextLine(EventFileCursor& cursor, std::vector<EventFileLine>& out);

// Reads the bytes of an event file: LF or CR LF line ends, a 0x1A ends what the
// mailer reads (event lines after it are reported skipped), lines over 254
// characters are cut and their rest read as a line of its own.
std::vector<EventFileLine> ReadEventFileText(std::string_view bytes,
                                            MailerKind mailer = MailerKind::kClassic);

// The event line text the wizard built, read as the mailer will read it from the
// file: the findings of its first 254 characters and of any rest read as an event.
std::vector<Finding> FindingsOfLineText(std::string_view text,
                                        MailerKind mailer = MailerKind::kClassic);

// A text shown to the operator: bytes that are not printable ASCII as \xHH, cut
// with "..." to at most `limit` characters, in double quotes.
std::string Shown(std::string_view text, std::size_t limit);

// "HH:MM" for minutes after midnight.
std::string ClockText(int minutes);

}  // namespace skedwiz
