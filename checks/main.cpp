// BTCK: entry point; the program itself is run() in btck.h.
#include "checks/btck.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) { return bt::program_main(argc, argv, "BTCK", bt::btck::run); }
