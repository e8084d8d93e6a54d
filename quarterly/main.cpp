// BTQR: entry point; the program itself is run() in btqr.h.
#include "quarterly/btqr.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) { return bt::program_main(argc, argv, "BTQR", bt::btqr::run); }
