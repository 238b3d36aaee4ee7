// Whether the terminal can show the full screen at all. Kept apart from the
// terminal's device code: it asks the system's terminfo library.
#pragma once

namespace skedwiz {

// The terminal named by TERM has cursor addressing and a scroll region. False
// with TERM unset, empty or "dumb", or a name terminfo does not know: such a
// terminal (an editor's shell buffer, a serial console) gets the plain mode.
bool TerminalCanDrawScreen(int fd);
// Output to `fd` may carry colour sequences: a terminal (on Windows, a console
// that already takes the sequences; the week chart leaves its modes alone).
bool TerminalShowsColour(int fd);

}  // namespace skedwiz
