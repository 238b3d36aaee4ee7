#include "driver/main_flow.h"

int main() {
  return skedwiz::RunMainFlow();
}
