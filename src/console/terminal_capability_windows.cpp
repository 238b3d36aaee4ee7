#include <io.h>
#include <windows.h>

#include "console/terminal_capability.h"

namespace skedwiz {

// Every console shows the screen: it is drawn with the buffer's own calls,
// which need no terminal sequences.
bool TerminalCanDrawScreen(int fd) {
  const HANDLE output = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return output != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(output, &info) != 0;
}

bool TerminalShowsColour(int fd) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(fd)), &mode) &&
         (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace skedwiz
