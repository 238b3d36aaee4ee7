// The floor for start-up time: a program that prints one line and waits for
// its terminal to go away.
#include <unistd.h>

int main() {
  constexpr char kLine[] = " (Drive:\\directory\\):\r\n";
  if (write(STDOUT_FILENO, kLine, sizeof kLine - 1) < 0) return 1;
  char byte = 0;
  while (read(STDIN_FILENO, &byte, 1) == 1) {
  }
  return 0;
}
