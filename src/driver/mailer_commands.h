// The commands that read event files instead of running the wizard:
// `skedwiz --check [FILE...]` and `skedwiz --week [FILE]`. Neither writes to a file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mailer/event_reader.h"

namespace skedwiz {

// No schedule comes near this; a file that goes on past it (a device, an endless
// pipe, a huge file) is not read to its end, so it is not taken for one.
inline constexpr std::uint64_t kLargestEventFile = std::uint64_t{64} << 20;

// Exit statuses of the commands.
inline constexpr int kExitNoFindings = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitUnreadable = 2;

// With no files: binkley.evt in the current folder, by the letter-case rule;
// "-" is standard input. Each file is read as `mailer` reads it.
int RunCheck(const std::vector<std::string>& files, MailerKind mailer = MailerKind::kClassic);
// At most one file; with none, as for RunCheck.
int RunWeek(const std::vector<std::string>& files, MailerKind mailer = MailerKind::kClassic);

}  // namespace skedwiz
