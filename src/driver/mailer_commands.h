// The commands that read event files instead of running the wizard:
// `skedwiz --check [FILE...]` and `skedwiz --week [FILE]`. Neither writes to a file.
#pragma once

#include <string>
#include <vector>

namespace skedwiz {

// Exit statuses of the commands.
inline constexpr int kExitNoFindings = 0;
inline constexpr int kExitFindings = 1;
inline constexpr int kExitUnreadable = 2;

// With no files: binkley.evt in the current folder, by the letter-case rule.
int RunCheck(const std::vector<std::string>& files);
// At most one file; with none, as for RunCheck.
int RunWeek(const std::vector<std::string>& files);

}  // namespace skedwiz
