// The thin main of every program: load the shared block, build the context
// on the real terminal, run, and carry out the outcome (exec of the next
// program, or PAY afresh).
#pragma once

#include <functional>
#include <string_view>

#include "shared/program.h"

namespace bt {

using RunFunction = std::function<Outcome(Context&)>;

int program_main(int argc, char** argv, std::string_view program, const RunFunction& run);

// Carries out a hand-over or a fresh start: saves the block when it is kept,
// then replaces this process by the program. Returns only on failure, with
// the reason written to standard error.
int carry_out(const Outcome& outcome, const SharedBlock& block, const std::string& exe_dir);

// Directory of the running executable.
std::string running_exe_dir(const char* argv0);

}  // namespace bt
