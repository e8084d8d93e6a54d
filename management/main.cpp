// BTMG: entry point; the program itself is run() in btmg.h.
#include "management/btmg.h"
#include "shared/main/program_main.h"

int main(int argc, char** argv) { return bt::program_main(argc, argv, "BTMG", bt::btmg::run); }
