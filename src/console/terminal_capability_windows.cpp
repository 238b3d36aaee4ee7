#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "console/console_device_windows.h"
#include "console/terminal_capability.h"

namespace skedwiz {
namespace {

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// A colour sequence of the reports: CSI, a number, 'm'. Its length, 0 when
// `text` does not start with one; `number` -1 for CSI m.
std::size_t ColourSequence(std::string_view text, int& number) {
  if (text.size() < 3 || text[0] != '' || text[1] != '[') return 0;
  std::size_t at = 2;
  number = -1;
  while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at < 5) {
    number = (number < 0 ? 0 : number * 10) + (text[at] - '0');
    ++at;
  }
  if (at >= text.size() || text[at] != 'm') return 0;
  if (number > 0 && (number < 30 || number > 37)) return 0;
  return at + 1;
}

// SGR's colour order (black, red, green, yellow, blue, magenta, cyan,
// white) in the console's colour bits; the background stays the console's.
WORD ColourAttributes(int number, WORD normal) {
  constexpr WORD kRed = FOREGROUND_RED;
  constexpr WORD kGreen = FOREGROUND_GREEN;
  constexpr WORD kBlue = FOREGROUND_BLUE;
  constexpr WORD kColours[] = {0,     kRed,         kGreen,         kRed | kGreen,
                               kBlue, kRed | kBlue, kGreen | kBlue, kRed | kGreen | kBlue};
  constexpr WORD kForeground = kRed | kGreen | kBlue | FOREGROUND_INTENSITY;
  if (number <= 0) return normal;
  return static_cast<WORD>((normal & ~kForeground) | kColours[number - 30]);
}

bool WriteUtf8(HANDLE output, std::string_view text) {
  WindowsConsole console;
  console.output = output;
  return WriteConsoleBytes(console, text);
}

// The report on the console, its colours as attributes; false when the
// console took not all of it (`rest` then holds what is left).
bool WriteColoured(HANDLE console, std::string_view& rest) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(console, &info)) return false;
  const WORD normal = info.wAttributes;
  bool ok = true;
  while (ok && !rest.empty()) {
    int number = 0;
    if (const std::size_t length = ColourSequence(rest, number); length > 0) {
      SetConsoleTextAttribute(console, ColourAttributes(number, normal));
      rest.remove_prefix(length);
      continue;
    }
    std::size_t end = rest.find('\x1b', 1);
    if (end == std::string_view::npos) end = rest.size();
    ok = WriteUtf8(console, rest.substr(0, end));
    if (ok) rest.remove_prefix(end);
  }
  SetConsoleTextAttribute(console, normal);
  return ok;
}

}  // namespace

// Every console shows the screen: it is drawn with the buffer's own calls,
// which need no terminal sequences.
bool TerminalCanDrawScreen(int fd) {
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output, &info) != 0;
}

bool TerminalShowsColour(int fd) {
  return IsConsole(HandleOf(fd));
}

void WriteReport(std::string_view text) {
  const HANDLE output = HandleOf(_fileno(stdout));
  if (IsConsole(output)) {
    // What stdio holds goes first, so the report stays in order.
    std::fflush(stdout);
    if (WriteColoured(output, text)) return;
  }
  // Not a console, or one that failed: stdio writes it, and says so when it fails.
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace skedwiz
