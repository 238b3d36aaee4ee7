#include "console/terminal.h"
#include "driver/main_flow.h"

int main() {
  skedwiz::OpenClosedStandardStreams();
  return skedwiz::RunMainFlow();
}
