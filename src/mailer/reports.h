// What `skedwiz --check` and `skedwiz --week` print for the bytes of an event
// file. Pure: the caller reads the file and writes the text.
#pragma once

#include <string>
#include <string_view>

namespace skedwiz {

struct CheckCounts {
  long event_lines = 0;
  long skipped = 0;
  long misread = 0;  // lines with at least one misreading
  long shadowed = 0;
};

// Appends "NAME:LINE: skipped: REASON" (misread, shadowed) for every finding
// of the file, in line order, and adds the file's lines to `counts`.
void CheckEventFileText(std::string_view name, std::string_view bytes, CheckCounts& counts,
                        std::string& out);
// "N event lines: K skipped, M misread, S shadowed"
std::string CheckSummary(const CheckCounts& counts);
bool HasFindings(const CheckCounts& counts);

enum class ChartColour { kPlain, kColoured };

// The week chart of the file: the hours, one row per day of 48 half hours, the
// legend of the events read, the lines skipped.
std::string WeekChart(std::string_view name, std::string_view bytes, ChartColour colour);

// The symbol of the event read at this index in file order.
char EventSymbol(std::size_t index);

}  // namespace skedwiz
