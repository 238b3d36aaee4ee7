// Measurements of the commands that read event files: --check and --week.
#pragma once

#include <string>
#include <vector>

namespace skedwiz::bench {

struct MailerTimes {
  // Median seconds; negative when a run failed.
  double check_few = -1;   // --check on 10,000 lines of a mixed schedule
  double check_many = -1;  // --check on 1,000,000 lines of the same kind
  double grep_few = -1;    // grep -c '^Event' on the same files: the floor
  double grep_many = -1;
  double shadow_check = -1;  // --check on 10,000 events that each cover the whole week
  double shadow_week = -1;   // --week on that file
  // A whole piped run of one event onto an existing event file of 1 KiB, of
  // 1 MiB (the most that is read for the notes) and of 4 GiB (sparse).
  double wizard_small = -1;
  double wizard_limit = -1;
  double wizard_large = -1;
};

inline constexpr int kCheckFewLines = 10000;
inline constexpr int kCheckManyLines = 1000000;
inline constexpr int kShadowEvents = 10000;

MailerTimes TimeMailerCommands(const std::string& program, const std::string& folder);

// --check and --week on the large files of one shape, in both readings,
// against `grep -c Event` on the same file.
struct ShapeFigures {
  std::string shape;  // "1,000,000 random valid lines"
  double grep = -1;   // median seconds
  // [command][mailer]: --check, --week; classic, XE. Median seconds, and the
  // largest resident set of the runs in MiB; negative when a run failed.
  double seconds[2][2] = {{-1, -1}, {-1, -1}};
  double most_mib[2][2] = {{-1, -1}, {-1, -1}};
};

// The shapes the reports must read at the speed of reading in a few MB:
// random valid lines, a whole-day event repeated, one-minute forced events
// above an all-day one above many shadowed ones, lines the reader refuses,
// forced lines, near-miss lines.
std::vector<ShapeFigures> TimeReportShapes(const std::string& program, const std::string& folder);

}  // namespace skedwiz::bench
