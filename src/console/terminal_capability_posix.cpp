#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/terminal_capability.h"

// Last: terminfo's header defines macros with common names.
#include <curses.h>
#include <term.h>

namespace skedwiz {
namespace {

bool HasString(const char* capability) {
  char* value = tigetstr(capability);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

}  // namespace

bool TerminalCanDrawScreen(int fd) {
  const char* name = std::getenv("TERM");
  if (name == nullptr || name[0] == '\0' || std::strcmp(name, "dumb") == 0) return false;
  int status = 0;
  if (setupterm(name, fd, &status) != OK) return false;
  // cup: cursor addressing; csr: the scroll region.
  const bool can = HasString("cup") && HasString("csr");
  del_curterm(cur_term);
  return can;
}

bool TerminalShowsColour(int fd) {
  return isatty(fd) == 1;
}

void WriteReport(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace skedwiz
