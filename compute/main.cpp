// BTCP: entry point; the program itself is run() in btcp.h.
#include "compute/btcp.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) { return bt::program_main(argc, argv, "BTCP", bt::btcp::run); }
