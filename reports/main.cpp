// BTRP: entry point; the program itself is run() in btrp.h.
#include "reports/btrp.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) { return bt::program_main(argc, argv, "BTRP", bt::btrp::run); }
