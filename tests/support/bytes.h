// Byte strings in test messages and searches, and the reading of a descriptor.
#pragma once

#include <string>
#include <string_view>

namespace skedwiz::testing {

// The bytes in quotes, every byte that is not printable ASCII (and the quote and
// backslash) as \xNN, so blanks, line ends and escape sequences read in a message.
std::string Shown(std::string_view bytes);

// `what` as the name of a test case: every character but a letter or a digit
// made '_'.
std::string TestName(std::string_view what);

// `text` with the first `from` in it made `to` (as it was when there is none):
// an expected text told as a change to another.
std::string Replaced(std::string text, std::string_view from, std::string_view to);

// How often `part` stands in `text`, overlapping ones counted.
int CountOf(std::string_view text, std::string_view part);

// Everything `fd` gives until its end, or, when it does not block, until it has
// nothing more for now.
std::string ReadToEnd(int fd);

}  // namespace skedwiz::testing
