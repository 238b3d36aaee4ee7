// The event line: its text, its preview on the screen, and the event file that
// the confirmed lines are appended to.
//
// The event file is held here from OpenEventFile to CloseEventFile: one file at
// a time, written through a 512-byte buffer. Every failure of the file is thrown
// as a RunError (by value) after the file has been closed.
#pragma once

#include <string>

namespace skedwiz {

struct EventLine {
  std::string keyword = "Event";
  std::string days;
  std::string time_window;
  std::string behaviour_flags;
  std::string errorlevel_tags;
};

// The five texts joined by single blanks; nothing is trimmed or added.
std::string EventLineText(const EventLine& line);

// "This is what the event line looks like:" and the line below it. Each field
// and each separating blank is printed on its own, so a long line breaks on the
// screen between fields, never inside one that fits on a row.
void ShowEventLine(const EventLine& line);

// Where in the program a run-ending failure happened.
enum class FailurePlace {
  kOpen,        // opening the event file
  kWrite,       // writing out the full buffer while appending a line
  kClose,       // writing out the rest of the buffer and closing
  kEndOfInput,  // redirected input ended while an answer was awaited
};

struct RunError {
  std::string message;
  FailurePlace place;
  std::string path;           // the event file's name, when a file was involved
  std::string system_reason;  // the system's own words (strerror), when it refused
};

// The failure location of the failure report: "HHHH:HHHH", upper-case
// hexadecimal, a different value for every place.
std::string FailureLocation(FailurePlace place);

// Opens the event file for appending, creating it empty when it is missing.
// Appending starts at the first 0x1A among the last 128 bytes, else at the end.
// Also makes a file-size limit show as a failed write instead of a signal that
// ends the process (SIGXFSZ is ignored from here on).
void OpenEventFile(const std::string& name);
// Appends the line's text and 0x0D 0x0A through the write buffer.
void WriteEventLine(const EventLine& line);
// Writes out the buffer and closes the file. Does nothing when no file is open.
void CloseEventFile();
bool EventFileIsOpen();

}  // namespace skedwiz
