// Whether the terminal can show the full screen at all. Kept apart from the
// terminal's device code: it asks the system's terminfo library.
#pragma once

#include <string_view>

namespace skedwiz {

// The terminal named by TERM has cursor addressing and a scroll region. False
// with TERM unset, empty or "dumb", or a name terminfo does not know: such a
// terminal (an editor's shell buffer, a serial console) gets the plain mode.
bool TerminalCanDrawScreen(int fd);
// Output to `fd` may carry colour sequences: a terminal (on Windows, any
// console: WriteReport shows the colours with the console's text attributes).
bool TerminalShowsColour(int fd);
// Writes a report to standard output, after what stdio holds of it. On a
// Windows console the colour sequences in it (SGR 30 to 37 and the reset)
// become the console's text attributes, so no console needs terminal
// sequences to show them; everywhere else the text goes out as it stands.
void WriteReport(std::string_view text);

}  // namespace skedwiz
