#include <io.h>
#include <windows.h>

#include "console/terminal_capability.h"

namespace skedwiz {

// A console that takes the terminal sequences (Windows 10 and later) can show
// the screen: asked by switching them on and giving the mode back at once.
bool TerminalCanDrawScreen(int fd) {
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  DWORD mode = 0;
  if (output == INVALID_HANDLE_VALUE || !GetConsoleMode(output, &mode)) return false;
  if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
  if (!SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) return false;
  SetConsoleMode(output, mode);
  return true;
}

bool TerminalShowsColour(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) &&
         (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace skedwiz
