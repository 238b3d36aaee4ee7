// Another program holding a file the way a run holds its event file: it opens
// the file named by its argument, says "held" on standard output, and keeps
// the file until its standard input ends. When the open is refused it says
// "refused" and the error, and exits with 1.
#include <cstdio>

#include "driver/event_file_system.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const skedwiz::SystemResult<skedwiz::SystemFile> opened = skedwiz::OpenExistingFile(argv[1]);
  if (opened.error != 0) {
    std::printf("refused %d\n", opened.error);
    return 1;
  }
  std::printf("held\n");
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  skedwiz::CloseFile(opened.value);
  return 0;
}
