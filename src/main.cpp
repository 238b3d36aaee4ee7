#include <unistd.h>

#include "console/console.h"

// A small demonstration of the console until the whole program is wired together.
int main() {
  using namespace skedwiz;
  AttachConsole(STDIN_FILENO, STDOUT_FILENO);
  try {
    ClearScreen();
    SetPromptWindow(3, 18);
    const std::string name = AskText("What is your name", true);
    PrintLine("Hello, " + name);
  } catch (const Interruption&) {
  }
  DetachConsole();
  return 0;
}
