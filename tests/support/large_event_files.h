// Large event files of known shapes, made the same on every run: the reports'
// benchmark measures them, and a test holds the reports of smaller ones.
#pragma once

#include <string>

namespace skedwiz::testing {

// `lines` valid event lines of random days, windows and flags (none dynamic
// and receive-only), from a generator of its own so that every run makes the
// same bytes.
std::string RandomValidLines(int lines);
// `line` (with its line end) `times` times.
std::string Repeated(const std::string& line, int times);

}  // namespace skedwiz::testing
