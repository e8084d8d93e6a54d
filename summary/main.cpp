// BTSM: entry point; the program itself is run() in btsm.h.
#include "shared/main/program_main.h"
#include "summary/btsm.h"

int main(int argc, char** argv) {
  return bt::program_main(argc, argv, "BTSM", bt::btsm::run);
}
